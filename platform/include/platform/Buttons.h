// The bitmap button: a push button with a glyph left of its caption; the OK
// and Cancel kinds bring their caption, glyph and role. Portable header.
#pragma once

#include "StdCtrls.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// The glyphs the platform draws itself: none, a green check mark, a red cross.
enum TBitBtnGlyph { bgNone, bgCheckMark, bgCross };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner) : TButton(owner) {}

    TBitBtnKind Kind() const { return FKind; }
    // OK: caption "OK", check mark, default button, modal result 1.
    // Cancel: caption "Cancel", cross, cancel button, modal result 2.
    void SetKind(TBitBtnKind kind);

    TBitBtnGlyph Glyph() const { return FGlyph; }
    void SetGlyph(TBitBtnGlyph glyph) { FGlyph = glyph; }

    // Pixels between glyph and caption; the pair is centred on the button.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int pixels) { FSpacing = pixels; }

    // Painted into a memory bitmap first, then onto the screen in one piece.
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }

    // The glyphs' size: 18 x 18 pixels, a normal and a greyed image.
    static constexpr int kGlyphSize = 18;

private:
    TBitBtnKind FKind = bkCustom;
    TBitBtnGlyph FGlyph = bgNone;
    int FSpacing = 4;
    bool FDoubleBuffered = true;
};
