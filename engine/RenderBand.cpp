// The band worker and the band it renders: rows of the frame bitmap filled by
// the field pattern. Uses only the portable platform headers.
#include <algorithm>

#include "FieldPattern.h"
#include "TCorvane.h"

TCorvane::CThread::CThread(TCorvane* engine, TImage* image, std::int32_t phase, float angle, std::int32_t firstRow,
                           std::int32_t lastRow)
    : FEngine(engine), FImage(image), FPhase(phase), FAngle(angle), FFirstRow(firstRow), FLastRow(lastRow) {
    FreeOnTerminate = false;
    Start();
}

// A worker deleted after a failed wait may still be running its band.
TCorvane::CThread::~CThread() { AwaitEnd(); }

void TCorvane::CThread::Execute() { FEngine->RenderBand(FImage, FPhase, FAngle, FFirstRow, FLastRow); }

void TCorvane::RenderBand(std::int32_t phase, float angle, std::int32_t firstRow, std::int32_t lastRow) {
    RenderBand(FImage, phase, angle, firstRow, lastRow);
}

void TCorvane::RenderBand(TImage* image, std::int32_t phase, float angle, std::int32_t firstRow, std::int32_t lastRow) {
    const std::int32_t width = image->Width();
    const std::int32_t height = image->Height();
    TBitmap* bitmap = image->Picture()->Bitmap();
    corvane::BandGeometry g{};
    g.hw = width / 2;
    g.hh = height / 2;
    // Never past the end of a bitmap row, whatever the control's width.
    g.columns = std::max(0, std::min(width, bitmap->Width()));
    g.k = corvane::PhaseFactor(phase);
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
