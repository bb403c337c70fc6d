// The band worker and the band it renders: rows of the frame bitmap filled by
// the field pattern. Uses only the portable platform headers.
#include <algorithm>

#include "FieldPattern.h"
#include "TCorvane.h"

TCorvane::CThread::CThread(TCorvane* engine, TImage* image, std::int32_t phase, float angle, std::int32_t firstRow,
                           std::int32_t lastRow, bool mirrored)
    : FEngine(engine),
      FImage(image),
      FPhase(phase),
      FAngle(angle),
      FFirstRow(firstRow),
      FLastRow(lastRow),
      FMirrored(mirrored) {
    FreeOnTerminate = false;
    Start();
}

// A worker deleted after a failed wait may still be running its band.
TCorvane::CThread::~CThread() { AwaitEnd(); }

void TCorvane::CThread::Execute() {
    if (FMirrored) FEngine->RenderBandAndMirror(FImage, FPhase, FFirstRow, FLastRow);
    else FEngine->RenderBand(FImage, FPhase, FAngle, FFirstRow, FLastRow);
}

namespace {

// What every row of a band of `image` at `phase` needs.
corvane::BandGeometry GeometryOf(TImage* image, std::int32_t phase) {
    corvane::BandGeometry g{};
    g.hw = image->Width() / 2;
    g.hh = image->Height() / 2;
    // Never past the end of a bitmap row, whatever the control's width.
    g.columns = std::max(0, std::min(image->Width(), image->Picture()->Bitmap()->Width()));
    g.k = corvane::PhaseFactor(phase);
    return g;
}

}  // namespace

void TCorvane::RenderBand(std::int32_t phase, float angle, std::int32_t firstRow, std::int32_t lastRow) {
    RenderBand(FImage, phase, angle, firstRow, lastRow);
}

void TCorvane::RenderBand(TImage* image, std::int32_t phase, float angle, std::int32_t firstRow, std::int32_t lastRow) {
    TBitmap* bitmap = image->Picture()->Bitmap();
    const corvane::BandGeometry g = GeometryOf(image, phase);
    const bool rotation = FRotation != 0;
    if (!rotation) {
        // Owned by this worker for its band (as below); no pixels pass through it.
        const corvane::FactorTable factors(g, firstRow, lastRow);
        for (std::int32_t r = firstRow; r < lastRow; ++r)
            corvane::FillRowFlat(static_cast<std::uint32_t*>(bitmap->ScanLine(r)), r, g, &factors);
    } else {
        const corvane::Rotation rot = corvane::RotationOf(angle);
        const corvane::FactorTable factors = corvane::RotatedRowsTakeFactors()
                                                 ? corvane::FactorTable(g, rot, firstRow, lastRow)
                                                 : corvane::FactorTable();
        for (std::int32_t r = firstRow; r < lastRow; ++r)
            corvane::FillRowRotated(static_cast<std::uint32_t*>(bitmap->ScanLine(r)), r, g, rot, &factors);
    }
}

void TCorvane::RenderBandAndMirror(TImage* image, std::int32_t phase, std::int32_t firstRow, std::int32_t lastRow) {
    const std::int32_t height = image->Height();
    TBitmap* bitmap = image->Picture()->Bitmap();
    const std::int32_t bitmapRows = bitmap->Height();
    const corvane::BandGeometry g = GeometryOf(image, phase);
    const corvane::FactorTable factors(g, firstRow, lastRow);
    for (std::int32_t r = firstRow; r < lastRow; ++r) {
        auto* row = static_cast<std::uint32_t*>(bitmap->ScanLine(r));
        corvane::FillRowFlat(row, r, g, &factors);
        const std::int64_t partner = 2 * static_cast<std::int64_t>(g.hh) - r;
        if (partner > r && partner < height && partner < bitmapRows) {
            const auto p = static_cast<std::int32_t>(partner);
            corvane::FillRowFlatFromMirror(static_cast<std::uint32_t*>(bitmap->ScanLine(p)), p, g, row);
        }
    }
}
