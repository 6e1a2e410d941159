// The virtual display's Windows window, drawn with GDI: the panel (the renderer's picture put on
// the window as a device-independent bitmap, scrolled when larger than the screen) and beneath
// it the calls the driver received, newest last. It has no thread of its own: the host's message
// loop serves it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "display_view.h"
#include "model/panel_renderer.h"
#include "model/placement.h"
#include "win_handles.h"

namespace quorvel::virtual_display {

class Win32DisplayView : public DisplayView {
 public:
  explicit Win32DisplayView(VirtualDisplay& display) : display_(display) {}
  ~Win32DisplayView() override;
  Win32DisplayView(const Win32DisplayView&) = delete;
  Win32DisplayView& operator=(const Win32DisplayView&) = delete;

  bool Open(std::string& why_not) override;
  void Hide() override;
  void Changed() override;

 private:
  // The log list box's procedure in front of the list box's own.
  static LRESULT CALLBACK LogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnFrameMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnPanelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  bool Create(std::string& why_not);
  // Sizes the window for the display's current size; `place` puts it beside the host's window.
  void Layout(bool place);
  // Puts the panel, the heading and the log in a client area of that size: the panel keeps its
  // size, centred; the log takes the rest.
  void Arrange(int client_width, int client_height);
  void PaintPanel();
  void ScrollPanel(int bar, WORD request);
  void CatchUpLog();
  void DrawLogLine(const DRAWITEMSTRUCT& item);
  // The log line the list box shows as item `index`, if there is one.
  const std::string* LogLine(WPARAM index) const;

  VirtualDisplay& display_;
  HWND frame_ = nullptr;
  HWND panel_ = nullptr;
  HWND heading_ = nullptr;
  // A virtual list box: it holds no copy of the lines, only their number, and draws the few it
  // shows straight from the call log, so catching up costs the same however long the log is.
  HWND log_ = nullptr;
  win32::UniqueFont font_;
  win32::UniqueFont log_font_;
  int dpi_ = 96;
  // The panel's size as laid out, and the least the window may be resized to: the panel and the
  // log at its designed height.
  int panel_width_ = 0;
  int panel_height_ = 0;
  SIZE least_frame_{0, 0};
  PanelCanvas canvas_;
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  std::size_t lines_shown_ = 0;
  int log_extent_ = 0;
  std::string heading_shown_;  // the widest line's width, for the log's horizontal scrolling
  // Each costs a trip to the window system, so a burst of calls asks once: the panel is
  // invalidated and the log's catch-up posted only when not already pending.
  bool panel_invalid_ = false;
  bool catch_up_posted_ = false;
  // Opened while hidden: shown by the next log catch-up, once the log holds what Init brought.
  bool show_pending_ = false;
};

}  // namespace quorvel::virtual_display
