// The x87 and SSE state every thread of the program runs with.
// No operating-system header: x86 or aarch64 inline assembly, nothing elsewhere.
#include "platform/Fpu.h"

namespace platform {

#if defined(__i386__) || defined(__x86_64__)
unsigned short X87ControlWord() {
    unsigned short word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void SetX87ControlWord(unsigned short word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }

void InitThreadFpu() {
    __asm__ __volatile__("fninit");
    SetX87ControlWord(kExtendedControlWord);
#if defined(__SSE__)
    unsigned int mxcsr = 0x1F80;  // round to nearest, every exception masked
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
#endif
}
#else
unsigned short X87ControlWord() { return 0; }
void SetX87ControlWord(unsigned short) {}
#endif

#if defined(__aarch64__)
std::uint64_t ArmControlRegister() {
    std::uint64_t value = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}

void SetArmControlRegister(std::uint64_t value) { __asm__ __volatile__("msr fpcr, %0" : : "r"(value)); }

void InitThreadFpu() { SetArmControlRegister((ArmControlRegister() & ~kArmControlMask) | kArmControlValue); }
#else
std::uint64_t ArmControlRegister() { return 0; }
void SetArmControlRegister(std::uint64_t) {}
#if !defined(__i386__) && !defined(__x86_64__)
void InitThreadFpu() {}
#endif
#endif

}  // namespace platform
