// A window's decorations through libdecor: it asks the compositor for them
// and, where the compositor answers that the client draws them, its plugin
// draws a frame around the content surface. Wayland backend only.
#include "window_frame.h"

#include <libdecor.h>

#include <cstdio>
#include <utility>

#include "hub.h"
#include "state.h"

namespace platform::wayland {

struct ClientFrame {
    libdecor_frame* frame = nullptr;
    ClientFrameEvents events;
};

namespace {

void LibdecorError(libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "corvane-wayland: window decorations: %s\n", message);
}
// The interfaces' reserved members stay null.
libdecor_interface kLibdecorInterface = [] {
    libdecor_interface i{};
    i.error = LibdecorError;
    return i;
}();

void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* f = static_cast<ClientFrame*>(data);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) width = height = 0;
    f->events.configure(width, height);
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
}
void FrameClose(libdecor_frame*, void* data) { static_cast<ClientFrame*>(data)->events.close(); }
// The frame's own surfaces changed: ours has nothing new to show.
void FrameCommit(libdecor_frame*, void*) {}
void FrameDismissPopup(libdecor_frame*, const char*, void*) {}
libdecor_frame_interface kFrameInterface = [] {
    libdecor_frame_interface i{};
    i.configure = FrameConfigure;
    i.close = FrameClose;
    i.commit = FrameCommit;
    i.dismiss_popup = FrameDismissPopup;
    return i;
}();

}  // namespace

ClientFrame* DecorateWindow(wl_surface* surface, const String& title, ClientFrameEvents events) {
    libdecor*& context = Backend().decorations;
    if (!context) {
        context = libdecor_new(Wl().display, &kLibdecorInterface);
        if (!context) throw Exception("cannot start libdecor for the window's decorations");
    }
    auto* f = new ClientFrame{nullptr, std::move(events)};
    f->frame = libdecor_decorate(context, surface, &kFrameInterface, f);
    if (!f->frame) {
        delete f;
        throw Exception("libdecor cannot decorate the window");
    }
    libdecor_frame_set_title(f->frame, title.c_str());
    libdecor_frame_set_app_id(f->frame, "corvane");
    libdecor_frame_map(f->frame);
    return f;
}

void SetClientFrameTitle(ClientFrame* frame, const String& title) { libdecor_frame_set_title(frame->frame, title.c_str()); }

void DestroyClientFrame(ClientFrame* frame) {
    libdecor_frame_unref(frame->frame);
    delete frame;
}

}  // namespace platform::wayland
