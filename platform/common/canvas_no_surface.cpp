// Canvases of a backend that gives them no drawing surface (headless, X11):
// text drawing leaves the pixels as they are. Portable: no operating-system header.
#include "platform/Canvas.h"

TCanvas::~TCanvas() = default;

TCanvasHandle TCanvas::Handle() { return nullptr; }

void TCanvas::TextOut(int, int, const String&) {}

void TCanvas::ReleaseSurface() {}
