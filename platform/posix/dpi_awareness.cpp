// The display-scaling declaration where the window system has none (X11,
// Wayland, the headless double): nothing is declared. POSIX base only.
#include "platform/DpiAwareness.h"

TDpiDeclaration platform::DeclarePerMonitorDpiAwareness() { return ddNone; }
