// What a toolkit-free host program offers the drivers it binds that keep windows of a toolkit with
// an event loop of its own (the virtual display's Qt window on Linux): such a host waits on its
// channel between calls and runs no event loop, so a driver that made its toolkit's application
// itself registers a function that serves it, and the host calls each one while it is idle.
//
// A host offers it by linking this unit and exporting quorvel_host_serve_while_idle from its
// executable (ENABLE_EXPORTS, -rdynamic), where a driver finds it with dlsym(RTLD_DEFAULT, ...);
// its idle loop calls ServeIdleCallbacks every kServeIntervalMs or so. Registering, serving and
// the driver's calls all happen on the one thread that makes the driver's calls.
#pragma once

// Records `serve` to be called with `context` whenever the host is idle; the same pair twice is
// recorded once, a null `serve` not at all. A driver is never unloaded, so nothing is taken back.
extern "C" void quorvel_host_serve_while_idle(void (*serve)(void*), void* context);

namespace quorvel::idle_service {

// The name a driver looks up.
inline constexpr char kSymbol[] = "quorvel_host_serve_while_idle";
// How often an idle host serves: often enough that a window repaints and follows its window
// manager without visible delay.
inline constexpr int kServeIntervalMs = 20;

// Calls every recorded function once, in the order recorded. One recorded while they are served
// is called from the next time on.
void ServeIdleCallbacks();

}  // namespace quorvel::idle_service
