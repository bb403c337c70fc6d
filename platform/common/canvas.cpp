// The portable half of fonts and canvases: font properties and the change
// count that tells the backend when to make its font anew. No operating-system header.
#include "platform/Canvas.h"

void TFont::SetName(const String& name) {
    if (name == FName) return;
    FName = name;
    ++FVersion;
}

void TFont::SetSize(int points) {
    if (FInPoints && points == FSize) return;
    FSize = points;
    FInPoints = true;
    ++FVersion;
}

void TFont::SetHeight(int pixels) {
    if (!FInPoints && pixels == FHeight) return;
    FHeight = pixels;
    FInPoints = false;
    ++FVersion;
}

void TFont::SetStyle(TFontStyles style) {
    if (style == FStyle) return;
    FStyle = style;
    ++FVersion;
}
