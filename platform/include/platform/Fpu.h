// The floating-point state that every thread of the program runs with.
// Portable header; the code behind it is x86 inline assembly or nothing.
#pragma once

namespace platform {

// x87 control word: 64-bit precision, round to nearest, all exceptions masked.
inline constexpr unsigned short kExtendedControlWord = 0x037F;

// Puts the calling thread's x87 unit (and SSE unit) into the program's state.
void InitThreadFpu();

// The calling thread's x87 control word (0 where there is no x87 unit).
unsigned short X87ControlWord();

// Sets the calling thread's x87 control word (does nothing without an x87 unit).
void SetX87ControlWord(unsigned short word);

}  // namespace platform
