// The timer component's state and its ticks; the backend arms the system timer.
// Portable: no operating-system header.
#include "backend.h"
#include "callback_guard.h"
#include "platform/Application.h"
#include "platform/Timer.h"
#include "fault_points.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() { platform::backend::DisarmTimer(FNative); }

void TTimer::SetInterval(unsigned milliseconds) {
    if (milliseconds == FInterval) return;
    FInterval = milliseconds;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    FOnTimer = std::move(handler);
    UpdateTimer();
}

bool TTimer::Armed() const { return FNative != nullptr; }

void TTimer::UpdateTimer() {
    platform::backend::DisarmTimer(FNative);
    if (FEnabled && FInterval != 0 && FOnTimer) {
        if (platform::faults::TakeTimerArmingFault()) throw EOutOfResources("Not enough timers available");
        if (!platform::backend::ArmTimer(this, FNative, FInterval))
            throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::Tick() noexcept {
    if (FInTick || !FOnTimer) return;
    FInTick = true;
    try {
        FOnTimer(this);
    } catch (...) {
        // Even a report that fails must not leave the tick: the timer would
        // stay inside it for good, and the exception would cross the system.
        platform::ReportInCallback(this);
    }
    FInTick = false;
}
