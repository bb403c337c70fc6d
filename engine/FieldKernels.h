// The row-filler kernels that can stand behind FillRowFlat and FillRowRotated, and the choice among them.
// Pure arithmetic; no platform code.
#pragma once

#include <cstdint>

#include "FieldPattern.h"

namespace corvane {

// From plainest to widest. Every kernel gives the reference fillers' words.
enum class FieldKernel {
    Reference,  // the 80-bit rule, pixel by pixel
    Portable,   // scalar double with the exact fallback
    Avx2,       // four doubles per vector (AVX2 and FMA)
    Avx512,     // eight doubles per vector (AVX-512F)
};

inline constexpr FieldKernel kAllFieldKernels[] = {FieldKernel::Reference, FieldKernel::Portable, FieldKernel::Avx2,
                                                   FieldKernel::Avx512};

// True when this build holds the kernel and the processor can run it.
bool FieldKernelUsable(FieldKernel kernel);

// The kernel FillRowFlat and FillRowRotated use: the widest usable one.
FieldKernel ActiveFieldKernel();

const char* FieldKernelName(FieldKernel kernel);

// Whether the kernel's rotated rows take a table's factors at all.
bool RotatedRowsTakeFactors(FieldKernel kernel);
// Whether flat frames filled by the kernel are best made from their upper
// half (FillRowFlatFromMirror): yes where its flat rows are bound by their
// arithmetic, no where they are bound by their stores, which copying does not
// save (AVX-512, whose streaming stores made the read-back copies slower).
bool FlatFramesMirrored(FieldKernel kernel);

// The row fillers of one kernel, which must be usable.
void FillRowFlatWith(FieldKernel kernel, std::uint32_t* row, std::int32_t r, const BandGeometry& g,
                     const FactorTable* factors = nullptr);
void FillRowRotatedWith(FieldKernel kernel, std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                        const FactorTable* factors = nullptr);

}  // namespace corvane
