// Holding back an engine's frames while nobody can see them: while the
// display is off, or while the window that shows them cannot be seen, the
// ticks of the engine's timer do nothing, so no frame is rendered and the
// animation does not advance; the first tick after renders the frame where
// the animation stopped. Portable: no operating-system header, no window.
#pragma once

#include <functional>
#include <memory>

#include "platform/Timer.h"

class TFramePause {
public:
    // Puts itself between the engine's timer and the engine's tick handler.
    // The timer is re-armed with the same interval (EOutOfResources when the
    // system has no timer to give, as when the engine armed it).
    explicit TFramePause(TTimer* engineTimer);
    // Leaves the timer's handler in place, as a pause that never holds; the
    // timer may already be gone.
    ~TFramePause();
    TFramePause(const TFramePause&) = delete;
    TFramePause& operator=(const TFramePause&) = delete;

    // What the system last reported of the display: on (true, also when it
    // is only dimmed) or off. On until told otherwise.
    void SetDisplayOn(bool on);
    bool DisplayOn() const;

    // Asked at every tick, before the frame: whether the picture can be seen
    // at all (for the preview, whether its host window is shown and not
    // minimised). No question: always seen.
    void SetSeenQuestion(std::function<bool()> seen);

    // Whether the next tick would render: the display on and the picture seen.
    bool Paused() const;

    struct State;

private:
    std::shared_ptr<State> FState;
};
