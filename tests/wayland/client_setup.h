/* The start every small Wayland client of the tests makes: connecting to the
 * compositor and binding the globals it needs. libwayland only. */
#pragma once

#include <stdint.h>

#include <wayland-client.h>

/* One global a client wants: the first one offered of `interface`, at
 * `version` or later, is bound at `version` and left in `proxy` (NULL while
 * none has been). */
struct wanted_global {
    const struct wl_interface* interface;
    uint32_t version;
    void* proxy;
};

/* Connects to the compositor that WAYLAND_DISPLAY names and binds what
 * `wanted` (ended by an entry whose interface is NULL) asks for, after one
 * roundtrip; globals offered later are bound the same way while the client
 * dispatches, so `wanted` must live as long as the connection. NULL, with a
 * line on standard error that starts with `program`, when there is no
 * compositor to connect to. */
struct wl_display* connect_and_bind(const char* program, struct wanted_global* wanted);
