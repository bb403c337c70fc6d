/* A Wayland client of the tests that holds a virtual pointer on the seat until
 * it is killed, so that clients started later see a pointer. libwayland only. */
#include <stdio.h>

#include <wayland-client.h>

#include "client_setup.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

int main(void) {
    struct wanted_global wanted[] = {
        {&wl_seat_interface, 1, NULL}, {&zwlr_virtual_pointer_manager_v1_interface, 1, NULL}, {NULL, 0, NULL}};
    struct wl_display* display = connect_and_bind("pointer_holder", wanted);
    if (!display) return 1;
    struct wl_seat* seat = wanted[0].proxy;
    struct zwlr_virtual_pointer_manager_v1* manager = wanted[1].proxy;
    if (!manager) {
        fprintf(stderr, "pointer_holder: the compositor offers no virtual pointers\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    (void)pointer;
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "pointer_holder: the virtual pointer was refused\n");
        return 1;
    }
    /* Holds it until killed or until the compositor goes away. */
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
