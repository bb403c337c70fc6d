// The idle time the compositor tells: ext_idle_notifier_v1 where offered,
// else org_kde_kwin_idle, else Mutter's idle monitor on the session bus
// (idle_bus.cpp). Each honours what keeps the desktop from idling; none is
// ever asked to keep it awake. A firing is handed to the program after the
// compositor's events are dispatched. Wayland backend only.
#include <cstring>
#include <utility>

#include "hub.h"
#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "idle_bus.h"
#include "state.h"
#include "platform/IdleWatch.h"

namespace platform::wayland {

namespace {

void Idled() { Backend().idle.idledPending = true; }

void RegistryGlobal(void*, wl_registry* registry, uint32_t id, const char* interface, uint32_t) {
    IdleWatchState& idle = Backend().idle;
    if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && !idle.notifier)
        idle.notifier =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, id, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !idle.kdeIdle)
        idle.kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, id, &org_kde_kwin_idle_interface, 1));
}
void RegistryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

void NotificationIdled(void*, ext_idle_notification_v1*) { Idled(); }
void NotificationResumed(void*, ext_idle_notification_v1*) {}
const ext_idle_notification_v1_listener kNotificationListener = {NotificationIdled, NotificationResumed};

void KdeIdle(void*, org_kde_kwin_idle_timeout*) { Idled(); }
void KdeResumed(void*, org_kde_kwin_idle_timeout*) {}
const org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {KdeIdle, KdeResumed};

// The idle globals, learnt once on a registry of our own.
void FindIdleGlobals() {
    wl_registry* registry = wl_display_get_registry(Wl().display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    const int answered = wl_display_roundtrip(Wl().display);
    wl_registry_destroy(registry);
    if (answered < 0) throw Exception("the Wayland display closed the connection");
}

}  // namespace

void DeliverIdle() {
    IdleWatchState& idle = Backend().idle;
    if (!idle.idledPending) return;
    idle.idledPending = false;
    // The handler may show or take down surfaces: a copy outlives any change to it.
    const auto handler = idle.idled;
    if (handler) handler();
}

}  // namespace platform::wayland

namespace platform {

String WatchIdle(unsigned seconds, std::function<void()> idled) {
    using namespace platform::wayland;
    FindIdleGlobals();
    const std::uint32_t milliseconds = seconds * 1000u;
    IdleWatchState& idle = Backend().idle;
    idle.idled = std::move(idled);
    if ((idle.notifier || idle.kdeIdle) && !Wl().seat)
        throw Exception("the compositor offers an idle protocol but no seat to watch");
    if (idle.notifier) {
        auto* notification = ext_idle_notifier_v1_get_idle_notification(idle.notifier, milliseconds, Wl().seat);
        ext_idle_notification_v1_add_listener(notification, &kNotificationListener, nullptr);
        return ext_idle_notifier_v1_interface.name;
    }
    if (idle.kdeIdle) {
        auto* timeout = org_kde_kwin_idle_get_idle_timeout(idle.kdeIdle, Wl().seat, milliseconds);
        org_kde_kwin_idle_timeout_add_listener(timeout, &kKdeTimeoutListener, nullptr);
        return org_kde_kwin_idle_interface.name;
    }
    String why;
    if (WatchMutterIdle(milliseconds, [] { Idled(); }, why)) return "org.gnome.Mutter.IdleMonitor";
    throw Exception("the compositor tells no idle time (no ext_idle_notifier_v1, no org_kde_kwin_idle; " + why + ")");
}

}  // namespace platform
