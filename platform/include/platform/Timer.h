// The timer component: calls OnTimer every Interval milliseconds through the
// message loop of the thread that created it. Portable header.
#pragma once

#include "Classes.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned milliseconds);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

    // True while the backend has a periodic timer armed for this component.
    bool Armed() const;

    // Runs one tick: OnTimer, with an exception that leaves it passed to the
    // application's exception handling; nothing leaves Tick, not even a
    // failing report. A tick that arrives while the previous one is still
    // being handled is dropped. Called by the backend's message loop.
    void Tick() noexcept;

    struct Native;  // the backend's timer record

private:
    // Arms the backend timer when enabled, with an interval and a handler, and
    // disarms it otherwise. Raises EOutOfResources "Not enough timers available".
    void UpdateTimer();

    unsigned FInterval = 1000;
    bool FEnabled = true;
    bool FInTick = false;
    TNotifyEvent FOnTimer;
    Native* FNative = nullptr;
};
