// The frame engine: construction, the band split, the frame's fan-out and
// join, and the bitmap's size. Uses only the portable platform headers.
#include "TCorvane.h"

#include <algorithm>
#include <exception>

#include "AnimationState.h"
#include "AnimationStateStorage.h"
#include "FieldPattern.h"
#include "platform/Application.h"

using corvane::FrameAngle;
using corvane::FramePhase;

RowBand BandRows(std::int32_t height, std::int32_t k, std::int32_t n) {
    // Products in 64 bits: the same bands as 32-bit arithmetic for every
    // height that 32-bit products hold, and no overflow beyond.
    const auto first = static_cast<std::int64_t>(k) * height / n;
    const auto last = static_cast<std::int64_t>(k + 1) * height / n;
    return RowBand{static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

RowBand MirroredBandRows(std::int32_t height, std::int32_t k, std::int32_t n) {
    return BandRows(std::min(height, height / 2 + 1), k, n);
}

TCorvane::TCorvane(TImage* image, bool timerEnabled, SettingsSource settings)
    : FThreadCount(TThread::ProcessorCount()),
      FMirrorFlatFrames(corvane::FlatFramesMirrored()),
      FImage(image),
      FIniFile(SettingsPathFor(Application->ExeName())),
      FTimerLink(std::make_shared<TCorvane*>(this)) {
    if (settings == SettingsSource::File) LoadSettings();
    // The timer reaches the engine through a link that is cut when the engine
    // goes (or never comes to be), so a timer that outlives it ticks into nothing.
    try {
        FTimer = new TTimer(Application);
        FTimer->SetInterval(40);
        FTimer->SetOnTimer([link = FTimerLink](TObject* sender) {
            if (*link) (*link)->TimerTick(sender);
        });
        FTimer->SetEnabled(timerEnabled);
        FThreads = new CThread*[static_cast<std::size_t>(FThreadCount)]();
    } catch (...) {
        *FTimerLink = nullptr;
        throw;
    }
}

TCorvane::~TCorvane() {
    *FTimerLink = nullptr;
    delete[] FThreads;
}

void TCorvane::TimerTick(TObject*) { RenderFrame(); }

void TCorvane::RenderFrame() { RenderFrame(std::vector<TImage*>{FImage}); }

void TCorvane::RenderFrame(const std::vector<TImage*>& images) {
    if (images.empty()) return;
    const std::int32_t phase = FramePhase;
    const float angle = FrameAngle;
    for (TImage* image : images) RenderImage(image, phase, angle);
    const corvane::AnimationState next = corvane::NextAnimationState({FramePhase, FrameAngle});
    FramePhase = next.phase;
    FrameAngle = next.angle;
    for (TImage* image : images) image->Invalidate();
}

void TCorvane::RenderImage(TImage* image, std::int32_t phase, float angle) {
    const std::int32_t height = image->Height();
    const std::int32_t n = FThreadCount;
    // Without rotation the rows below the centre are the rows above it turned
    // end for end: each worker renders a share of the upper rows and copies
    // each into its partner, which halves the arithmetic of a frame.
    const bool mirrored = FRotation == 0 && FMirrorFlatFrames;
    for (std::int32_t k = 0; k < n; ++k) {
        const RowBand band = mirrored ? MirroredBandRows(height, k, n) : BandRows(height, k, n);
        try {
            FThreads[k] = new CThread(this, image, phase, angle, band.first, band.last, mirrored);
        } catch (...) {
            // The bands already started must not outlive this frame.
            try {
                JoinWorkers(k);
            } catch (...) {
            }
            throw;
        }
    }
    JoinWorkers(n);
}

void TCorvane::JoinWorkers(int count) {
    std::exception_ptr firstError;
    for (int k = 0; k < count; ++k) {
        try {
            FThreads[k]->WaitFor();
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
        delete FThreads[k];  // waits for a thread that WaitFor could not
        FThreads[k] = nullptr;
    }
    if (firstError) std::rethrow_exception(firstError);
}

void TCorvane::ResizeBitmap() {
    const int height = FImage->Height();
    const int width = FImage->Width();
    TBitmap* bitmap = FImage->Picture()->Bitmap();
    bitmap->SetHeight(height);
    bitmap->SetWidth(width);
    bitmap->SetPixelFormat(pf32bit);
}

void FitBitmapToImage(TImage* image) {
    // Both sides at once: one allocation, which matters for large shared buffers.
    image->Picture()->Bitmap()->SetSize(image->Width(), image->Height());
    image->Picture()->Bitmap()->SetPixelFormat(pf32bit);
}
