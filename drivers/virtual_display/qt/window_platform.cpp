#include "window_platform.h"

#include <dlfcn.h>

#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace quorvel::virtual_display {

namespace {

// A display client library, opened as Qt's own platform plugin would open it. It stays loaded
// either way: the plugin uses it next.
template <typename Function>
Function Entry(const char* library, const char* name) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
}

// Connects as the xcb platform does (DISPLAY, authority and all); the connection, if the server
// answered.
ServerConnection XServerAnswers() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return {};
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = Entry<Connect>("libxcb.so.1", "xcb_connect");
  const auto has_error = Entry<HasError>("libxcb.so.1", "xcb_connection_has_error");
  const auto disconnect = Entry<Disconnect>("libxcb.so.1", "xcb_disconnect");
  if (!connect || !has_error || !disconnect) return {};
  void* connection = connect(nullptr, nullptr);  // never null: an error is a connection too
  if (!connection) return {};
  ServerConnection held(connection, disconnect);
  if (has_error(connection) != 0) return {};
  return held;
}

// Connects as the Wayland platform does (WAYLAND_DISPLAY, or its default); the connection, if
// the compositor answered.
ServerConnection CompositorAnswers() {
  using Connect = void* (*)(const char*);
  using Disconnect = void (*)(void*);
  const auto connect = Entry<Connect>("libwayland-client.so.0", "wl_display_connect");
  const auto disconnect = Entry<Disconnect>("libwayland-client.so.0", "wl_display_disconnect");
  if (!connect || !disconnect) return {};
  void* display = connect(nullptr);
  if (!display) return {};
  return {display, disconnect};
}

}  // namespace

WindowPlatformChoice WindowPlatform() {
  std::vector<std::string> names;
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen && *chosen) {
    std::istringstream list(chosen);
    for (std::string name; std::getline(list, name, ';');) {
      if (!name.empty()) names.push_back(name);
    }
  } else {
    names = {"xcb", "wayland"};
  }
  for (const std::string& name : names) {
    const std::string plugin = name.substr(0, name.find(':'));  // "name:options"
    ServerConnection connection;
    if (plugin == "xcb") {
      connection = XServerAnswers();
      if (!connection.Open()) continue;
    } else if (plugin.starts_with("wayland")) {
      connection = CompositorAnswers();
      if (!connection.Open()) continue;
    }
    return {name, std::move(connection)};
  }
  return {};
}

}  // namespace quorvel::virtual_display
