/* A Wayland client of the tests that sends input through KWin's fake input
 * (org_kde_kwin_fake_input), one command a line on standard input:
 * "key CODE" (evdev code, pressed and released), "button CODE" (pressed and
 * released), "motion DX DY". It answers each with "ok" once the compositor
 * has taken it, and holds its devices on the seat until standard input ends.
 * libwayland only. */
#include <stdio.h>

#include <wayland-client.h>

#include "client_setup.h"
#include "fake-input-client-protocol.h"

int main(void) {
    struct wanted_global wanted[] = {{&org_kde_kwin_fake_input_interface, 4, NULL}, {NULL, 0, NULL}};
    struct wl_display* display = connect_and_bind("fake_input", wanted);
    if (!display) return 1;
    struct org_kde_kwin_fake_input* fake = wanted[0].proxy;
    if (!fake) {
        fprintf(stderr, "fake_input: the compositor offers no org_kde_kwin_fake_input of version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake, "corvane tests", "input for the end-to-end tests");
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ready\n");
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        unsigned code = 0;
        double dx = 0, dy = 0;
        if (sscanf(line, "key %u", &code) == 1) {
            org_kde_kwin_fake_input_keyboard_key(fake, code, 1);
            org_kde_kwin_fake_input_keyboard_key(fake, code, 0);
        } else if (sscanf(line, "button %u", &code) == 1) {
            org_kde_kwin_fake_input_button(fake, code, 1);
            org_kde_kwin_fake_input_button(fake, code, 0);
        } else if (sscanf(line, "motion %lf %lf", &dx, &dy) == 2) {
            org_kde_kwin_fake_input_pointer_motion(fake, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
        } else {
            printf("bad command\n");
            fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) return 1;
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}
