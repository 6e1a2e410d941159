// What the virtual display's suites in a real X server ask the server itself, on a connection of
// their own: frames as the window manager draws them, the active window and the focus, and
// windows of another client than the driver's, as another process's are. Include it after Qt's
// headers: Xlib's macros (None, Bool, Status...) clash with Qt's names.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvel::virtual_display::window_testing {

class XServer {
 public:
  XServer() : display_(XOpenDisplay(nullptr)) {}
  ~XServer() {
    if (display_) XCloseDisplay(display_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  bool Open() const { return display_ != nullptr; }

  // The window as drawn on the screen: its ancestor that is a child of the root window (the
  // window manager's frame, or the window itself without one).
  QRect Frame(WId id) const {
    Window window = static_cast<Window>(id);
    for (;;) {
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return {};
      if (children) XFree(children);
      if (parent == root || parent == 0) break;
      window = parent;
    }
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    const int border = attributes.border_width;
    return {attributes.x, attributes.y, attributes.width + 2 * border,
            attributes.height + 2 * border};
  }

  // The window manager's active window, if one runs.
  std::optional<Window> ActiveWindow() const {
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) != Success) {
      return std::nullopt;
    }
    std::optional<Window> found;
    if (data && items == 1 && format == 32) found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
  }

  bool WindowManagerRuns() const {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type,
                       &format, &items, &after, &data);
    const bool runs = data && items == 1;
    if (data) XFree(data);
    return runs;
  }

  Window Focus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

  void Sync() const { XSync(display_, False); }

  // A plain top-level window with its client area at `client`, asked to stay there (a window
  // manager honours a position the user gave), and shown; or an override-redirect one, which no
  // window manager frames or moves.
  Window CreateWindow(const QRect& client, unsigned long background, bool override_redirect,
                      const char* title) const {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = background;
    attributes.override_redirect = override_redirect ? True : False;
    const Window window = XCreateWindow(
        display_, DefaultRootWindow(display_), client.x(), client.y(),
        static_cast<unsigned>(client.width()), static_cast<unsigned>(client.height()), 0,
        CopyFromParent, InputOutput, nullptr, CWBackPixel | CWOverrideRedirect, &attributes);
    XStoreName(display_, window, title);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = client.x();
    hints.y = client.y();
    hints.width = client.width();
    hints.height = client.height();
    XSetWMNormalHints(display_, window, &hints);
    XMapWindow(display_, window);
    Sync();
    return window;
  }

  // Asks for `window` to be shown again (a window manager frames it on the request).
  void Map(Window window) const {
    XMapWindow(display_, window);
    Sync();
  }

  void Destroy(Window window) const {
    XDestroyWindow(display_, window);
    Sync();
  }

  // Framed by a window manager: no longer a child of the root window.
  bool Reparented(Window window) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent != root;
  }

  bool Viewable(Window window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  // Asks the window manager to activate `window` as a pager would (which it does not refuse), or
  // without one gives it the focus.
  void Activate(Window window) const {
    if (WindowManagerRuns()) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = 2;  // from a pager
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, DefaultRootWindow(display_), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
      XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    Sync();
  }

  // The window's pixels as the screen shows them (32-bit words, row by row); empty when it
  // cannot be read.
  std::vector<std::uint32_t> Pixels(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(attributes.width) *
                   static_cast<std::size_t>(attributes.height));
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* display_;
};

}  // namespace quorvel::virtual_display::window_testing
