/* Connecting a small Wayland client of the tests and binding its globals.
 * libwayland only; depends on nothing of the program under test. */
#include "client_setup.h"

#include <stdio.h>
#include <string.h>

/* Each offer fills at most one entry: the first of its interface that is still empty and not
   asking for more than the offered version. Two entries of the same interface therefore take two
   different globals, in the order they are announced. */
static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
    for (struct wanted_global* w = data; w->interface; ++w) {
        if (strcmp(interface, w->interface->name) == 0 && !w->proxy && version >= w->version) {
            /* Bound at the wanted version even when more is offered (4 wanted, 5 offered: 4), so
               no event arrives that the client's listener has no handler for. */
            w->proxy = wl_registry_bind(registry, name, w->interface, w->version);
            return;
        }
    }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

struct wl_display* connect_and_bind(const char* program, struct wanted_global* wanted) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "%s: cannot connect to the Wayland display\n", program);
        return NULL;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    /* The listener has to be in place before the roundtrip, which is what runs on_global for the
       globals that exist now. One that is lacking is no error here: its proxy stays NULL and the
       caller tests it. */
    wl_registry_add_listener(registry, &registry_listener, wanted);
    wl_display_roundtrip(display);
    return display;
}
