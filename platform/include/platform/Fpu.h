// The floating-point state that every thread of the program runs with.
// Portable header; the code behind it is x86 or aarch64 inline assembly, or nothing.
#pragma once

#include <cstdint>

namespace platform {

// x87 control word: 64-bit precision, round to nearest, all exceptions masked.
inline constexpr unsigned short kExtendedControlWord = 0x037F;

// aarch64 FPCR: round to nearest (RMode 0), no flush-to-zero (FZ, FZ16 clear),
// NaNs propagated (DN clear), every exception untrapped. Only these bits matter.
inline constexpr std::uint64_t kArmControlMask = (3u << 22) | (1u << 24) | (1u << 25) | (1u << 19) | 0x9F00u;
inline constexpr std::uint64_t kArmControlValue = 0;

// Puts the calling thread's x87 unit (and SSE unit), or on aarch64 its FPCR, into the program's state.
void InitThreadFpu();

// The calling thread's x87 control word (0 where there is no x87 unit).
unsigned short X87ControlWord();

// Sets the calling thread's x87 control word (does nothing without an x87 unit).
void SetX87ControlWord(unsigned short word);

// The calling thread's aarch64 FPCR (0 elsewhere), and setting it (nothing elsewhere).
std::uint64_t ArmControlRegister();
void SetArmControlRegister(std::uint64_t value);

}  // namespace platform
