// Text on a bitmap's canvas as the backend draws it: the brush's style (a
// clear brush leaves the pixels between the strokes, a solid one fills the
// text's box) and the text alignment on x, also after the bitmap was resized.
// Needs a backend that draws text (Windows); the others draw none.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/Graphics.h"

namespace {

constexpr int kWidth = 160, kHeight = 40, kX = 80;
constexpr std::uint32_t kBlack = 0, kWhite = 0x00FFFFFF, kGreen = 0x0000FF00;  // green reads the same in both orders

struct Drawn {
    int left = kWidth, right = -1;  // the columns where any pixel changed
    int top = kHeight, bottom = -1; // the rows where any pixel changed
    int brushPixels = 0;            // pixels of the brush's colour
    int untouchedInside = 0;        // pixels left black between those rows and columns
};

Drawn Draw(TBrushStyle style, TAlignment align, bool resizeFirst) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(kWidth, kHeight);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName("Times New Roman");
    canvas->Font()->SetSize(14);
    canvas->Font()->SetColor(clWhite);
    canvas->Brush()->SetStyle(style);
    canvas->Brush()->SetColor(kGreen);
    canvas->SetTextAlign(align);
    // The surface is made anew after a resize; the canvas keeps its settings.
    if (resizeFirst) bitmap.SetSize(kWidth, kHeight + 1);
    for (int r = 0; r < bitmap.Height(); ++r)
        for (int i = 0; i < kWidth; ++i) static_cast<std::uint32_t*>(bitmap.ScanLine(r))[i] = kBlack;
    canvas->TextOut(kX, 5, "HIH");
    Drawn d;
    for (int r = 0; r < bitmap.Height(); ++r)
        for (int i = 0; i < kWidth; ++i) {
            const std::uint32_t word = static_cast<std::uint32_t*>(bitmap.ScanLine(r))[i] & 0x00FFFFFF;
            if (word == kBlack) continue;
            if (i < d.left) d.left = i;
            if (i > d.right) d.right = i;
            if (r < d.top) d.top = r;
            if (r > d.bottom) d.bottom = r;
            if (word == kGreen) ++d.brushPixels;
        }
    for (int r = d.top; r <= d.bottom; ++r)
        for (int i = d.left; i <= d.right; ++i)
            if ((static_cast<std::uint32_t*>(bitmap.ScanLine(r))[i] & 0x00FFFFFF) == kBlack) ++d.untouchedInside;
    return d;
}

}  // namespace

TEST(Canvas, TextFollowsTheBrushAndTheAlignment) {
    struct Case {
        const char* what;
        TBrushStyle style;
        TAlignment align;
        bool resizeFirst;
    };
    const Case cases[] = {
        {"clear, left", bsClear, taLeftJustify, false},
        {"solid, left", bsSolid, taLeftJustify, false},
        {"clear, right", bsClear, taRightJustify, false},
        {"clear, centre", bsClear, taCenter, false},
        {"solid, centre", bsSolid, taCenter, false},
        {"clear, centre, resized", bsClear, taCenter, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn d = Draw(c.style, c.align, c.resizeFirst);
        ASSERT_LE(d.left, d.right) << "nothing drawn";
        // A clear brush leaves the black between the strokes; a solid one
        // fills the whole box of the text with its colour.
        if (c.style == bsClear) {
            EXPECT_EQ(d.brushPixels, 0);
            EXPECT_GT(d.untouchedInside, 0);
        } else {
            EXPECT_GT(d.brushPixels, 0);
            EXPECT_EQ(d.untouchedInside, 0);
        }
        switch (c.align) {
            case taLeftJustify: EXPECT_GE(d.left, kX); break;
            case taRightJustify: EXPECT_LT(d.right, kX); break;
            case taCenter:
                // As much of the text on each side of x, give or take a pixel.
                EXPECT_LE(std::abs((kX - d.left) - (d.right + 1 - kX)), 2) << d.left << ".." << d.right;
                break;
        }
    }
}
