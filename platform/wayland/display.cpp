// The compositor connection: the registry's globals, the outputs with their
// scale and connector name, and why the program ends (the signal pipe is
// the POSIX base's).
// Wayland backend only.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../posix/socket_loop.h"
#include "hub.h"
#include "idle_bus.h"
#include "state.h"

namespace platform::wayland {

namespace {

// An output is announced once, when its description is complete (and its
// name known, where the compositor tells names through xdg-output).
void MaybeAnnounce(OutputRecord* o) {
    if (o->announced || !o->described) return;
    // xdg-output tells names from its version 2 on; before, there is none to wait for.
    if (o->name.empty() && o->xdgOutput && zxdg_output_v1_get_version(o->xdgOutput) >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION)
        return;
    o->announced = true;
    const auto& added = Backend().outputs.added;
    if (added) added(OutputInfo{o->id, o->name});
}

void OutputGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t transform) {
    static_cast<OutputRecord*>(data)->transform = transform;
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* o = static_cast<OutputRecord*>(data);
    o->modeWidth = width;
    o->modeHeight = height;
}

void OutputDone(void* data, wl_output*) {
    auto* o = static_cast<OutputRecord*>(data);
    o->described = true;
    if (o->announced) OutputChanged(o);
    MaybeAnnounce(o);
}

void OutputScale(void* data, wl_output*, int32_t factor) { static_cast<OutputRecord*>(data)->scale = std::max(1, factor); }

void OutputName(void* data, wl_output*, const char* name) { static_cast<OutputRecord*>(data)->name = name; }

void OutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                            OutputScale,    OutputName,  OutputDescription};

void XdgLogicalPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void XdgLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void XdgDone(void* data, zxdg_output_v1*) { MaybeAnnounce(static_cast<OutputRecord*>(data)); }
void XdgName(void* data, zxdg_output_v1*, const char* name) {
    auto* o = static_cast<OutputRecord*>(data);
    if (o->name.empty()) o->name = name;
    MaybeAnnounce(o);
}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {XdgLogicalPosition, XdgLogicalSize, XdgDone, XdgName,
                                                    XdgDescription};

void WatchXdgOutput(OutputRecord* o) {
    const Globals& globals = Wl();
    if (!globals.outputManager || o->xdgOutput) return;
    o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(globals.outputManager, o->output);
    zxdg_output_v1_add_listener(o->xdgOutput, &kXdgOutputListener, o);
}

void WmPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {WmPing};

template <class T>
T* Bind(wl_registry* registry, uint32_t id, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, id, interface, std::min(offered, wanted)));
}

void RegistryGlobal(void*, wl_registry* registry, uint32_t id, const char* interface, uint32_t version) {
    Globals& globals = Wl();
    auto& outputs = Backend().outputs.records;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        globals.compositor = Bind<wl_compositor>(registry, id, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        globals.shm = Bind<wl_shm>(registry, id, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        globals.wmBase = Bind<xdg_wm_base>(registry, id, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(globals.wmBase, &kWmBaseListener, nullptr);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        globals.layerShell = Bind<zwlr_layer_shell_v1>(registry, id, &zwlr_layer_shell_v1_interface, version, 3);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        globals.outputManager = Bind<zxdg_output_manager_v1>(registry, id, &zxdg_output_manager_v1_interface, version, 3);
        for (auto& o : outputs) WatchXdgOutput(o.get());
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        globals.viewporter = Bind<wp_viewporter>(registry, id, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        globals.fractionalScale = Bind<wp_fractional_scale_manager_v1>(
            registry, id, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        if (!globals.seat) {
            globals.seat = Bind<wl_seat>(registry, id, &wl_seat_interface, version, 5);
            BindSeat(globals.seat);
        }
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<OutputRecord>();
        o->id = id;
        o->output = Bind<wl_output>(registry, id, &wl_output_interface, version, 4);
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        WatchXdgOutput(o.get());
        // Before version 2 an output sends no done: what it says is all there is.
        if (version < 2) o->described = true;
        OutputRecord* added = o.get();
        outputs.push_back(std::move(o));
        MaybeAnnounce(added);
    }
}

void RegistryGlobalRemove(void*, wl_registry*, uint32_t id) {
    auto& outputs = Backend().outputs.records;
    auto it = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o->id == id; });
    if (it == outputs.end()) return;
    // Whoever shows something on it lets go first; then the output goes.
    const bool announced = (*it)->announced;
    std::unique_ptr<OutputRecord> gone = std::move(*it);
    outputs.erase(it);
    const auto& removed = Backend().outputs.removed;
    if (announced && removed) removed(id);
    // No surface keeps the address of an object that is about to go (a new
    // output's may be the same).
    OutputGone(gone->output);
    if (gone->xdgOutput) zxdg_output_v1_destroy(gone->xdgOutput);
    if (wl_output_get_version(gone->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(gone->output);
    else wl_output_destroy(gone->output);
}

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

void IgnoreLibraryLog(const char*, va_list) {}

// The connection, the globals and the outputs there now; Exception when one is missing.
void Connect() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) throw Exception("WAYLAND_DISPLAY is not set: no Wayland compositor to draw on");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (name[0] != '/' && (!runtime || !*runtime))
        throw Exception("XDG_RUNTIME_DIR is not set: cannot find the Wayland display \"" + String(name) + "\"");
    // libwayland's own messages would be lines of their own; what matters is
    // said in the program's one line (a protocol error included).
    wl_log_set_handler_client(IgnoreLibraryLog);
    Globals& globals = Wl();
    globals.display = wl_display_connect(nullptr);
    if (!globals.display)
        throw Exception("cannot connect to the Wayland display \"" + String(name) + "\": " + SysErrorMessage(errno));
    globals.registry = wl_display_get_registry(globals.display);
    wl_registry_add_listener(globals.registry, &kRegistryListener, nullptr);
    // The globals, then what the outputs and the seat say of themselves.
    for (int round = 0; round < 2; ++round) {
        if (wl_display_roundtrip(globals.display) < 0)
            throw Exception("the Wayland display \"" + String(name) + "\" closed the connection");
    }
    if (!globals.compositor || !globals.shm)
        throw Exception("the Wayland display \"" + String(name) + "\" offers no shared-memory buffers");
}

}  // namespace

OutputRecord* FindOutput(std::uint32_t id) {
    for (auto& o : Backend().outputs.records)
        if (o->id == id) return o.get();
    return nullptr;
}

OutputRecord* FindOutput(const wl_output* output) {
    for (auto& o : Backend().outputs.records)
        if (o->output == output) return o.get();
    return nullptr;
}

OutputRecord* FirstOutput() {
    for (auto& o : Backend().outputs.records)
        if (o->described && o->modeWidth > 0) return o.get();
    return nullptr;
}

bool OutputLogicalSize(const OutputRecord* o, int& width, int& height) {
    if (!o || o->modeWidth <= 0 || o->modeHeight <= 0) return false;
    // Odd transforms turn the output by 90 or 270 degrees.
    const bool turned = o->transform % 2 != 0;
    width = (turned ? o->modeHeight : o->modeWidth) / o->scale;
    height = (turned ? o->modeWidth : o->modeHeight) / o->scale;
    return true;
}

void OpenDisplay() {
    if (Wl().display) return;
    // Until the loop runs (timer.cpp), a signal ends the program at once:
    // a compositor that does not answer cannot hold it.
    platform::posix::CatchEndingSignals(true);
    // A compositor that goes away must not kill us on the next write.
    signal(SIGPIPE, SIG_IGN);
    try {
        Connect();
    } catch (...) {
        // A signal that comes while the failure is reported ends it with the failure's code.
        platform::posix::ConnectionFailed();
        throw;
    }
}

std::vector<OutputInfo> Outputs() {
    std::vector<OutputInfo> list;
    for (auto& o : Backend().outputs.records)
        if (o->announced) list.push_back(OutputInfo{o->id, o->name});
    return list;
}

void OnOutputChanges(std::function<void(const OutputInfo&)> added, std::function<void(std::uint32_t id)> removed) {
    OutputState& outputs = Backend().outputs;
    outputs.added = std::move(added);
    outputs.removed = std::move(removed);
}

void ConnectionFailed() {
    ConnectionState& connection = Backend().connection;
    if (connection.ended) return;
    connection.ended = true;
    wl_display* display = connection.globals.display;
    const int code = wl_display_get_error(display);
    if (code == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t error = wl_display_get_protocol_error(display, &interface, &id);
        std::fprintf(stderr, "corvane-wayland: Wayland protocol error %u on %s@%u\n", error,
                     interface ? interface->name : "?", id);
        connection.protocolError = true;
    }
    // Anything else: the compositor has gone, and with it every output.
}

bool MustEnd() { return Backend().connection.ended || IdleBusLost() || platform::posix::Signalled(); }
int ExitCode() { return Backend().connection.protocolError || IdleBusLost() ? 1 : 0; }

}  // namespace platform::wayland
