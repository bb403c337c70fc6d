// One display monitor: a rectangle in desktop coordinates (the primary one at
// 0, 0). Portable header: no operating-system header, no global names, so a
// backend may include it beside its window system's own headers.
#pragma once

struct TMonitor {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Primary = false;

    bool operator==(const TMonitor& o) const {
        return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height && Primary == o.Primary;
    }
};
