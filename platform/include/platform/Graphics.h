// Bitmaps in memory and the picture that holds one. A bitmap's rows run top
// to bottom, one 32-bit little-endian word per pixel (blue, green, red, unused).
// Portable header.
#pragma once

#include <cstdint>

#include "Canvas.h"
#include "Classes.h"

enum TPixelFormat { pfDevice, pf32bit };

class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Each change keeps the pixels of the area that stays and makes new ones white.
    // A size that cannot be allocated raises EOutOfResources and changes nothing.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat format) { FPixelFormat = format; }

    // Address of the first word of a row. Safe to call from several threads at
    // once while the size does not change. Raises EInvalidGraphicOperation
    // "Scan line index out of range" for a row outside the bitmap.
    void* ScanLine(int row) const;

    // The canvas that draws on these pixels, made when first asked for.
    TCanvas* Canvas();

    // The backend's pixel memory (a DIB section on Windows).
    struct Store;
    Store* NativeStore() const { return FStore; }

private:
    void Resize(int width, int height);

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    Store* FStore = nullptr;
    TCanvas* FCanvas = nullptr;
};

// The image a control shows. The graphic it holds is always a bitmap.
class TPicture : public TObject {
public:
    TBitmap* Bitmap() { return &FBitmap; }

private:
    TBitmap FBitmap;
};
