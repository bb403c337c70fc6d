// The x87 and SSE state every thread of the program runs with.
// No operating-system header: x86 inline assembly, nothing elsewhere.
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
void InitThreadFpu() {}
#endif

}  // namespace platform
