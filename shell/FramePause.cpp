// The gate between an engine's timer and its frames.
// Portable: no operating-system header, no window.
#include "FramePause.h"

struct TFramePause::State {
    bool displayOn = true;
    bool attached = true;
    std::function<bool()> seen;

    bool Paused() const { return attached && (!displayOn || (seen && !seen())); }
};

TFramePause::TFramePause(TTimer* engineTimer) : FState(std::make_shared<State>()) {
    TNotifyEvent engineTick = engineTimer->OnTimer();
    // The handler keeps the state alive, so a timer that outlives this
    // object (or this object one that is gone) is never a dangling reference.
    engineTimer->SetOnTimer([state = FState, engineTick](TObject* sender) {
        if (state->Paused()) return;  // no frame, no step of the animation, nothing else
        if (engineTick) engineTick(sender);
    });
}

TFramePause::~TFramePause() {
    FState->attached = false;
    FState->seen = nullptr;
}

void TFramePause::SetDisplayOn(bool on) { FState->displayOn = on; }

bool TFramePause::DisplayOn() const { return FState->displayOn; }

void TFramePause::SetSeenQuestion(std::function<bool()> seen) { FState->seen = std::move(seen); }

bool TFramePause::Paused() const { return FState->Paused(); }
