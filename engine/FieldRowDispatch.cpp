// The row fillers that RenderBand calls, and the run-time choice of the kernel behind them.
// Pure arithmetic and processor feature queries; no platform code.
#include <cfloat>

#include "FieldKernelEntries.h"
#include "FieldKernels.h"

namespace corvane {
namespace {

// The double kernels need each double operation rounded once, to double. That
// is so everywhere but on x87 double arithmetic (a 32-bit build without
// -mfpmath=sse); there only the reference is used.
constexpr bool kStrictDouble = FLT_EVAL_METHOD == 0;

bool ProcessorHas(FieldKernel kernel) {
#if CORVANE_X86_KERNELS
    // Reads the processor's features and the system's register-state support; cheap after the first call.
    __builtin_cpu_init();
    switch (kernel) {
        case FieldKernel::Avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case FieldKernel::Avx512:
            return __builtin_cpu_supports("avx512f");
        default:
            return true;
    }
#else
    return kernel == FieldKernel::Reference || kernel == FieldKernel::Portable;
#endif
}

}  // namespace

bool FieldKernelUsable(FieldKernel kernel) {
    switch (kernel) {
        case FieldKernel::Reference:
            return true;
        case FieldKernel::Portable:
            return kStrictDouble;
        case FieldKernel::Avx2:
        case FieldKernel::Avx512:
            return kStrictDouble && CORVANE_X86_KERNELS && ProcessorHas(kernel);
    }
    return false;
}

FieldKernel ActiveFieldKernel() {
    if (FieldKernelUsable(FieldKernel::Avx512)) return FieldKernel::Avx512;
    if (FieldKernelUsable(FieldKernel::Avx2)) return FieldKernel::Avx2;
    if (FieldKernelUsable(FieldKernel::Portable)) return FieldKernel::Portable;
    return FieldKernel::Reference;
}

const char* FieldKernelName(FieldKernel kernel) {
    switch (kernel) {
        case FieldKernel::Reference:
            return "reference";
        case FieldKernel::Portable:
            return "portable";
        case FieldKernel::Avx2:
            return "avx2";
        case FieldKernel::Avx512:
            return "avx512";
    }
    return "?";
}

void FillRowFlatWith(FieldKernel kernel, std::uint32_t* row, std::int32_t r, const BandGeometry& g) {
    switch (kernel) {
#if CORVANE_X86_KERNELS
        case FieldKernel::Avx512:
            kernels::FillRowFlatAvx512(row, r, g);
            return;
        case FieldKernel::Avx2:
            kernels::FillRowFlatAvx2(row, r, g);
            return;
#endif
        case FieldKernel::Portable:
            kernels::FillRowFlatPortable(row, r, g);
            return;
        default:
            FillRowFlatReference(row, r, g);
            return;
    }
}

void FillRowRotatedWith(FieldKernel kernel, std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot) {
    switch (kernel) {
#if CORVANE_X86_KERNELS
        case FieldKernel::Avx512:
            kernels::FillRowRotatedAvx512(row, r, g, rot);
            return;
        case FieldKernel::Avx2:
            kernels::FillRowRotatedAvx2(row, r, g, rot);
            return;
#endif
        case FieldKernel::Portable:
            kernels::FillRowRotatedPortable(row, r, g, rot);
            return;
        default:
            FillRowRotatedReference(row, r, g, rot);
            return;
    }
}

void FillRowFlat(std::uint32_t* row, std::int32_t r, const BandGeometry& g) {
    FillRowFlatWith(ActiveFieldKernel(), row, r, g);
}

void FillRowRotated(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot) {
    FillRowRotatedWith(ActiveFieldKernel(), row, r, g, rot);
}

}  // namespace corvane
