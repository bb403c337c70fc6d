// What the X11 message loop asks of the forms' windows: hand them an event,
// and paint the ones whose images were invalidated. X11 backend only.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

void DispatchEvent(XEvent& event);
void PaintInvalidatedForms();
// Whether a shown form waits to be painted.
bool FormsInvalidated();

}  // namespace platform::x11
