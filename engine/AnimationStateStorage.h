// The two process-wide variables behind the animation state. Only the engine
// and AnimationState.cpp see them. No platform code.
#pragma once

#include <cstdint>

namespace corvane {

extern std::int16_t FramePhase;  // phase of the next frame
extern float FrameAngle;         // angle of the next frame, in radians

}  // namespace corvane
