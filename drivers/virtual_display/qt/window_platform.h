// What the Qt view needs of the platform beneath Qt: which of Qt's platforms an application the
// driver makes itself can start on here (Qt ends the process when its platform cannot start, no X
// server behind DISPLAY, no Wayland compositor, and that process is the host's: the driver asks
// the display server first); where another process's window is; and the idle service of a host
// without an event loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/placement.h"

namespace quorvel::virtual_display {

// The connection that asked the display server, kept open until Qt holds its own: an X server
// started by xvfb-run resets when its last client leaves and refuses whoever connects meanwhile,
// so hanging up first would leave Qt a race to lose.
class ServerConnection {
 public:
  using Disconnect = void (*)(void*);
  ServerConnection() = default;
  ServerConnection(void* connection, Disconnect disconnect)
      : connection_(connection), disconnect_(disconnect) {}
  ~ServerConnection() { Close(); }
  ServerConnection(ServerConnection&& other) noexcept
      : connection_(other.connection_), disconnect_(other.disconnect_) {
    other.connection_ = nullptr;
  }
  ServerConnection& operator=(ServerConnection&& other) noexcept {
    if (this != &other) {
      Close();
      connection_ = other.connection_;
      disconnect_ = other.disconnect_;
      other.connection_ = nullptr;
    }
    return *this;
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;
  bool Open() const { return connection_ != nullptr; }
  void Close() {
    if (connection_ && disconnect_) disconnect_(connection_);
    connection_ = nullptr;
  }

 private:
  void* connection_ = nullptr;
  Disconnect disconnect_ = nullptr;
};

struct WindowPlatformChoice {
  std::string name;             // empty when no platform can start
  ServerConnection connection;  // to its display server, if it has one; close once Qt connected
};

// The first platform of QT_QPA_PLATFORM (";"-separated, as Qt reads it), or else of "xcb" and
// "wayland", whose display server answers; a platform without a server (offscreen, minimal,
// framebuffers) counts as answering.
WindowPlatformChoice WindowPlatform();

// Another process's window, in Qt's coordinates: its frame as the window manager draws it, and
// its client area.
struct ForeignWindow {
  ScreenRect frame;
  ScreenRect client;
};

// The window `id` names (an X11 window id on the xcb platform), if it is shown: none when it is
// not mapped (minimised, withdrawn), gone, or the platform has no such windows.
std::optional<ForeignWindow> FindForeignWindow(std::uint64_t id);

// Offers `serve` to the host's idle service (quorvel_host_serve_while_idle, exported by a host
// that runs no event loop) so that `serve(context)` runs while the host waits between calls; false
// when the host offers none.
bool OfferToIdleService(void (*serve)(void*), void* context);

}  // namespace quorvel::virtual_display
