/* A Wayland client of the tests that shows a small grey window and asks the
 * compositor not to idle while it is shown (zwp_idle_inhibit_manager_v1), as
 * a video player does, until it is killed. Prints "inhibiting" once its
 * window is up. libwayland only. */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include "client_setup.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

enum { WIDTH = 64, HEIGHT = 64 };

/* Set by on_configure and polled by main. Listeners run inside wl_display_dispatch on the same
   thread, so a plain int is enough. */
static int configured;

/* A compositor may take a client that leaves pings unanswered for a hung one, so the pong goes out
   with the same serial. */
static void on_ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {on_ping};

/* The acknowledgement must precede the commit that brings the first buffer. Later configures are
   acknowledged too but change nothing else: the window keeps its 64 x 64 pixels. */
static void on_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
    (void)data;
    xdg_surface_ack_configure(surface, serial);
    configured = 1;
}

static const struct xdg_surface_listener surface_listener = {on_configure};

/* Returns NULL when the memory cannot be had. A row is 64 * 4 = 256 bytes and the whole buffer 256
   * 64 = 16384. A new memfd is empty, so ftruncate has to come before the pixels are touched;
   writing to a mapping beyond the end of its file raises SIGBUS. */
static struct wl_buffer* grey_buffer(struct wl_shm* shm) {
    const int stride = WIDTH * 4, size = stride * HEIGHT;
    int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return NULL;
    void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return NULL;
    /* With every byte 0x80, red, green and blue are equal, which gives the grey; XRGB8888 ignores
       the fourth byte. */
    memset(pixels, 0x80, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, WIDTH, HEIGHT, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive on the compositor's side, and libwayland duplicated
       the descriptor when the request was made, so both can go now. */
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int main(void) {
    /* wl_compositor is wanted at version 4 because its surfaces take that version over, and
       wl_surface_damage_buffer exists only from 4 on. The proxies below are read by position, so
       the order here matters. */
    struct wanted_global wanted[] = {{&wl_compositor_interface, 4, NULL},
                                     {&wl_shm_interface, 1, NULL},
                                     {&xdg_wm_base_interface, 1, NULL},
                                     {&zwp_idle_inhibit_manager_v1_interface, 1, NULL},
                                     {NULL, 0, NULL}};
    struct wl_display* display = connect_and_bind("idle_inhibitor", wanted);
    if (!display) return 1;
    struct wl_compositor* compositor = wanted[0].proxy;
    struct wl_shm* shm = wanted[1].proxy;
    struct xdg_wm_base* wm_base = wanted[2].proxy;
    struct zwp_idle_inhibit_manager_v1* inhibit_manager = wanted[3].proxy;
    if (!compositor || !shm || !wm_base) {
        fprintf(stderr, "idle_inhibitor: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    if (!inhibit_manager) {
        fprintf(stderr, "idle_inhibitor: the compositor offers no zwp_idle_inhibit_manager_v1\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_set_title(toplevel, "idle inhibitor");
    /* The inhibitor belongs to this surface and counts only while the surface is visible. Its
       proxy is not kept: it lives until the connection closes. */
    zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
    /* The first commit carries no buffer. xdg-shell demands this: it asks for the first configure,
       and attaching a buffer before that one is acknowledged is a protocol error. */
    wl_surface_commit(surface);
    /* One dispatch may deliver other events only, hence the loop. */
    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    struct wl_buffer* buffer = grey_buffer(shm);
    if (!buffer) {
        fprintf(stderr, "idle_inhibitor: no shared memory for a buffer\n");
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, WIDTH, HEIGHT);
    wl_surface_commit(surface);
    /* Once the roundtrip returns, the compositor has handled the commit with the buffer, so
       whoever waits for the line below does not read it too early. */
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("inhibiting\n");
    /* Standard output to a pipe is buffered in blocks; without the flush the line would stay in
       this process. */
    fflush(stdout);
    /* Dispatching also keeps the pings answered. It ends only when the connection fails. */
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
