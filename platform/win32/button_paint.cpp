// Painting of owner-drawn buttons: the themed (or classic) push-button face,
// the glyph left of the caption with the button's spacing, the pair centred,
// all in a memory bitmap first and then onto the screen in one piece. The
// glyphs (check mark, cross) are drawn here pixel by pixel. Win32 backend only.
#include <windows.h>
#include <uxtheme.h>
#include <vsstyle.h>

#include <cmath>

#include "child_windows.h"
#include "platform/Buttons.h"
#include "system_library.h"
#include "wide.h"

namespace {

// The visual-styles functions, from the system's uxtheme.dll loaded on first
// use (not imported: a uxtheme.dll beside the program would be loaded in its
// place); all null where it cannot be loaded, and buttons are drawn classic.
struct ThemeFunctions {
    decltype(&OpenThemeData) Open = nullptr;
    decltype(&DrawThemeBackground) Draw = nullptr;
    decltype(&CloseThemeData) Close = nullptr;
};

template <class F>
void Lookup(HMODULE module, const char* name, F& function) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const ThemeFunctions& Theme() {
    static const ThemeFunctions functions = [] {
        ThemeFunctions found;
        if (const HMODULE uxtheme = platform::win32::LoadSystemLibrary(L"uxtheme.dll")) {
            Lookup(uxtheme, "OpenThemeData", found.Open);
            Lookup(uxtheme, "DrawThemeBackground", found.Draw);
            Lookup(uxtheme, "CloseThemeData", found.Close);
            if (!found.Open || !found.Draw || !found.Close) found = ThemeFunctions{};
        }
        return found;
    }();
    return functions;
}

constexpr int kGlyph = TBitBtn::kGlyphSize;

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double x = ax + t * dx - px, y = ay + t * dy - py;
    return std::sqrt(x * x + y * y);
}

// Whether pixel (x, y) of an 18 x 18 glyph belongs to its stroke.
bool GlyphPixel(TBitBtnGlyph glyph, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    if (glyph == bgCheckMark)
        return SegmentDistance(px, py, 3.5, 9.5, 7.5, 13.5) <= 1.5 || SegmentDistance(px, py, 7.5, 13.5, 14.5, 4.5) <= 1.5;
    if (glyph == bgCross)
        return SegmentDistance(px, py, 4.5, 4.5, 13.5, 13.5) <= 1.4 || SegmentDistance(px, py, 13.5, 4.5, 4.5, 13.5) <= 1.4;
    return false;
}

// The normal image in its colour; the greyed one as an etched shadow.
void DrawGlyph(HDC dc, TBitBtnGlyph glyph, int left, int top, bool greyed) {
    const COLORREF colour = glyph == bgCheckMark ? RGB(0, 128, 0) : RGB(192, 0, 0);
    if (greyed) {
        for (int y = 0; y < kGlyph; ++y)
            for (int x = 0; x < kGlyph; ++x)
                if (GlyphPixel(glyph, x, y)) SetPixelV(dc, left + x + 1, top + y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    for (int y = 0; y < kGlyph; ++y)
        for (int x = 0; x < kGlyph; ++x)
            if (GlyphPixel(glyph, x, y)) SetPixelV(dc, left + x, top + y, greyed ? GetSysColor(COLOR_BTNSHADOW) : colour);
}

// A button looks like the default one while it has the focus, or when it is
// the default button and no other button has the focus.
bool LooksDefault(TButton& button, bool focused) {
    if (focused) return true;
    if (!button.Default()) return false;
    auto* focus = dynamic_cast<TButton*>(platform::win32::ControlOf(GetFocus()));
    return !focus || focus == &button;
}

}  // namespace

namespace platform::win32 {

void PaintButton(TButton& button, const DRAWITEMSTRUCT& item, HFONT font) {
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    if (width <= 0 || height <= 0) return;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    auto* bitBtn = dynamic_cast<TBitBtn*>(&button);
    const bool buffered = !bitBtn || bitBtn->DoubleBuffered();

    HDC dc = item.hDC;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    if (buffered) {
        memory = CreateCompatibleDC(item.hDC);
        bitmap = CreateCompatibleBitmap(item.hDC, width, height);
        if (memory && bitmap) {
            oldBitmap = SelectObject(memory, bitmap);
            dc = memory;
        }
    }
    RECT r{0, 0, width, height};
    if (dc == item.hDC) OffsetRect(&r, item.rcItem.left, item.rcItem.top);

    // The face.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const bool isDefault = LooksDefault(button, focused);
    const ThemeFunctions& themes = Theme();
    HTHEME theme = themes.Open ? themes.Open(item.hwndItem, L"BUTTON") : nullptr;
    if (theme) {
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : isDefault ? PBS_DEFAULTED : PBS_NORMAL;
        themes.Draw(theme, dc, BP_PUSHBUTTON, state, &r, nullptr);
        themes.Close(theme);
    } else {
        RECT face = r;
        if (isDefault) {
            FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }

    // Glyph and caption, centred together; pushed one pixel while pressed.
    const std::wstring caption = Widen(button.Caption());
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE text{0, 0};
    if (!caption.empty()) GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    const TBitBtnGlyph glyph = bitBtn ? bitBtn->Glyph() : bgNone;
    const int glyphWidth = glyph != bgNone ? kGlyph : 0;
    const int gap = glyph != bgNone && !caption.empty() ? bitBtn->Spacing() : 0;
    const int shift = pressed ? 1 : 0;
    const int left = r.left + (width - (glyphWidth + gap + text.cx)) / 2 + shift;
    if (glyph != bgNone) DrawGlyph(dc, glyph, left, r.top + (height - kGlyph) / 2 + shift, disabled);
    if (!caption.empty()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        TextOutW(dc, left + glyphWidth + gap, r.top + (height - text.cy) / 2 + shift, caption.c_str(),
                 static_cast<int>(caption.size()));
    }
    if (oldFont) SelectObject(dc, oldFont);
    if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT f = r;
        InflateRect(&f, -4, -4);
        DrawFocusRect(dc, &f);
    }

    if (dc == memory) {
        BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldBitmap);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
}

}  // namespace platform::win32
