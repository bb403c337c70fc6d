// Entry points of the individual row-filler kernels, for the dispatch alone.
// Pure arithmetic; no platform code.
#pragma once

#include <cstdint>

#include "FieldPattern.h"

// The vector kernels exist where GCC can target x86 vector extensions per function.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define CORVANE_X86_KERNELS 1
#else
#define CORVANE_X86_KERNELS 0
#endif

namespace corvane::kernels {

void FillRowFlatPortable(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const FactorTable* factors);
void FillRowRotatedPortable(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                            const FactorTable* factors);

#if CORVANE_X86_KERNELS
void FillRowFlatAvx2(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const FactorTable* factors);
void FillRowRotatedAvx2(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                        const FactorTable* factors);
void FillRowFlatAvx512(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const FactorTable* factors);
void FillRowRotatedAvx512(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                          const FactorTable* factors);
#endif

}  // namespace corvane::kernels
