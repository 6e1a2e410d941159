#include "window_platform.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "idle_service.h"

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

// The calls of libxcb that find another process's window, from the library Qt's xcb plugin has
// loaded already (the driver itself needs no X library to load).
struct XcbCalls {
  decltype(&xcb_get_window_attributes) get_attributes;
  decltype(&xcb_get_window_attributes_reply) get_attributes_reply;
  decltype(&xcb_get_geometry) get_geometry;
  decltype(&xcb_get_geometry_reply) get_geometry_reply;
  decltype(&xcb_query_tree) query_tree;
  decltype(&xcb_query_tree_reply) query_tree_reply;
  decltype(&xcb_translate_coordinates) translate;
  decltype(&xcb_translate_coordinates_reply) translate_reply;
  bool Loaded() const {
    return get_attributes && get_attributes_reply && get_geometry && get_geometry_reply &&
           query_tree && query_tree_reply && translate && translate_reply;
  }
};

const XcbCalls& Xcb() {
  static const XcbCalls calls = [] {
    constexpr const char* kLibrary = "libxcb.so.1";
    return XcbCalls{
        Entry<decltype(&xcb_get_window_attributes)>(kLibrary, "xcb_get_window_attributes"),
        Entry<decltype(&xcb_get_window_attributes_reply)>(kLibrary,
                                                          "xcb_get_window_attributes_reply"),
        Entry<decltype(&xcb_get_geometry)>(kLibrary, "xcb_get_geometry"),
        Entry<decltype(&xcb_get_geometry_reply)>(kLibrary, "xcb_get_geometry_reply"),
        Entry<decltype(&xcb_query_tree)>(kLibrary, "xcb_query_tree"),
        Entry<decltype(&xcb_query_tree_reply)>(kLibrary, "xcb_query_tree_reply"),
        Entry<decltype(&xcb_translate_coordinates)>(kLibrary, "xcb_translate_coordinates"),
        Entry<decltype(&xcb_translate_coordinates_reply)>(kLibrary,
                                                          "xcb_translate_coordinates_reply")};
  }();
  return calls;
}

// An xcb reply, which the caller frees.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using UniqueReply = std::unique_ptr<Reply, FreeReply>;

// Native pixels to Qt's coordinates: Qt keeps a screen's origin and divides what lies beyond it
// by the screen's device pixel ratio.
ScreenRect ToQtCoordinates(const ScreenRect& native) {
  QScreen* screen = QGuiApplication::primaryScreen();
  for (QScreen* candidate : QGuiApplication::screens()) {
    const QRect logical = candidate->geometry();
    const qreal ratio = candidate->devicePixelRatio();
    const QRect covered(logical.topLeft(),
                        QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
    if (covered.contains(native.left + native.width / 2, native.top + native.height / 2)) {
      screen = candidate;
      break;
    }
  }
  if (!screen || screen->devicePixelRatio() == 1.0) return native;
  const qreal ratio = screen->devicePixelRatio();
  const QPoint origin = screen->geometry().topLeft();
  return {origin.x() + qRound((native.left - origin.x()) / ratio),
          origin.y() + qRound((native.top - origin.y()) / ratio), qRound(native.width / ratio),
          qRound(native.height / ratio)};
}

}  // namespace

std::optional<ForeignWindow> FindForeignWindow(std::uint64_t id) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || id == 0 || id > 0xFFFFFFFFu) return std::nullopt;
  const XcbCalls& xcb = Xcb();
  if (!xcb.Loaded()) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(id);

  // Shown: a minimised window is unmapped by its window manager.
  const UniqueReply<xcb_get_window_attributes_reply_t> attributes(
      xcb.get_attributes_reply(connection, xcb.get_attributes(connection, window), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  const UniqueReply<xcb_get_geometry_reply_t> inner(
      xcb.get_geometry_reply(connection, xcb.get_geometry(connection, window), nullptr));
  if (!inner) return std::nullopt;
  const UniqueReply<xcb_translate_coordinates_reply_t> at(xcb.translate_reply(
      connection, xcb.translate(connection, window, inner->root, 0, 0), nullptr));
  if (!at) return std::nullopt;

  // The frame is the window's ancestor that is a child of the root: the window manager's frame,
  // or the window itself without one.
  xcb_window_t top = window;
  for (int depth = 0; depth < 32; ++depth) {
    const UniqueReply<xcb_query_tree_reply_t> tree(
        xcb.query_tree_reply(connection, xcb.query_tree(connection, top), nullptr));
    if (!tree) return std::nullopt;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    top = tree->parent;
  }
  const UniqueReply<xcb_get_geometry_reply_t> outer(
      xcb.get_geometry_reply(connection, xcb.get_geometry(connection, top), nullptr));
  if (!outer) return std::nullopt;
  const int border = outer->border_width;
  return ForeignWindow{
      ToQtCoordinates({outer->x, outer->y, outer->width + 2 * border, outer->height + 2 * border}),
      ToQtCoordinates({at->dst_x, at->dst_y, inner->width, inner->height})};
}

bool OfferToIdleService(void (*serve)(void*), void* context) {
  using Register = void (*)(void (*)(void*), void*);
  const auto offer = reinterpret_cast<Register>(::dlsym(RTLD_DEFAULT, idle_service::kSymbol));
  if (!offer) return false;
  offer(serve, context);
  return true;
}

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
