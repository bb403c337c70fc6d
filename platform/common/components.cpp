// Ownership of components: an owner destroys what it owns, newest first.
// Portable: no operating-system header.
#include <algorithm>

#include "platform/Classes.h"

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (FOwner) FOwner->Insert(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) FOwner->Remove(this);
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* newest = FComponents.back();
        newest->BeforeDestruction();
        delete newest;  // its destructor removes it from this list
    }
}

void TComponent::Remove(TComponent* child) {
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), child);
    if (it != FComponents.rend()) FComponents.erase(std::next(it).base());
}
