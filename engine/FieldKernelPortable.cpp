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
    if (plan.check) {
        for (std::int32_t i = 0; i < g.columns; ++i) row[i] = fast::RotatedPixel(i, g, plan);
        return;
    }
    // Without the check every coordinate of the row is exact in double (see
    // FieldRowPlan.h), and so is each sum of the previous one and a step:
    // the coordinates are stepped, not multiplied.
    double x = -plan.a, y = plan.b;
    for (std::int32_t i = 0; i < g.columns; ++i, x += plan.ca, y += plan.sa)
        row[i] = fast::RotatedPixelAt(i, x, y, g, plan);
}

}  // namespace corvane::kernels
