// The virtual display's Qt window: the panel drawn like a real one (scrolled when larger than
// the screen), and beneath it the calls the driver received, newest last.
#pragma once

#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <optional>

#include "display_view.h"
#include "model/panel_renderer.h"
#include "model/placement.h"

class QApplication;
class QLabel;
class QPlainTextEdit;
class QScreen;
class QScrollArea;

namespace quorvel::virtual_display {

// The panel at its full size inside a scroll area; it keeps a picture of the part shown only.
class PanelView : public QWidget {
 public:
  PanelView(VirtualDisplay& display, QWidget* parent);
  const PanelCanvas& Canvas() const { return canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VirtualDisplay& display_;
  PanelCanvas canvas_;
};

// The window the display opens beside: one of the host's own, or in a host process of its own the
// program's window, which belongs to another process.
struct HostWindow {
  ScreenRect frame;
  QMargins margins;  // its frame around its client area
  QScreen* screen;
  QIcon icon;  // none for another process's window
};

class DisplayWindow : public QWidget {
 public:
  explicit DisplayWindow(VirtualDisplay& display);
  // Sizes, titles and places the window for the display's current size, and shows it.
  void Reopen();
  // Something changed: the panel repaints, and the log catches up once for a burst of calls.
  void Changed();

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  // What the window was first placed in, kept until its frame is known.
  struct Placed {
    ScreenRect room;
    std::optional<ScreenRect> host;
    ScreenRect available;
    QMargins estimate;  // the frame it was placed with
  };
  // The window's frame around its client area: its own once it has one, else the host's.
  QMargins FrameMargins(const std::optional<HostWindow>& host) const;
  void CatchUpLog();

  VirtualDisplay& display_;
  QScrollArea* scroll_;
  PanelView* panel_;
  QLabel* heading_;
  QPlainTextEdit* log_;
  std::size_t lines_shown_ = 0;
  bool catch_up_queued_ = false;
  std::optional<Placed> placed_;
};

class QtDisplayView : public DisplayView {
 public:
  explicit QtDisplayView(VirtualDisplay& display) : display_(display) {}
  bool Open(std::string& why_not) override;
  void Hide() override;
  void Changed() override;

 private:
  void ServeOwnApplication();

  VirtualDisplay& display_;
  QPointer<DisplayWindow> window_;
  // The application object this driver made, in a host that had none; never destroyed, as
  // the driver is never unloaded.
  QApplication* own_application_ = nullptr;
};

}  // namespace quorvel::virtual_display
