// The row fillers that RenderBand calls, and the run-time choice of the kernel behind them.
// Pure arithmetic and processor feature queries; no platform code.
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FieldKernelEntries.h"
#include "FieldKernels.h"
#include "FieldRowPlan.h"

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

// Entries are only worth their memory where a fast filler takes the rows
// (offsets up to 46340 each); wider bands divide.
constexpr std::int64_t kMaxTableReach = 1 << 17;

FactorTable::FactorTable(const BandGeometry& g, std::int32_t firstRow, std::int32_t lastRow) {
    double k;
    if (!kStrictDouble || g.columns <= 0 || lastRow <= firstRow || !fast::PhaseFactorAsDouble(g.k, k)) return;
    const std::int64_t hw = g.hw, hh = g.hh;
    const std::int64_t uMax = std::max(std::llabs(hw), std::llabs(static_cast<std::int64_t>(g.columns) - 1 - hw));
    const std::int64_t vMax = std::max(std::llabs(static_cast<std::int64_t>(firstRow) - hh),
                                       std::llabs(static_cast<std::int64_t>(lastRow) - 1 - hh));
    Fill(k, uMax + vMax);
}

FactorTable::FactorTable(const BandGeometry& g, Rotation rot, std::int32_t firstRow, std::int32_t lastRow) {
    double k;
    if (!kStrictDouble || g.columns <= 0 || lastRow <= firstRow || !fast::PhaseFactorAsDouble(g.k, k)) return;
    // Rows the fast fillers leave to the reference need no entries.
    double reach = -1.0;
    for (std::int32_t r = firstRow; r < lastRow; ++r) {
        fast::RotatedRowBounds bounds;
        if (fast::BoundRotatedRow(r, g, rot, bounds)) reach = std::max(reach, fast::RotatedReach(bounds));
    }
    if (reach >= 0.0) Fill(k, static_cast<std::int64_t>(reach));
}

void FactorTable::Fill(double k, std::int64_t reach) {
    if (reach > kMaxTableReach) return;
    // The low entries, then the high ones.
    values_.reset(new (std::nothrow) double[static_cast<std::size_t>(2 * (2 * reach + 1))]);
    if (!values_) return;
    reach_ = static_cast<std::int32_t>(reach);
    k_ = k;
    double* low = values_.get() + reach_;
    double* high = values_.get() + 3 * reach + 1;
    low[0] = high[0] = 0.0;
    for (std::int32_t d = 1; d <= reach_; ++d) {
        double lo = 0.0, hi = 0.0;
        if (k > 0.0) {
            // f = RN(K/d) is within 2^-53 of K/d, relatively; K/d is a normal
            // number, and each step of its bit pattern moves it by at least
            // 2^-53 of its value: eight steps get 7 * 2^-53 > 2^-51 past K/d.
            const double f = k / static_cast<double>(d);
            std::uint64_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            const std::uint64_t below = bits - 8, above = bits + 8;
            std::memcpy(&lo, &below, sizeof lo);
            std::memcpy(&hi, &above, sizeof hi);
        }
        low[d] = low[-d] = lo;
        high[d] = high[-d] = hi;
    }
}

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
    // The processor does not change while the program runs: chosen once, not for every row.
    static const FieldKernel active = [] {
        for (const FieldKernel kernel : {FieldKernel::Avx512, FieldKernel::Avx2, FieldKernel::Portable})
            if (FieldKernelUsable(kernel)) return kernel;
        return FieldKernel::Reference;
    }();
    return active;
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

void FillRowFlatWith(FieldKernel kernel, std::uint32_t* row, std::int32_t r, const BandGeometry& g,
                     const FactorTable* factors) {
    switch (kernel) {
#if CORVANE_X86_KERNELS
        case FieldKernel::Avx512:
            kernels::FillRowFlatAvx512(row, r, g, factors);
            return;
        case FieldKernel::Avx2:
            kernels::FillRowFlatAvx2(row, r, g, factors);
            return;
#endif
        case FieldKernel::Portable:
            kernels::FillRowFlatPortable(row, r, g, factors);
            return;
        default:
            FillRowFlatReference(row, r, g);
            return;
    }
}

void FillRowRotatedWith(FieldKernel kernel, std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                        const FactorTable* factors) {
    switch (kernel) {
#if CORVANE_X86_KERNELS
        case FieldKernel::Avx512:
            kernels::FillRowRotatedAvx512(row, r, g, rot, factors);
            return;
        case FieldKernel::Avx2:
            kernels::FillRowRotatedAvx2(row, r, g, rot, factors);
            return;
#endif
        case FieldKernel::Portable:
            kernels::FillRowRotatedPortable(row, r, g, rot, factors);
            return;
        default:
            FillRowRotatedReference(row, r, g, rot);
            return;
    }
}

// The vector kernels' rotated rows divide (see their files); only the
// portable one looks the factors up.
bool RotatedRowsTakeFactors(FieldKernel kernel) { return kernel == FieldKernel::Portable; }

bool RotatedRowsTakeFactors() { return RotatedRowsTakeFactors(ActiveFieldKernel()); }

// One thread filling a 1080p flat image from its upper half, time per pixel as
// a share of every row filled (corvane-bench, BM_FillRows mirror:1, under
// load): portable 0.60, AVX2 0.80, AVX-512 1.09 with plain stores and 1.4 to
// 1.8 with its streaming ones, whose rows are then read back from memory.
bool FlatFramesMirrored(FieldKernel kernel) { return kernel != FieldKernel::Avx512; }

bool FlatFramesMirrored() { return FlatFramesMirrored(ActiveFieldKernel()); }

void FillRowFlat(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const FactorTable* factors) {
    FillRowFlatWith(ActiveFieldKernel(), row, r, g, factors);
}

void FillRowRotated(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot, const FactorTable* factors) {
    FillRowRotatedWith(ActiveFieldKernel(), row, r, g, rot, factors);
}

}  // namespace corvane
