#include "display_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "owner_window.h"
#include "win_font.h"
#include "win_procedure.h"
#include "win_text.h"

namespace quorvel::virtual_display {

namespace {

constexpr wchar_t kFrameClass[] = L"QuorvelVirtualDisplay";
constexpr wchar_t kPanelClass[] = L"QuorvelVirtualDisplayPanel";
// Posted once for a burst of calls: the log catches up when the host's loop next runs.
constexpr UINT kCatchUpLog = WM_APP + 1;
constexpr int kLogId = 1;
constexpr int kMargin = 8;
// The log's size when there is room, and the least it gets when there is not.
constexpr int kLogHeight = 180;
constexpr int kLeastLogHeight = 80;
constexpr int kLogWidth = 420;
// The least of the panel that makes a window worth having beside the host rather than one over
// it: a window this small scrolls the panel.
constexpr int kLeastWidth = 200;
constexpr int kLeastPanelHeight = 100;

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

bool RegisterClasses(HINSTANCE module, WNDPROC frame, WNDPROC panel) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.hInstance = module;
  cls.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpfnWndProc = frame;
  cls.lpszClassName = kFrameClass;
  if (!::RegisterClassExW(&cls) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  cls.lpfnWndProc = panel;
  cls.lpszClassName = kPanelClass;
  cls.hbrBackground = nullptr;  // the panel paints every pixel itself
  return ::RegisterClassExW(&cls) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The host's window: the active one of this thread, else its first visible top-level window.
BOOL CALLBACK FirstVisible(HWND window, LPARAM found) {
  wchar_t cls[64] = {};
  ::GetClassNameW(window, cls, 64);
  if (!::IsWindowVisible(window) || ::IsIconic(window) || std::wstring(cls) == kFrameClass) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// In a host process of its own the thread has no window of the program: the program named its
// window in the environment. Only another process's, shown and not minimised: one of this
// process's that was passed over stays passed over.
HWND NamedOwnerWindow() {
  char value[32] = {};
  const DWORD length = ::GetEnvironmentVariableA(owner_window::kVariable, value, sizeof value);
  if (length == 0 || length >= sizeof value) return nullptr;
  const std::optional<std::uint64_t> id = owner_window::Parse(std::string_view(value, length));
  if (!id || *id > UINTPTR_MAX) return nullptr;
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*id));
  DWORD process = 0;
  if (!::IsWindow(window) || !::GetWindowThreadProcessId(window, &process) ||
      process == ::GetCurrentProcessId() || !::IsWindowVisible(window) || ::IsIconic(window)) {
    return nullptr;
  }
  return window;
}

HWND HostWindow(HWND own) {
  HWND host = ::GetActiveWindow();
  if (host == own || (host && !::IsWindowVisible(host))) host = nullptr;
  if (!host)
    ::EnumThreadWindows(::GetCurrentThreadId(), FirstVisible, reinterpret_cast<LPARAM>(&host));
  return host ? host : NamedOwnerWindow();
}

RECT WorkArea(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

ScreenRect ToScreenRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

Win32DisplayView::~Win32DisplayView() {
  if (frame_) ::DestroyWindow(frame_);
}

bool Win32DisplayView::Open(std::string& why_not) {
  if (!frame_ && !Create(why_not)) return false;
  const bool was_visible = ::IsWindowVisible(frame_);
  // Init lays the window out for its display: a window a person maximised or minimised is
  // given its normal size back first.
  if (was_visible && (::IsZoomed(frame_) || ::IsIconic(frame_))) {
    ::ShowWindow(frame_, SW_SHOWNOACTIVATE);
  }
  canvas_ = PanelCanvas();  // a new size: nothing kept is of use
  scroll_x_ = scroll_y_ = 0;
  ::SetWindowTextW(frame_, win32::FromUtf8(display_.Title()).c_str());
  Layout(!was_visible);
  // Shown from the host's message loop, right after the log has caught up with Init and the
  // calls that follow it: a list box filled while hidden draws nothing, while every update of a
  // visible one redraws its scroll bars there and then.
  if (!was_visible) show_pending_ = true;
  Changed();
  return true;
}

void Win32DisplayView::Hide() {
  show_pending_ = false;
  if (!frame_) return;
  // Hidden in its normal size, so that the next Init shows it laid out rather than maximised.
  if (::IsZoomed(frame_) || ::IsIconic(frame_)) ::ShowWindow(frame_, SW_SHOWNOACTIVATE);
  ::ShowWindow(frame_, SW_HIDE);
}

void Win32DisplayView::Changed() {
  if (!frame_) return;
  // A single pixel asks for a paint; the paint itself adds what the changes cover.
  static constexpr RECT kAsk{0, 0, 1, 1};
  if (!panel_invalid_) panel_invalid_ = ::InvalidateRect(panel_, &kAsk, FALSE) != FALSE;
  if (catch_up_posted_) return;
  catch_up_posted_ = ::PostMessageW(frame_, kCatchUpLog, 0, 0) != FALSE;
}

bool Win32DisplayView::Create(std::string& why_not) {
  HINSTANCE module = ThisModule();
  if (!RegisterClasses(
          module, win32::OwnedWindowProc<Win32DisplayView, &Win32DisplayView::OnFrameMessage>,
          win32::OwnedWindowProc<Win32DisplayView, &Win32DisplayView::OnPanelMessage>)) {
    why_not =
        "could not register the window classes (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  dpi_ = win32::SystemDpi();
  // Made afresh each try: a window that could not be made leaves no fonts behind.
  font_ = win32::CreatePointFont(win32::kWindowFontPoints, dpi_, L"Tahoma");
  log_font_ = win32::CreatePointFont(9, dpi_, L"Courier New", FIXED_PITCH | FF_MODERN);

  // Never activated, neither when shown nor when clicked: the keyboard stays with the host's
  // window, and under wine the window manager is told the window takes no input focus. Listed
  // among the running programs all the same.
  frame_ =
      ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_APPWINDOW, kFrameClass, L"", WS_OVERLAPPEDWINDOW,
                        CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr, nullptr, module, this);
  if (!frame_) {
    why_not = "could not create its window (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  panel_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, kPanelClass, L"",
                             WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 10, 10, frame_,
                             nullptr, module, this);
  heading_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 0,
                               10, 10, frame_, nullptr, module, nullptr);
  log_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT |
                               LBS_NOSEL | LBS_NODATA | LBS_OWNERDRAWFIXED,
                           0, 0, 10, 10, frame_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLogId)), module, nullptr);
  win32::Subclass(log_, LogProc);
  ::SendMessageW(heading_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  ::SendMessageW(log_, WM_SETFONT, reinterpret_cast<WPARAM>(log_font_.get()), FALSE);
  // The program's icon, taken from the host's window. A window of another thread is asked nothing:
  // in a host process its thread waits for the very call that opens this window.
  if (HWND host = HostWindow(frame_)) {
    const bool own_thread = ::GetWindowThreadProcessId(host, nullptr) == ::GetCurrentThreadId();
    for (int size : {ICON_BIG, ICON_SMALL}) {
      auto icon = own_thread ? reinterpret_cast<HICON>(
                                   ::SendMessageW(host, WM_GETICON, static_cast<WPARAM>(size), 0))
                             : nullptr;
      if (!icon) {
        icon = reinterpret_cast<HICON>(
            ::GetClassLongPtrW(host, size == ICON_BIG ? GCLP_HICON : GCLP_HICONSM));
      }
      if (icon)
        ::SendMessageW(frame_, WM_SETICON, static_cast<WPARAM>(size),
                       reinterpret_cast<LPARAM>(icon));
    }
  }
  return true;
}

void Win32DisplayView::Layout(bool place) {
  const PanelGeometry geometry(display_.Model().Columns(), display_.Model().Rows(),
                               display_.CurrentSettings().scale);
  HWND host = HostWindow(frame_);
  const RECT work = WorkArea(host ? host : frame_);
  const int margin = win32::Scale(kMargin, dpi_);
  const int full_log_height = win32::Scale(kLogHeight, dpi_);
  const int least_log_height = win32::Scale(kLeastLogHeight, dpi_);
  const int full_log_width = win32::Scale(kLogWidth, dpi_);
  const int least_width = win32::Scale(kLeastWidth, dpi_);
  const int least_panel_height = win32::Scale(kLeastPanelHeight, dpi_);
  const int heading_height = win32::Scale(16, dpi_);
  const int edge = 2 * ::GetSystemMetrics(SM_CXEDGE);
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(frame_, GWL_STYLE));
  RECT chrome{0, 0, 0, 0};
  ::AdjustWindowRectEx(&chrome, style, FALSE, 0);
  const int chrome_width = (chrome.right - chrome.left) + 2 * margin + edge;
  // Without the log, which takes what a short room leaves.
  const int chrome_height = (chrome.bottom - chrome.top) + 4 * margin + heading_height + edge;

  // The panel as large as it is, but the window no larger than the room beside the host's
  // frame, title bar and all.
  std::optional<ScreenRect> host_frame;
  if (host) {
    RECT beside;
    ::GetWindowRect(host, &beside);
    host_frame = ToScreenRect(beside);
  }
  const ScreenRect room = RoomBesideHost(
      ToScreenRect(work), host_frame,
      {std::max(geometry.Width(), full_log_width - edge) + chrome_width,
       geometry.Height() + full_log_height + chrome_height},
      {least_width + chrome_width, least_panel_height + least_log_height + chrome_height});
  // A short room takes from the log first, down to its least, then from the panel.
  const int log_height =
      std::clamp(room.height - chrome_height - std::min(geometry.Height(), least_panel_height),
                 least_log_height, full_log_height);
  const int most_wide = std::max(least_width, room.width - chrome_width);
  const int most_high = std::max(least_panel_height, room.height - chrome_height - log_height);
  const int log_width = std::min(full_log_width, most_wide + edge);
  const int bar_width = ::GetSystemMetrics(SM_CXVSCROLL);
  const int bar_height = ::GetSystemMetrics(SM_CYHSCROLL);
  bool across = geometry.Width() > most_wide;
  const bool down = geometry.Height() > most_high - (across ? bar_height : 0);
  across = geometry.Width() > most_wide - (down ? bar_width : 0);
  const int view_width =
      std::max(1, std::min(geometry.Width(), most_wide - (down ? bar_width : 0)));
  const int view_height =
      std::max(1, std::min(geometry.Height(), most_high - (across ? bar_height : 0)));
  const int panel_width = view_width + (down ? bar_width : 0) + edge;
  const int panel_height = view_height + (across ? bar_height : 0) + edge;

  // A bar shows only where the panel is larger than the part shown.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = geometry.Width() - 1;
  info.nPage = static_cast<UINT>(view_width);
  ::SetScrollInfo(panel_, SB_HORZ, &info, FALSE);
  info.nMax = geometry.Height() - 1;
  info.nPage = static_cast<UINT>(view_height);
  ::SetScrollInfo(panel_, SB_VERT, &info, FALSE);

  const int client_width = std::max(panel_width, log_width) + 2 * margin;
  const int client_height = margin + panel_height + margin + heading_height + log_height + margin;
  panel_width_ = panel_width;
  panel_height_ = panel_height;
  Arrange(client_width, client_height);

  const int width = client_width + (chrome.right - chrome.left);
  const int height = client_height + (chrome.bottom - chrome.top);
  least_frame_ = {width, height};
  RECT frame;
  ::GetWindowRect(frame_, &frame);
  // Where a person moved it, it stays, as long as it lies there wholly on the work area and off
  // the host.
  const ScreenRect placed = place ? PlaceBesideHost(room, host_frame, {width, height})
                                  : KeepOrPlace(ToScreenRect(work), room, host_frame,
                                                ToScreenRect(frame), {width, height});
  const int x = placed.left;
  const int y = placed.top;
  if (x != frame.left || y != frame.top || width != frame.right - frame.left ||
      height != frame.bottom - frame.top) {
    // A new size is drawn afresh by WM_SIZE.
    ::SetWindowPos(frame_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32DisplayView::Arrange(int client_width, int client_height) {
  const int margin = win32::Scale(kMargin, dpi_);
  const int heading_height = win32::Scale(16, dpi_);
  const int log_top = 2 * margin + panel_height_ + heading_height;
  ::MoveWindow(panel_, std::max(margin, (client_width - panel_width_) / 2), margin, panel_width_,
               panel_height_, FALSE);
  ::MoveWindow(heading_, margin, 2 * margin + panel_height_, client_width - 2 * margin,
               heading_height, FALSE);
  ::MoveWindow(log_, margin, log_top, client_width - 2 * margin,
               std::max(0, client_height - margin - log_top), FALSE);
}

LRESULT Win32DisplayView::OnFrameMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      frame_ = window;
      return ::DefWindowProcW(window, message, wparam, lparam);
    case WM_NCDESTROY:
      // Destroyed from outside (the host may destroy every window it finds): the next Init makes
      // the window anew, so nothing kept for this one may hold it back.
      frame_ = panel_ = heading_ = log_ = nullptr;
      canvas_ = PanelCanvas();
      lines_shown_ = 0;
      log_extent_ = 0;
      heading_shown_.clear();
      panel_invalid_ = catch_up_posted_ = show_pending_ = false;
      return ::DefWindowProcW(window, message, wparam, lparam);
    case kCatchUpLog:
      CatchUpLog();
      return 0;
    case WM_MEASUREITEM: {
      // One line of the log's font.
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      win32::WindowDC dc(frame_);
      TEXTMETRICW metrics{};
      {
        win32::ScopedSelect font(dc.get(), log_font_.get());
        ::GetTextMetricsW(dc.get(), &metrics);
      }
      item.itemHeight = static_cast<UINT>(metrics.tmHeight);
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawLogLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_SIZE:
      // A person may make the window larger (the log grows) but not smaller than laid out.
      if (wparam != SIZE_MINIMIZED) {
        Arrange(LOWORD(lparam), HIWORD(lparam));
        ::InvalidateRect(frame_, nullptr, TRUE);
      }
      return 0;
    case WM_GETMINMAXINFO:
      if (least_frame_.cx > 0) {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lparam);
        limits.ptMinTrackSize = {least_frame_.cx, least_frame_.cy};
      }
      return 0;
    case WM_CLOSE:
      // Closing hides it; the next Init shows it again.
      Hide();
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT Win32DisplayView::OnPanelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Until CreateWindowExW has returned the panel, its messages get the default handling.
  if (!panel_) return ::DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT:
      PaintPanel();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_HSCROLL:
      ScrollPanel(SB_HORZ, LOWORD(wparam));
      return 0;
    case WM_VSCROLL:
      ScrollPanel(SB_VERT, LOWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL:
      ScrollPanel(SB_VERT, GET_WHEEL_DELTA_WPARAM(wparam) > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

void Win32DisplayView::ScrollPanel(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(panel_, bar, &info);
  int position = info.nPos;
  const int line = win32::Scale(24, dpi_);
  switch (request) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  info.fMask = SIF_POS;
  info.nPos = position;
  ::SetScrollInfo(panel_, bar, &info, TRUE);
  ::GetScrollInfo(panel_, bar, &info);  // clamped by the system
  (bar == SB_HORZ ? scroll_x_ : scroll_y_) = info.nPos;
  ::InvalidateRect(panel_, nullptr, FALSE);
}

void Win32DisplayView::PaintPanel() {
  panel_invalid_ = false;
  RECT client;
  ::GetClientRect(panel_, &client);
  // Only the part shown is drawn and kept; only what changed goes to the screen, with whatever
  // the system itself asks to be painted again.
  canvas_.Update(display_.Model(), display_.CurrentSettings(),
                 {scroll_x_, scroll_y_, client.right, client.bottom});
  const PixelRect drawn = canvas_.Drawn();
  if (drawn.width > 0 && drawn.height > 0) {
    const RECT changed{drawn.x - scroll_x_, drawn.y - scroll_y_, drawn.x - scroll_x_ + drawn.width,
                       drawn.y - scroll_y_ + drawn.height};
    ::InvalidateRect(panel_, &changed, FALSE);
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(panel_, &paint);
  const PanelImage& image = canvas_.Image();
  RECT shown{0, 0, image.width, image.height};
  RECT part;
  if (::IntersectRect(&part, &shown, &paint.rcPaint)) {
    // The rows of the part alone, as a picture of their own: a device-independent bitmap's
    // source rows count from its bottom, so a part is given whole rather than by offset.
    const int rows = part.bottom - part.top;
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = image.width;
    bitmap.bmiHeader.biHeight = -rows;  // top row first
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t* first =
        image.pixels.data() + static_cast<size_t>(part.top) * static_cast<size_t>(image.width);
    ::SetDIBitsToDevice(dc, part.left, part.top, static_cast<DWORD>(part.right - part.left),
                        static_cast<DWORD>(rows), part.left, 0, 0, static_cast<UINT>(rows), first,
                        &bitmap, DIB_RGB_COLORS);
  }
  // Around a panel smaller than the window: the window's face.
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  const RECT right{image.width, 0, client.right, client.bottom};
  const RECT below{0, image.height, image.width, client.bottom};
  ::FillRect(dc, &right, face);
  ::FillRect(dc, &below, face);
  ::EndPaint(panel_, &paint);
}

const std::string* Win32DisplayView::LogLine(WPARAM index) const {
  const CallLog& log = display_.Log();
  if (index >= log.Lines().size()) return nullptr;
  return &log.Lines()[index];
}

LRESULT CALLBACK Win32DisplayView::LogProc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  // The log is a child of the frame, which its view owns.
  auto* view = win32::OwnerOf<Win32DisplayView>(::GetParent(window));
  if (!view) return win32::CallBaseProc(window, message, wparam, lparam);
  // A list box without data has no text of its own to give: the lines come from the log, so
  // that tests and accessibility tools read them as from any list box.
  if (message == LB_GETTEXTLEN || message == LB_GETTEXT) {
    const std::string* line = view->LogLine(wparam);
    if (!line) return LB_ERR;
    const std::wstring text = win32::FromUtf8(*line);
    if (message == LB_GETTEXT) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1, reinterpret_cast<wchar_t*>(lparam));
    }
    return static_cast<LRESULT>(text.size());
  }
  return win32::CallBaseProc(window, message, wparam, lparam);
}

void Win32DisplayView::DrawLogLine(const DRAWITEMSTRUCT& item) {
  if (item.hwndItem != log_ || item.itemID == static_cast<UINT>(-1)) return;
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_WINDOW));
  const std::string* line = LogLine(item.itemID);
  if (!line) return;
  const std::wstring text = win32::FromUtf8(*line);
  const COLORREF colour = ::SetTextColor(item.hDC, ::GetSysColor(COLOR_WINDOWTEXT));
  const int mode = ::SetBkMode(item.hDC, TRANSPARENT);
  RECT bounds = item.rcItem;
  bounds.left += 2;
  ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  ::SetBkMode(item.hDC, mode);
  ::SetTextColor(item.hDC, colour);
}

void Win32DisplayView::CatchUpLog() {
  catch_up_posted_ = false;
  if (!log_) return;
  const CallLog& log = display_.Log();
  const std::size_t first = std::max(lines_shown_, log.Dropped());
  if (first < log.Total()) {
    // Only the new lines are measured, for horizontal scrolling.
    int extent = log_extent_;
    {
      win32::WindowDC dc(log_);
      win32::ScopedSelect font(dc.get(), log_font_.get());
      for (std::size_t n = first; n < log.Total(); ++n) {
        const std::wstring line = win32::FromUtf8(log.Line(n));
        SIZE size{};
        ::GetTextExtentPoint32W(dc.get(), line.c_str(), static_cast<int>(line.size()), &size);
        extent = std::max(extent, static_cast<int>(size.cx) + 8);
      }
    }
    if (extent != log_extent_) {
      log_extent_ = extent;
      ::SendMessageW(log_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    }
    const std::size_t count = log.Lines().size();
    const auto last = static_cast<WPARAM>(count > 0 ? count - 1 : 0);
    // Once the log is full its length stays; setting it anyway costs a list box a full pass.
    if (static_cast<std::size_t>(::SendMessageW(log_, LB_GETCOUNT, 0, 0)) != count) {
      // The new length and the scrolling under one redraw: a visible list box redraws its
      // scroll bars at once on each, which under wine costs milliseconds apiece.
      ::SendMessageW(log_, WM_SETREDRAW, FALSE, 0);
      ::SendMessageW(log_, LB_SETCOUNT, count, 0);
      ::SendMessageW(log_, LB_SETTOPINDEX, last, 0);
      ::SendMessageW(log_, WM_SETREDRAW, TRUE, 0);
    } else {
      ::SendMessageW(log_, LB_SETTOPINDEX, last, 0);
    }
    // Once lines are dropped every item shows another line than before.
    if (log.Dropped() > 0) ::InvalidateRect(log_, nullptr, FALSE);
  }
  lines_shown_ = log.Total();
  const std::string heading = log.Heading();
  if (heading != heading_shown_) {
    heading_shown_ = heading;
    ::SetWindowTextW(heading_, win32::FromUtf8(heading).c_str());
  }
  if (show_pending_) {
    show_pending_ = false;
    ::ShowWindow(frame_, SW_SHOWNOACTIVATE);  // the keyboard stays with the host's window
  }
}

std::unique_ptr<DisplayView> CreateDisplayView(VirtualDisplay& display) {
  return std::make_unique<Win32DisplayView>(display);
}

}  // namespace quorvel::virtual_display
