// The seat: the keyboard (its keymap read with xkbcommon, keys turned into
// the portable layer's virtual keys for a window, any press ending a saver)
// and the pointer (hidden over a saver; buttons and motion reported to it).
// Wayland backend only.
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <functional>
#include <vector>

#include "hub.h"
#include "state.h"

namespace platform::wayland {

namespace {

// Virtual keys as the portable layer knows them: letters as capitals,
// digits as themselves, Escape 0x1B; other keys by their keysym's low 16 bits.
std::uint16_t VirtualKey(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return static_cast<std::uint16_t>(sym - XKB_KEY_a + 'A');
    if ((sym >= XKB_KEY_A && sym <= XKB_KEY_Z) || (sym >= XKB_KEY_0 && sym <= XKB_KEY_9))
        return static_cast<std::uint16_t>(sym);
    if (sym == XKB_KEY_Escape) return 0x1B;
    return static_cast<std::uint16_t>(sym & 0xFFFF);
}

TShiftState Shift() {
    xkb_state* keyState = Backend().seat.keyState;
    TShiftState shift = 0;
    if (!keyState) return shift;
    if (xkb_state_mod_name_is_active(keyState, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) shift |= ssShift;
    if (xkb_state_mod_name_is_active(keyState, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) shift |= ssCtrl;
    if (xkb_state_mod_name_is_active(keyState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) shift |= ssAlt;
    return shift;
}

void DropKeymap(SeatState& seat) {
    if (seat.keyState) xkb_state_unref(seat.keyState);
    if (seat.keymap) xkb_keymap_unref(seat.keymap);
    seat.keyState = nullptr;
    seat.keymap = nullptr;
}

void KeyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    SeatState& seat = Backend().seat;
    DropKeymap(seat);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!seat.xkbContext) seat.xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
            // The text ends with a zero byte within `size`; the length keeps the parser inside the map.
            if (seat.xkbContext)
                seat.keymap = xkb_keymap_new_from_buffer(seat.xkbContext, static_cast<const char*>(text), size - 1,
                                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            ::munmap(text, size);
        }
        if (seat.keymap) seat.keyState = xkb_state_new(seat.keymap);
    }
    ::close(fd);
}

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) { Backend().seat.keyFocus = surface; }
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface* surface) {
    SeatState& seat = Backend().seat;
    if (surface && SurfaceTakesInput(surface)) seat.saverFocusLeft = surface;
    if (seat.keyFocus == surface) seat.keyFocus = nullptr;
}

void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    const SeatState& seat = Backend().seat;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !seat.keyFocus) return;
    if (SurfaceTakesInput(seat.keyFocus)) {
        SaverInput(InputKind::Key);
        return;
    }
    // Evdev codes are 8 below X keycodes.
    const xkb_keysym_t sym = seat.keyState ? xkb_state_key_get_one_sym(seat.keyState, key + 8) : XKB_KEY_NoSymbol;
    if (sym != XKB_KEY_NoSymbol) KeyDown(seat.keyFocus, VirtualKey(sym), Shift());
}

void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    xkb_state* keyState = Backend().seat.keyState;
    if (keyState) xkb_state_update_mask(keyState, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

void PointerEnter(void*, wl_pointer* p, uint32_t serial, wl_surface* surface, wl_fixed_t, wl_fixed_t) {
    Backend().seat.pointerFocus = surface;
    // No cursor over a saver: a null cursor surface hides it.
    if (SurfaceTakesInput(surface)) wl_pointer_set_cursor(p, serial, nullptr, 0, 0);
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface* surface) {
    SeatState& seat = Backend().seat;
    if (seat.pointerFocus == surface) seat.pointerFocus = nullptr;
}
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {
    const wl_surface* focus = Backend().seat.pointerFocus;
    if (focus && SurfaceTakesInput(focus)) SaverInput(InputKind::Motion);
}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    const wl_surface* focus = Backend().seat.pointerFocus;
    if (state == WL_POINTER_BUTTON_STATE_PRESSED && focus && SurfaceTakesInput(focus))
        SaverInput(InputKind::Button);
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {PointerEnter, PointerLeave,      PointerMotion,
                                              PointerButton, PointerAxis,      PointerFrame,
                                              PointerAxisSource, PointerAxisStop, PointerAxisDiscrete,
                                              PointerAxisValue120};

// The keyboard and the pointer live while the seat has them: each is taken
// when the seat gains it and released, with its focus, when the seat loses it.
void SeatCapabilities(void*, wl_seat* wlSeat, uint32_t caps) {
    SeatState& seat = Backend().seat;
    const bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (hasKeyboard && !seat.keyboard) {
        seat.keyboard = wl_seat_get_keyboard(wlSeat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, nullptr);
    } else if (!hasKeyboard && seat.keyboard) {
        wl_keyboard_release(seat.keyboard);
        seat.keyboard = nullptr;
        seat.keyFocus = nullptr;
    }
    if (hasPointer && !seat.pointer) {
        seat.pointer = wl_seat_get_pointer(wlSeat);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, nullptr);
    } else if (!hasPointer && seat.pointer) {
        wl_pointer_release(seat.pointer);
        seat.pointer = nullptr;
        seat.pointerFocus = nullptr;
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

}  // namespace

void BindSeat(wl_seat* seat) { wl_seat_add_listener(seat, &kSeatListener, nullptr); }

void SaverInput(InputKind kind) { Backend().seat.queuedInput.push_back(kind); }

void DeliverSaverInput() {
    SeatState& seat = Backend().seat;
    if (seat.saverFocusLeft && !(seat.keyFocus && SurfaceTakesInput(seat.keyFocus)))
        seat.queuedInput.push_back(InputKind::FocusLost);
    seat.saverFocusLeft = nullptr;
    std::vector<InputKind> kinds;
    kinds.swap(seat.queuedInput);
    for (InputKind kind : kinds) {
        // The handler may end the saver and replace itself: a copy runs.
        const auto handler = seat.saverInput;
        if (handler) handler(kind);
    }
}

void OnSaverInput(std::function<void(InputKind)> handler) { Backend().seat.saverInput = std::move(handler); }

void ForgetKeyboardLeave(const wl_surface* surface) {
    SeatState& seat = Backend().seat;
    if (seat.saverFocusLeft == surface) seat.saverFocusLeft = nullptr;
}

// A surface that goes away is nobody's focus any more.
void ForgetSurfaceFocus(const wl_surface* surface) {
    SeatState& seat = Backend().seat;
    if (seat.keyFocus == surface) seat.keyFocus = nullptr;
    if (seat.pointerFocus == surface) seat.pointerFocus = nullptr;
}

}  // namespace platform::wayland
