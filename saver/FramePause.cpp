// The gate between an engine's timer and its frames.
// Portable: no operating-system header, no window.
#include "FramePause.h"

#include "platform/Forms.h"
#include "platform/Screen.h"

namespace {
// How often an unseen picture is asked whether it can be seen again.
constexpr unsigned UnseenInterval = 250;
}  // namespace

struct TFramePause::State {
    TTimer* timer;              // null once the timer is gone
    bool displayOn = true;
    bool stoppedTimer = false;  // the display went off while the timer ran
    unsigned seenInterval = 0;  // the timer's own interval while slowed for an unseen picture
    bool attached = true;
    std::function<bool()> seen;
    bool listening = false;          // this pause's handler is on Screen->OnDisplayPowerChange
    TNotifyEvent previousPowerEvent; // the handler it took the place of, called after it

    bool Paused() const { return attached && (!displayOn || (seen && !seen())); }

    // One tick: whether to render. An unseen picture slows the ticks down to
    // a few questions a second; the first tick that finds it seen again
    // restores the timer's interval and renders.
    bool Tick() {
        if (!attached) return true;
        if (!displayOn) return false;
        const bool unseen = seen && !seen();
        if (unseen && !seenInterval && timer && timer->Interval() < UnseenInterval) {
            seenInterval = timer->Interval();
            timer->SetInterval(UnseenInterval);
        } else if (!unseen) {
            RestoreInterval();
        }
        return !unseen;
    }
    void RestoreInterval() {
        const unsigned interval = seenInterval;
        seenInterval = 0;
        if (interval && timer) timer->SetInterval(interval);
    }
};

TFramePause::TFramePause(TTimer* engineTimer) : FState(std::make_shared<State>()) {
    FState->timer = engineTimer;
    TNotifyEvent engineTick = engineTimer->OnTimer();
    // Goes with the last copy of the handler, that is with the timer: from
    // then on this pause leaves the timer alone.
    std::shared_ptr<void> timerGone(nullptr, [state = FState](void*) { state->timer = nullptr; });
    engineTimer->SetOnTimer([state = FState, engineTick, timerGone](TObject* sender) {
        if (!state->Tick()) return;  // no frame, no step of the animation, nothing else
        if (engineTick) engineTick(sender);
    });
}

TFramePause::TFramePause(TTimer* engineTimer, const TForm* form) : TFramePause(engineTimer) {
    State& s = *FState;
    if (form) s.seen = [form] { return form->CanBeSeen(); };
    s.previousPowerEvent = Screen->OnDisplayPowerChange;
    s.listening = true;
    Screen->OnDisplayPowerChange = [this, previous = s.previousPowerEvent](TObject* sender) {
        SetDisplayOn(Screen->DisplayOn());
        if (previous) previous(sender);
    };
    SetDisplayOn(Screen->DisplayOn());
}

TFramePause::~TFramePause() {
    if (FState->listening) Screen->OnDisplayPowerChange = FState->previousPowerEvent;
    FState->attached = false;
    FState->seen = nullptr;
    try {
        FState->RestoreInterval();
        if (FState->timer && FState->stoppedTimer) {
            FState->stoppedTimer = false;
            FState->timer->SetEnabled(true);
        }
    } catch (...) {
        // Going away: a timer that cannot be armed again just stays stopped.
    }
}

void TFramePause::SetDisplayOn(bool on) {
    State& s = *FState;
    s.displayOn = on;
    if (!s.timer) return;
    if (!on && s.timer->Enabled()) {
        s.stoppedTimer = true;
        s.timer->SetEnabled(false);
    } else if (on && s.stoppedTimer) {
        s.stoppedTimer = false;
        s.timer->SetEnabled(true);
    }
}

bool TFramePause::DisplayOn() const { return FState->displayOn; }

void TFramePause::SetSeenQuestion(std::function<bool()> seen) { FState->seen = std::move(seen); }

bool TFramePause::Paused() const { return FState->Paused(); }
