// The process-wide animation state and its course over frames.
// Pure values; no platform code.
#include "AnimationState.h"

#include "AnimationStateStorage.h"

namespace corvane {

std::int16_t FramePhase = 0;
float FrameAngle = 0.0f;

AnimationState CurrentAnimationState() { return AnimationState{FramePhase, FrameAngle}; }

AnimationState NextAnimationState(AnimationState state) {
    const auto phase = static_cast<std::int16_t>(static_cast<std::uint16_t>(state.phase) + static_cast<std::uint16_t>(kPhaseStep));
    volatile float angle = state.angle + kAngleStep;  // stored as a float: one single-precision rounding
    return AnimationState{phase, angle};
}

AnimationState AnimationStateAtFrame(std::uint64_t frame) {
    AnimationState state{static_cast<std::int16_t>(static_cast<std::uint16_t>(frame * 88u)), 0.0f};
    // The angle stops growing once adding the step no longer changes it.
    for (std::uint64_t k = 0; k < frame; ++k) {
        const float next = NextAnimationState(state).angle;
        if (next == state.angle) break;
        state.angle = next;
    }
    return state;
}

void SeekAnimationState(AnimationState state) {
    FramePhase = state.phase;
    FrameAngle = state.angle;
}

}  // namespace corvane
