// Base object, owned components and the notify event of the platform layer.
// Portable: no operating-system header may be included here.
#pragma once

#include <functional>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A window of the windowing system, opaque here. On Windows it is the very
// type of HWND, so the window units pass it to the system without a cast.
struct HWND__;
using TWindowHandle = HWND__*;

// An event handler that receives the object that raised the event.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A component is destroyed by its owner: when the owner goes, it destroys the
// components it owns, the most recently created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    // Called by the owner just before it deletes the component, while the
    // whole object still exists (a form runs its destroy event here).
    virtual void BeforeDestruction() {}

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Component(int index) const { return FComponents.at(static_cast<std::size_t>(index)); }

protected:
    // Destroys every owned component, the most recently created first.
    void DestroyComponents();

private:
    void Insert(TComponent* child) { FComponents.push_back(child); }
    void Remove(TComponent* child);

    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
