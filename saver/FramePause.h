// Holding back an engine's frames while nobody can see them. While the
// display is off the engine's timer stops; while the window that shows the
// frames cannot be seen its ticks only ask whether it can be seen again, four
// times a second. Either way no frame is rendered and the animation does not
// advance, and the first tick after renders the frame where the animation
// stopped. Portable: no operating-system header.
#pragma once

#include <functional>
#include <memory>

#include "platform/Timer.h"

class TForm;

class TFramePause {
public:
    // Puts itself between the engine's timer and the engine's tick handler.
    // The timer is re-armed with the same interval (EOutOfResources when the
    // system has no timer to give, as when the engine armed it).
    explicit TFramePause(TTimer* engineTimer);
    // The same, following what the platform reports: the display's power
    // (Screen->DisplayOn and its event) and whether `form`, the window that
    // shows the frames, can be seen (TForm::CanBeSeen, asked at every tick).
    TFramePause(TTimer* engineTimer, const TForm* form);
    // Leaves the timer ticking into the engine as if there were no pause;
    // the timer may already be gone (the application destroys it first).
    // Stops listening to the display's power.
    ~TFramePause();
    TFramePause(const TFramePause&) = delete;
    TFramePause& operator=(const TFramePause&) = delete;

    // What the system last reported of the display: on (also when it is
    // only dimmed) or off. On until told otherwise. Off stops the timer, so
    // that nothing at all runs; on starts it again as it was, which raises
    // EOutOfResources "Not enough timers available" when it cannot be armed.
    void SetDisplayOn(bool on);
    bool DisplayOn() const;

    // Asked at every tick, before the frame: whether the picture can be seen
    // at all (for the preview, whether its host window is shown and not
    // minimised). No question: always seen. While the answer is no, the
    // timer ticks every 250 ms instead of its own interval (raising
    // EOutOfResources from the tick when it cannot be armed so).
    void SetSeenQuestion(std::function<bool()> seen);

    // Whether the next tick would render nothing.
    bool Paused() const;

    struct State;

private:
    std::shared_ptr<State> FState;
};
