// Fonts and the canvas of a bitmap: text drawn onto the bitmap's pixels in a
// font of a given name, size, style and colour. Portable header: the drawing
// surface is an opaque handle here, no operating-system header.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "SysUtils.h"

// Colours: 0x00BBGGRR, or a system colour index with the high byte 0xFF.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = 0xFF00000F;

// Font styles, combined with |.
using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1u << 0;
constexpr TFontStyles fsItalic = 1u << 1;
constexpr TFontStyles fsUnderline = 1u << 2;
constexpr TFontStyles fsStrikeOut = 1u << 3;

// A font description. Its size is either in points (Size) or in pixels
// (Height, negative for the height of the characters without their leading);
// whichever was set last counts.
class TFont : public TObject {
public:
    const String& Name() const { return FName; }
    void SetName(const String& name);
    int Size() const { return FSize; }
    void SetSize(int points);
    int Height() const { return FHeight; }
    void SetHeight(int pixels);
    bool SizeInPoints() const { return FInPoints; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }

    // Grows whenever name, size or style changes (not the colour).
    unsigned Version() const { return FVersion; }

private:
    String FName = "MS Sans Serif";
    int FSize = 8;
    int FHeight = -11;
    bool FInPoints = true;
    TFontStyles FStyle = 0;
    TColor FColor = clBlack;
    unsigned FVersion = 0;
};

// How the brush fills: bsSolid in its colour, bsClear not at all.
enum TBrushStyle { bsSolid, bsClear };

// The canvas's brush. Text is drawn on a box of the brush: a solid brush
// fills the box around the characters with its colour, a clear one leaves
// the pixels between the strokes as they are.
class TBrush : public TObject {
public:
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style) { FStyle = style; }
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }

private:
    TBrushStyle FStyle = bsSolid;
    TColor FColor = clWhite;
};

// Where the x of TextOut falls on the text: its left end, its right end or
// its middle. The y is always the top of the text.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TBitmap;

// A device context of the windowing system, opaque here. On Windows it is the
// very type of HDC.
struct HDC__;
using TCanvasHandle = HDC__*;

// The canvas of a bitmap. It keeps its font from one use to the next; its
// drawing surface stays the same until the bitmap's pixels are reallocated.
class TCanvas : public TObject {
public:
    explicit TCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    ~TCanvas() override;

    TFont* Font() { return &FFont; }
    TBrush* Brush() { return &FBrush; }
    // The alignment of TextOut's text on its x; taLeftJustify until set.
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment align) { FTextAlign = align; }

    // The drawing surface with the bitmap in it; it stays the same until the
    // bitmap is resized. Null on a system without one.
    TCanvasHandle Handle();

    // Draws text in the canvas's font and colour on the brush (see TBrush),
    // placed by the canvas's text alignment; the pixels change at once.
    void TextOut(int x, int y, const String& text);

    // The bitmap is about to let its pixels go: let go of them first.
    void ReleaseSurface();

    struct Native;  // the backend's drawing surface

private:
    TBitmap* FBitmap;
    TFont FFont;
    TBrush FBrush;
    TAlignment FTextAlign = taLeftJustify;
    Native* FNative = nullptr;
};
