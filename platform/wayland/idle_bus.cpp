// Mutter's idle monitor on the session bus through sd-bus: one idle watch,
// its WatchFired signal, the session manager asked whether idling is
// inhibited when it fires, and an epoll set of the compositor's and the bus's
// descriptors for the loop. Wayland backend only.
#include "idle_bus.h"

#include <sys/epoll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "state.h"

namespace platform::wayland {

namespace {

constexpr const char* kMonitorService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kMonitorInterface = "org.gnome.Mutter.IdleMonitor";
constexpr std::uint32_t kInhibitIdle = 8;  // the session manager's flag for "idle"
constexpr std::uint64_t kCallTimeoutUs = 2000000;

// The session manager (gnome-session) holds idle inhibitions: a video that
// plays, a presentation. Where none runs, nothing inhibits.
bool IdleInhibited(sd_bus* bus) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
    if (sd_bus_call_method(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                           "org.gnome.SessionManager", "IsInhibited", &error, &reply, "u", kInhibitIdle) >= 0)
        sd_bus_message_read(reply, "b", &inhibited);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return inhibited != 0;
}

int WatchFired(sd_bus_message* message, void*, sd_bus_error*) {
    const IdleBusState& watch = Backend().idleBus;
    std::uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0 || id != watch.watchId) return 0;
    if (!IdleInhibited(watch.bus) && watch.idled) watch.idled();
    return 0;
}

String BusError(const char* what, int code, const sd_bus_error& error) {
    return String(what) + ": " + (sd_bus_error_is_set(&error) ? error.message : std::strerror(-code));
}

}  // namespace

bool WatchMutterIdle(std::uint64_t milliseconds, std::function<void()> idled, String& why) {
    IdleBusState& watch = Backend().idleBus;
    sd_bus*& bus = watch.bus;
    int code = sd_bus_open_user(&bus);
    if (code < 0) {
        why = String("no session bus: ") + std::strerror(-code);
        bus = nullptr;
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
    // The signal is matched before the watch exists, so that no firing is missed.
    code = sd_bus_match_signal(bus, nullptr, kMonitorService, kMonitorPath, kMonitorInterface, "WatchFired",
                               WatchFired, nullptr);
    if (code >= 0)
        code = sd_bus_call_method(bus, kMonitorService, kMonitorPath, kMonitorInterface, "AddIdleWatch", &error,
                                  &reply, "t", milliseconds);
    if (code >= 0) code = sd_bus_message_read(reply, "u", &watch.watchId);
    if (code < 0) why = BusError("no idle monitor on the session bus", code, error);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (code < 0) {
        bus = sd_bus_flush_close_unref(bus);
        return false;
    }
    watch.idled = std::move(idled);
    return true;
}

int LoopDescriptor(int waylandFd) {
    IdleBusState& watch = Backend().idleBus;
    if (!watch.bus) return waylandFd;
    int& epollFd = watch.epollFd;
    if (epollFd < 0 || watch.waitedWaylandFd != waylandFd) {
        if (epollFd < 0) epollFd = epoll_create1(EPOLL_CLOEXEC);
        if (epollFd < 0) throw Exception("cannot wait on the session bus: " + SysErrorMessage(errno));
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = waylandFd;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, waylandFd, &event);
        event.data.fd = sd_bus_get_fd(watch.bus);
        epoll_ctl(epollFd, EPOLL_CTL_ADD, event.data.fd, &event);
        watch.waitedWaylandFd = waylandFd;
    }
    return epollFd;
}

void ProcessIdleBus() {
    IdleBusState& watch = Backend().idleBus;
    if (!watch.bus) return;
    int code = 0;
    while ((code = sd_bus_process(watch.bus, nullptr)) > 0) {
    }
    if (code < 0) {
        std::fprintf(stderr, "corvane-wayland: the session bus has gone, no idle time to watch: %s\n",
                     std::strerror(-code));
        watch.bus = sd_bus_close_unref(watch.bus);
        watch.lost = true;
    }
}

bool IdleBusLost() { return Backend().idleBus.lost; }

}  // namespace platform::wayland
