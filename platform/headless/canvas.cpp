// Canvases without a window system: there is no drawing surface, so text
// drawing leaves the pixels as they are. Headless backend only.
#include "platform/Canvas.h"

TCanvas::~TCanvas() = default;

TCanvasHandle TCanvas::Handle() { return nullptr; }

void TCanvas::TextOut(int, int, const String&) {}

void TCanvas::ReleaseSurface() {}
