// The process-wide animation state: the phase and angle of the next frame,
// shared by every engine in the process. Pure values; no platform code.
#pragma once

#include <cstdint>

namespace corvane {

// The float nearest to 0.01 (0x3C23D70A): the angle step per frame, in radians.
inline constexpr float kAngleStep = 0.01f;
// The phase step per frame, added in 16-bit arithmetic.
inline constexpr std::int16_t kPhaseStep = 88;

struct AnimationState {
    std::int16_t phase;
    float angle;
};

// The state of the next frame (the one RenderFrame will render).
AnimationState CurrentAnimationState();

// The state after `frame` frames of a fresh process: phase 88 x frame as a
// 16-bit value, angle the sum of `frame` float additions of kAngleStep.
AnimationState AnimationStateAtFrame(std::uint64_t frame);

// The state one frame later.
AnimationState NextAnimationState(AnimationState state);

// Moves the process's animation state, for tools and tests that render a
// chosen frame; the program itself only ever advances it through RenderFrame.
void SeekAnimationState(AnimationState state);

}  // namespace corvane
