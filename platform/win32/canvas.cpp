// Canvases on Win32: a memory device context with the bitmap's DIB section
// and the canvas's font selected; text goes through GDI straight into the
// bitmap's pixels. Win32 backend only.
#include <windows.h>
// The canvas method, not the system's macro for TextOutW.
#undef TextOut

#include "gdi_font.h"
#include "pixel_store.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "wide.h"

// Draws text into a bitmap through a memory device context that is made on first use and kept for
// later calls. TextOut gets the context from Handle, rebuilds the GDI font when the font's version
// has changed, sets colours and alignment, then draws. ReleaseSurface undoes the selections and
// drops context and font; the next TextOut makes both afresh. The destructor goes through it too,
// before freeing this record.
struct TCanvas::Native {
    HDC dc = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    unsigned fontVersion = 0;
};

namespace {

int ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

HFONT platform::win32::MakeGdiFont(const TFont& font) {
    LOGFONTW lf{};
    // A negative height asks GDI for the character height, a positive one for the cell height. 12
    // points at 96 pixels per inch give 12 * 96 / 72 = 16, passed as -16.
    lf.lfHeight = font.SizeInPoints() ? -MulDiv(font.Size(), ScreenPixelsPerInch(), 72) : font.Height();
    lf.lfWeight = (font.Style() & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (font.Style() & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (font.Style() & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (font.Style() & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    const std::wstring name = platform::win32::Widen(font.Name());
    // Cuts a longer name to LF_FACESIZE - 1 characters and always ends it with a null.
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

TCanvas::~TCanvas() {
    ReleaseSurface();
    if (FNative) {
        if (FNative->font) DeleteObject(FNative->font);
        delete FNative;
    }
}

TCanvasHandle TCanvas::Handle() {
    if (!FNative) FNative = new Native;
    if (!FNative->dc) {
        TBitmap::Store* store = FBitmap->NativeStore();
        // Without pixels there is nothing to select: the caller gets null, TextOut draws nothing,
        // and the next call tries again.
        if (!store) return nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) throw EOutOfResources("Out of system resources");
        FNative->oldBitmap = SelectObject(dc, store->handle);
        FNative->dc = dc;
    }
    return FNative->dc;
}

void TCanvas::TextOut(int x, int y, const String& text) {
    HDC dc = Handle();
    if (!dc) return;
    if (!FNative->font || FNative->fontVersion != FFont.Version()) {
        HFONT font = platform::win32::MakeGdiFont(FFont);
        if (!font) throw EOutOfResources("Out of system resources");
        HGDIOBJ old = SelectObject(dc, font);
        // Only the first font displaced is the context's own; later ones are ours and are deleted
        // on the next line, once the new font has taken their place.
        if (!FNative->oldFont) FNative->oldFont = old;
        if (FNative->font) DeleteObject(FNative->font);
        FNative->font = font;
        FNative->fontVersion = FFont.Version();
    }
    SetTextColor(dc, static_cast<COLORREF>(FFont.Color() & 0x00FFFFFFu));
    if (FBrush.Style() == bsClear) {
        SetBkMode(dc, TRANSPARENT);
    } else {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, static_cast<COLORREF>(FBrush.Color() & 0x00FFFFFFu));
    }
    ::SetTextAlign(dc, TA_TOP | (FTextAlign == taCenter ? TA_CENTER : FTextAlign == taRightJustify ? TA_RIGHT : TA_LEFT));
    const std::wstring wide = platform::win32::Widen(text);
    ExtTextOutW(dc, x, y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    // The pixels are read and written directly next: let GDI finish first.
    GdiFlush();
}

void TCanvas::ReleaseSurface() {
    if (!FNative || !FNative->dc) return;
    // Font and bitmap must leave the context first: GDI does not delete a bitmap or font that is
    // still selected.
    if (FNative->oldFont) SelectObject(FNative->dc, FNative->oldFont);
    SelectObject(FNative->dc, FNative->oldBitmap);
    DeleteDC(FNative->dc);
    FNative->dc = nullptr;
    FNative->oldBitmap = nullptr;
    FNative->oldFont = nullptr;
    if (FNative->font) DeleteObject(FNative->font);
    FNative->font = nullptr;
}
