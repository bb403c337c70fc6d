// Bitmap sizing and row access over the backend's pixel memory.
// Portable: no operating-system header.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "platform/Graphics.h"

namespace {
constexpr std::uint32_t kWhite = 0x00FFFFFFu;
// Rows of a bitmap are addressed with 32-bit offsets on Windows: keep every
// bitmap below 2 GiB of pixels on every build.
constexpr long long kMaxBytes = 0x7FFFFFFFLL;
}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes first, while the pixels it belongs to still exist.
    delete FCanvas;
    if (FStore) platform::backend::FreePixels(FStore);
}

void TBitmap::SetWidth(int width) { Resize(width, FHeight); }
void TBitmap::SetHeight(int height) { Resize(FWidth, height); }
void TBitmap::SetSize(int width, int height) { Resize(width, height); }

// Builds the new store completely before touching the old one, so an exception from here leaves
// the bitmap with its former size and pixels. If either side is 0 there is no store, yet both
// sizes are still recorded.
void TBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight) return;

    TBitmap::Store* fresh = nullptr;
    if (width > 0 && height > 0) {
        String error;
        // Dividing the limit keeps the test itself from overflowing. With height 30000, 536870911
        // / 30000 gives 17895: that width passes and 17896 is refused.
        if (static_cast<long long>(width) > kMaxBytes / 4 / height) {
            error = "the image is larger than 2 GiB";
        } else {
            fresh = platform::backend::AllocatePixels(width, height, error);
        }
        if (!fresh) {
            throw EOutOfResources("Cannot create a bitmap of " + std::to_string(width) + " x " +
                                  std::to_string(height) + " pixels: " + error);
        }
        std::uint32_t* to = platform::backend::PixelBits(fresh);
        const std::uint32_t* from = FStore ? platform::backend::PixelBits(FStore) : nullptr;
        const int keepRows = std::min(height, FHeight);
        const int keepColumns = std::min(width, FWidth);
        for (int r = 0; r < height; ++r) {
            std::uint32_t* row = to + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
            int c = 0;
            // Old and new rows differ in length, so each is copied separately. Growing 2 x 2 to 3
            // x 3 copies two pixels into rows 0 and 1, then whitens their third pixel and all of
            // row 2.
            if (from && r < keepRows) {
                std::memcpy(row, from + static_cast<std::size_t>(r) * static_cast<std::size_t>(FWidth),
                            static_cast<std::size_t>(keepColumns) * 4);
                c = keepColumns;
            }
            std::fill(row + c, row + width, kWhite);
        }
    }
    // Must come before the old pixels are freed. The canvas object itself stays, so pointers
    // obtained from Canvas() survive a resize.
    if (FCanvas) FCanvas->ReleaseSurface();
    if (FStore) platform::backend::FreePixels(FStore);
    FStore = fresh;
    FWidth = width;
    FHeight = height;
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = new TCanvas(this);
    return FCanvas;
}

// The pointer holds only until a resize changes the size, which frees this store.
void* TBitmap::ScanLine(int row) const {
    if (row < 0 || row >= FHeight || !FStore) throw EInvalidGraphicOperation("Scan line index out of range");
    return platform::backend::PixelBits(FStore) + static_cast<std::size_t>(row) * static_cast<std::size_t>(FWidth);
}
