// The frame bitmap's words on X visuals: taken as they are on the usual
// 24-bit visual, with opaque alpha on a 32-bit one, converted channel by
// channel for other masks; refused, with the reason, for what cannot be drawn.
#include <gtest/gtest.h>

#include "pixel_layout.h"

namespace {

using platform::x11::PixelLayout;
using platform::x11::VisualFormat;

// The values X11's header gives these visual classes; no Xlib header is included here, so they are
// spelled out and must stay equal to the protocol's numbers.
constexpr int kTrueColor = 4;
constexpr int kPseudoColor = 3;
constexpr int kDirectColor = 5;

struct DrawableCase {
    const char* name;
    VisualFormat visual;
    // True when the masks already match the word's low 24 bits, so that a row needs its alpha
    // filled in at most, and no conversion.
    bool direct;
    // The bits within the depth that no channel mask claims: three 6-bit channels take 18 of 24
    // bits, which leaves 0xFC0000.
    std::uint32_t alpha;
    std::uint32_t word;       // blue 0x56, green 0x34, red 0x12, top byte 0x9A
    std::uint32_t expected;   // the pixel value the visual stores
};

// Channels narrower than 8 bits keep their top bits: red 0xFC becomes 0x3F, where scaling by
// 63/255 would give 62. Wider ones must still reach their full value, so 0xFF becomes 0x3FF while
// blue 1 becomes 4. The unclaimed bits are then set: 0x3FF00000 with 0xC0000000 makes 0xFFF00000.
const DrawableCase kDrawable[] = {
    {"depth 24 RGB", {kTrueColor, 24, 32, 0xFF0000, 0x00FF00, 0x0000FF}, true, 0, 0x9A123456u, 0x00123456u},
    {"depth 32 ARGB", {kTrueColor, 32, 32, 0xFF0000, 0x00FF00, 0x0000FF}, true, 0xFF000000u, 0x9A123456u, 0xFF123456u},
    {"depth 24 BGR", {kTrueColor, 24, 32, 0x0000FF, 0x00FF00, 0xFF0000}, false, 0, 0x9A123456u, 0x00563412u},
    {"depth 32 RGBA", {kTrueColor, 32, 32, 0xFF000000u, 0x00FF0000, 0x0000FF00}, false, 0xFFu, 0x9A123456u, 0x123456FFu},
    {"depth 32, 10-bit channels", {kTrueColor, 32, 32, 0x3FF00000, 0x000FFC00, 0x000003FF}, false, 0xC0000000u,
     0x00FF0001u, 0xFFF00000u | 0x00000004u | 0xC0000000u},
    {"depth 24, 6-bit channels", {kTrueColor, 24, 32, 0x03F000, 0x000FC0, 0x00003F}, false, 0xFC0000u, 0x00FC80FFu,
     0xFC0000u | (0x3Fu << 12) | (0x20u << 6) | 0x3Fu},
};

TEST(PixelLayout, WordsBecomeTheVisualsPixels) {
    for (const DrawableCase& c : kDrawable) {
        SCOPED_TRACE(c.name);
        PixelLayout layout;
        String why;
        ASSERT_TRUE(PixelLayout::For(c.visual, layout, why)) << why;
        EXPECT_EQ(layout.Direct(), c.direct);
        EXPECT_EQ(layout.AlphaBits(), c.alpha);
        if (c.direct) {
            std::uint32_t word = c.word;
            // FillAlpha works in place, and only direct layouts are put through it: on depth 32 it
            // turns the top byte 0x9A into 0xFF.
            layout.FillAlpha(&word, 1);
            // What the depth holds; on depth 24 the top byte is not stored.
            const std::uint32_t stored = c.visual.depth == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu;
            EXPECT_EQ(word & stored, c.expected);
        }
        // Convert has to agree with the direct path too, and no mask hides the top byte here: on
        // depth 24 it must drop 0x9A itself.
        EXPECT_EQ(layout.Convert(c.word), c.expected);
        // Full channels stay full, empty ones empty.
        EXPECT_EQ(layout.Convert(0x00FFFFFFu) & (c.visual.redMask | c.visual.greenMask | c.visual.blueMask),
                  c.visual.redMask | c.visual.greenMask | c.visual.blueMask);
        // A black word may leave nothing but alpha bits: on the RGBA visual that is 0xFF at most.
        EXPECT_EQ(layout.Convert(0) & ~c.alpha, 0u);
    }
}

TEST(PixelLayout, ConvertRowConvertsEveryWord) {
    PixelLayout layout;
    String why;
    ASSERT_TRUE(PixelLayout::For({kTrueColor, 24, 32, 0x0000FF, 0x00FF00, 0xFF0000}, layout, why));
    // The second word has its top byte set, which must not reach the depth 24 pixel: 0xFFA0B0C0
    // becomes 0x00C0B0A0.
    const std::uint32_t from[3] = {0x00010203u, 0xFFA0B0C0u, 0};
    std::uint32_t to[3] = {};
    layout.ConvertRow(from, to, 3);
    EXPECT_EQ(to[0], 0x00030201u);
    EXPECT_EQ(to[1], 0x00C0B0A0u);
    EXPECT_EQ(to[2], 0u);
}

struct RefusedCase {
    const char* name;
    VisualFormat visual;
    const char* reasonPart;
};

// Most rows differ from a drawable visual in one respect: DirectColor has the usual masks and
// fails by its class alone, 0xF0F000 has a gap between its bits, and green 0xFFFF00 shares
// 0xFF0000 with red.
const RefusedCase kRefused[] = {
    {"8-bit PseudoColor", {kPseudoColor, 8, 8, 0, 0, 0}, "PseudoColor of depth 8"},
    {"16-bit TrueColor", {kTrueColor, 16, 16, 0xF800, 0x07E0, 0x001F}, "TrueColor of depth 16 at 16 bits per pixel"},
    {"24-bit DirectColor", {kDirectColor, 24, 32, 0xFF0000, 0x00FF00, 0x0000FF}, "DirectColor of depth 24"},
    {"depth 24 packed in 24 bits", {kTrueColor, 24, 24, 0xFF0000, 0x00FF00, 0x0000FF}, "at 24 bits per pixel"},
    {"a split mask", {kTrueColor, 24, 32, 0xF0F000, 0x000F0F, 0x0000F0}, "unusable channel masks"},
    {"overlapping masks", {kTrueColor, 24, 32, 0xFF0000, 0xFFFF00, 0x0000FF}, "unusable channel masks"},
    {"no blue", {kTrueColor, 24, 32, 0xFF0000, 0x00FF00, 0}, "unusable channel masks"},
};

TEST(PixelLayout, VisualsItCannotDrawAreRefusedWithTheReason) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.name);
        PixelLayout layout;
        String why;
        EXPECT_FALSE(PixelLayout::For(c.visual, layout, why));
        EXPECT_NE(why.find(c.reasonPart), String::npos) << why;
        // Whatever the particular reason, the message must also say which visuals would do.
        EXPECT_NE(why.find("TrueColor visuals of depth 24 or 32"), String::npos) << why;
    }
}

}  // namespace
