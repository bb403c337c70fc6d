// The portable row fillers: scalar double, one pixel at a time, with the exact fallback.
// Pure arithmetic; no platform code, no vector intrinsics.
#include "FieldKernelEntries.h"
#include "FieldRowPlan.h"

namespace corvane::kernels {

void FillRowFlatPortable(std::uint32_t* row, std::int32_t r, const BandGeometry& g, const FactorTable* factors) {
    fast::FlatRowPlan plan;
    if (!fast::PlanFlatRow(r, g, factors, plan)) {
        FillRowFlatReference(row, r, g);
        return;
    }
    for (std::int32_t i = 0; i < g.columns; ++i) row[i] = fast::FlatPixel(i, r, g, plan);
}

void FillRowRotatedPortable(std::uint32_t* row, std::int32_t r, const BandGeometry& g, Rotation rot,
                            const FactorTable* factors) {
    fast::RotatedRowPlan plan;
    if (!fast::PlanRotatedRow(r, g, rot, factors, plan)) {
        FillRowRotatedReference(row, r, g, rot);
        return;
    }
    for (std::int32_t i = 0; i < g.columns; ++i) row[i] = fast::RotatedPixel(i, g, plan);
}

}  // namespace corvane::kernels
