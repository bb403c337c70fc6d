// The bitmap's words as pixels of an X visual. No Xlib: plain integers.
#include "pixel_layout.h"

namespace platform::x11 {

namespace {

constexpr int kTrueColor = 4;

// A mask's lowest bit and its number of bits; false unless the bits are one run.
bool MaskRun(std::uint32_t mask, int& shift, int& bits) {
    if (mask == 0) return false;
    shift = 0;
    while (!(mask >> shift & 1u)) ++shift;
    bits = 0;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1u)) ++bits;
    return (mask >> shift) == ((bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1u));
}

// An 8-bit channel value widened or narrowed to `bits` bits (the top bits
// repeated when widened, so that 255 stays full), placed at `shift`.
std::uint32_t Scale(unsigned value, int shift, int bits) {
    std::uint32_t v;
    if (bits >= 8) {
        v = 0;
        for (int filled = 0; filled < bits; filled += 8) v = (v << 8) | value;
        const int total = ((bits + 7) / 8) * 8;
        v >>= (total - bits);
    } else {
        v = value >> (8 - bits);
    }
    return v << shift;
}

}  // namespace

const char* VisualClassName(int visualClass) {
    static const char* const names[] = {"StaticGray",  "GrayScale", "StaticColor",
                                        "PseudoColor", "TrueColor", "DirectColor"};
    return visualClass >= 0 && visualClass <= 5 ? names[visualClass] : "an unknown class";
}

bool PixelLayout::For(const VisualFormat& visual, PixelLayout& layout, String& why) {
    const String what = String(VisualClassName(visual.visualClass)) + " of depth " + std::to_string(visual.depth) +
                        " at " + std::to_string(visual.bitsPerPixel) + " bits per pixel";
    const String needs = " (Corvane draws on TrueColor visuals of depth 24 or 32 at 32 bits per pixel)";
    if (visual.visualClass != kTrueColor || (visual.depth != 24 && visual.depth != 32) || visual.bitsPerPixel != 32) {
        why = "the window's visual is " + what + needs;
        return false;
    }
    int rs, rb, gs, gb, bs, bb;
    const std::uint32_t all = visual.redMask | visual.greenMask | visual.blueMask;
    if (!MaskRun(visual.redMask, rs, rb) || !MaskRun(visual.greenMask, gs, gb) || !MaskRun(visual.blueMask, bs, bb) ||
        (visual.redMask & visual.greenMask) || (visual.redMask & visual.blueMask) ||
        (visual.greenMask & visual.blueMask)) {
        why = "the window's visual is " + what + " with unusable channel masks" + needs;
        return false;
    }
    PixelLayout l;
    // On depth 24 the bits above the depth are not stored; on depth 32 the
    // bits outside the channels are alpha.
    const std::uint32_t inDepth = visual.depth >= 32 ? 0xFFFFFFFFu : ((1u << visual.depth) - 1u);
    l.FAlpha = inDepth & ~all;
    l.FDirect = visual.redMask == 0x00FF0000u && visual.greenMask == 0x0000FF00u && visual.blueMask == 0x000000FFu;
    for (unsigned v = 0; v < 256; ++v) {
        l.FRed[v] = Scale(v, rs, rb);
        l.FGreen[v] = Scale(v, gs, gb);
        l.FBlue[v] = Scale(v, bs, bb);
    }
    layout = l;
    return true;
}

void PixelLayout::FillAlpha(std::uint32_t* words, std::size_t count) const {
    if (!FAlpha) return;
    for (std::size_t i = 0; i < count; ++i) words[i] |= FAlpha;
}

void PixelLayout::ConvertRow(const std::uint32_t* from, std::uint32_t* to, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) to[i] = Convert(from[i]);
}

}  // namespace platform::x11
