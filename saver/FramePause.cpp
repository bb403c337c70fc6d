// The gate between an engine's timer and its frames.
// Portable: no operating-system header, no window.
#include "FramePause.h"

#include "platform/Forms.h"
#include "platform/Screen.h"
#include "platform/SeenWatch.h"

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
    TNotifyEvent tick;          // what a tick that renders runs
    std::function<bool()> seen;
    // How to hear that the picture may be seen again (none: ask at slowed ticks).
    std::function<std::unique_ptr<platform::SeenWatch>(std::function<void()>)> watchFor;
    bool sleeping = false;           // unseen: the timer stopped until the watch speaks
    bool listening = false;          // this pause's handler is on Screen->OnDisplayPowerChange
    TNotifyEvent previousPowerEvent; // the handler it took the place of, called after it
    std::unique_ptr<platform::SeenWatch> watch;  // last: it goes first, and calls into this state

    bool Paused() const { return attached && (!displayOn || (seen && !seen())); }

    // One tick: whether to render. An unseen picture stops the timer until
    // the watch says it may be seen again or, where nothing can watch it,
    // slows the ticks down to a few questions a second; the first tick that
    // finds it seen again restores the timer's interval and renders.
    bool Tick() {
        if (!attached) return true;
        if (!displayOn) return false;
        if (!seen || seen()) {
            RestoreInterval();
            watch.reset();  // woken: its work is done (never dropped from inside its own report)
            return true;
        }
        if (Sleep()) return false;
        if (!seenInterval && timer && timer->Interval() < UnseenInterval) {
            seenInterval = timer->Interval();
            timer->SetInterval(UnseenInterval);
        }
        return false;
    }
    // Stops the timer while a watch waits for the picture; false where
    // nothing can watch it.
    bool Sleep() {
        if (!watchFor || !timer) return false;
        if (!watch) watch = watchFor([this] { Woken(); });
        if (!watch) return false;
        // Seen again between the question and the watch: no word would come,
        // and the next tick renders.
        if (seen()) return true;
        sleeping = true;
        timer->SetEnabled(false);
        return true;
    }
    // The watch's word: the timer runs again once the picture can be seen
    // (or waits for the display, when that is off).
    void Woken() {
        if (!sleeping || !seen()) return;
        if (timer && !displayOn) {
            stoppedTimer = true;
        } else if (timer) {
            try {
                timer->SetEnabled(true);
            } catch (...) {
                timer->SetEnabled(false);  // the next word tries again
                throw;
            }
        }
        sleeping = false;
    }
    void RestoreInterval() {
        const unsigned interval = seenInterval;
        seenInterval = 0;
        if (interval && timer) timer->SetInterval(interval);
    }
    // Back to ticking as if no picture were unseen.
    void Wake() {
        watch.reset();
        RestoreInterval();
        if (sleeping && timer) timer->SetEnabled(true);
        sleeping = false;
    }
};

TFramePause::TFramePause(TTimer* engineTimer) : FState(std::make_shared<State>()) {
    FState->timer = engineTimer;
    FState->tick = engineTimer->OnTimer();
    // Goes with the last copy of the handler, that is with the timer: from
    // then on this pause leaves the timer alone.
    std::shared_ptr<void> timerGone(nullptr, [state = FState](void*) { state->timer = nullptr; });
    engineTimer->SetOnTimer([state = FState, timerGone](TObject* sender) {
        if (!state->Tick()) return;  // no frame, no step of the animation, nothing else
        if (state->tick) state->tick(sender);
    });
}

TFramePause::TFramePause(TTimer* engineTimer, const TForm* form) : TFramePause(engineTimer) {
    State& s = *FState;
    if (form) {
        s.seen = [form] { return form->CanBeSeen(); };
        s.watchFor = [form](std::function<void()> changed) { return platform::WatchSeen(form, std::move(changed)); };
    }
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
    try {
        FState->Wake();
        FState->seen = nullptr;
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

void TFramePause::SetSeenQuestion(std::function<bool()> seen) {
    FState->Wake();
    FState->watchFor = nullptr;
    FState->seen = std::move(seen);
}

bool TFramePause::Paused() const { return FState->Paused(); }

void TFramePause::SetTick(TNotifyEvent tick) { FState->tick = std::move(tick); }

const TNotifyEvent& TFramePause::Tick() const { return FState->tick; }
