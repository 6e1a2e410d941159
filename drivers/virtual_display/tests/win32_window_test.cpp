// The Windows virtual display driver, loaded through the component as QuorvelDemo loads it, with
// a host window of the test's own: its window opens beside the host on Init, shows exactly the
// expected dots and log lines, and hides on Done.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/panel_renderer.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"
#include "win32_window_support.h"

namespace quorvel::virtual_display {
namespace {

using window_testing::DisplayWindow;
using window_testing::Pump;

HWND Child(HWND parent, const wchar_t* cls) {
  return ::FindWindowExW(parent, nullptr, cls, nullptr);
}

std::wstring Text(HWND window) {
  wchar_t text[256] = {};
  const int length = ::GetWindowTextW(window, text, 256);
  return std::wstring(text, static_cast<size_t>(length));
}

std::vector<std::string> LogLines() {
  HWND log = Child(DisplayWindow(), L"ListBox");
  std::vector<std::string> lines;
  const auto count = ::SendMessageW(log, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring line(
        static_cast<size_t>(::SendMessageW(log, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), L'\0');
    ::SendMessageW(log, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line.data()));
    lines.emplace_back(line.begin(), line.end());  // the log is ASCII
  }
  return lines;
}

// What the screen shows: no repaint is forced, so a pixel reads what the driver's own paints
// (of only the changed cells) left there.
Rgb PanelPixel(int x, int y) {
  HWND panel = Child(DisplayWindow(), L"QuorvelVirtualDisplayPanel");
  ::UpdateWindow(panel);
  HDC dc = ::GetDC(panel);
  const COLORREF colour = ::GetPixel(dc, x, y);
  ::ReleaseDC(panel, dc);
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

RECT WorkArea() {
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

bool Within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The host: a plain window that has the focus, as QuorvelDemo's has when Init is pressed.
class VirtualDisplayWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = ::CreateWindowExW(0, L"EDIT", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 480,
                              420, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    // The program's icon, which the display's window takes from the host's.
    for (const WPARAM size : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
      ::SendMessageW(host_, WM_SETICON, size, reinterpret_cast<LPARAM>(HostIcon()));
    }
    ::SetForegroundWindow(host_);
    ::SetFocus(host_);
    lcd_.SetDLLName(platform::ProgramFolder() + "virtual_display.dll");
    Pump();
  }
  void TearDown() override {
    lcd_.Done();
    Pump();
    ::DestroyWindow(host_);
  }

  static HICON HostIcon() { return ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_WARNING)); }

  HWND host_ = nullptr;
  TQuorvel lcd_;
};

TEST_F(VirtualDisplayWin32, TypicalRunShowsTheExpectedDotsAndLogLines) {
  EXPECT_EQ(lcd_.DriverNameText(), "Quorvel virtual display");
  // Every entry point is exported under its undecorated name.
  const TEntryPoints& slots = lcd_.EntryPoints();
#define QUORVEL_EXPECT_SLOT(name, result, params, presence, signature, resent) \
  EXPECT_NE(reinterpret_cast<void*>(slots.name), nullptr) << #name;
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_EXPECT_SLOT)
#undef QUORVEL_EXPECT_SLOT
  lcd_.SetSizeX(16);
  lcd_.SetSizeY(2);
  lcd_.SetStartParam(lcd_.DefaultParamsText());
  ASSERT_TRUE(lcd_.Init());
  Pump();
  HWND window = DisplayWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(Text(window), L"Virtual display 16 \u00d7 2");
  // Beside the host, wholly on the screen, and the keyboard still with the host.
  RECT frame;
  RECT host;
  ::GetWindowRect(window, &frame);
  ::GetWindowRect(host_, &host);
  EXPECT_GE(frame.left, host.right);
  EXPECT_TRUE(Within(frame, WorkArea()));
  EXPECT_EQ(::GetFocus(), host_);
  for (const WPARAM size : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, size, 0)), HostIcon())
        << "icon " << size;
  }

  const PanelGeometry geometry(16, 2, 3);
  PanelColours colours = ColoursFor(Scheme::BlueWhite, true, 128, 128);
  auto expect_cell = [&](int column, int row, const Glyph& glyph) {
    for (int dot_y = 0; dot_y < 8; ++dot_y) {
      for (int dot_x = 0; dot_x < 5; ++dot_x) {
        const bool set = (glyph[static_cast<size_t>(dot_y)] >> (4 - dot_x)) & 1;
        EXPECT_EQ(PanelPixel(geometry.DotLeft(column, dot_x), geometry.DotTop(row, dot_y)),
                  set ? colours.dot_on : colours.dot_off)
            << "cell " << column << "," << row << " dot " << dot_x << "," << dot_y;
      }
    }
  };
  const Glyph custom{4, 10, 10, 21, 21, 10, 10, 4};
  auto expect_text = [&] {
    expect_cell(0, 0, *FontGlyph('H'));
    expect_cell(1, 0, *FontGlyph('i'));
    expect_cell(2, 0, *FontGlyph(' '));
    expect_cell(3, 0, *FontGlyph(0xE9));
    expect_cell(0, 1, *FontGlyph('s'));
    expect_cell(7, 1, *FontGlyph('l'));
    expect_cell(9, 1, *FontGlyph('n'));
    for (int column = 10; column < 16; ++column) expect_cell(column, 1, custom);
  };

  // Each step painted on its own, as a person's clicks are: a paint puts only the cells that
  // changed on the screen, and they must land in their places.
  lcd_.WriteAt(0, 1, "second line");
  Pump();
  expect_cell(0, 1, *FontGlyph('s'));
  expect_cell(0, 0, *FontGlyph(' '));
  lcd_.WriteAt(0, 0, "Hi \xE9");
  Pump();
  lcd_.CustomChar(0, custom);
  lcd_.WriteAt(10, 1, std::string(6, static_cast<char>(lcd_.CharCodes()[0])));
  Pump();
  expect_text();
  // Backlight off: every cell drawn again in the dark panel's colours.
  lcd_.SetBackLight(false);
  Pump();
  colours = ColoursFor(Scheme::BlueWhite, false, 128, 128);
  expect_text();
  EXPECT_EQ(PanelPixel(0, 0), colours.panel);

  const std::vector<std::string> tail = {"SetPosition(1, 2)",
                                         "Write(\"second line\")",
                                         "SetPosition(1, 1)",
                                         "Write(\"Hi \\xE9\")",
                                         "CustomChar(1, [4, 10, 10, 21, 21, 10, 10, 4])",
                                         "SetPosition(11, 2)",
                                         "Write(\"\\x08\\x08\\x08\\x08\\x08\\x08\")",
                                         "SetBacklight(0)"};
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()),
            tail);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Init(16, 2, \"scale=3;scheme=blue-white\")"),
            lines.end());

  lcd_.Done();
  Pump();
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_EQ(LogLines().back(), "Done()");
}

TEST_F(VirtualDisplayWin32, BadParametersFallBackAndSaySo) {
  lcd_.SetSizeX(4);
  lcd_.SetSizeY(1);
  lcd_.SetStartParam("scale=42");
  ASSERT_TRUE(lcd_.Init());
  Pump();
  const std::vector<std::string> lines = LogLines();
  const auto init = std::find(lines.begin(), lines.end(), "Init(4, 1, \"scale=42\")");
  ASSERT_NE(init, lines.end());
  ASSERT_NE(init + 1, lines.end());
  EXPECT_EQ(init[1],
            "  bad parameters (scale must be 1..8, not \"42\"); using scale=3;scheme=blue-white");
  HWND panel = Child(DisplayWindow(), L"QuorvelVirtualDisplayPanel");
  RECT client;
  ::GetClientRect(panel, &client);
  const PanelGeometry geometry(4, 1, 3);
  EXPECT_EQ(client.right, geometry.Width());
  EXPECT_EQ(client.bottom, geometry.Height());
}

// The window shows from the host's message loop, once the log holds what Init brought, and
// not at all when Done comes first.
TEST_F(VirtualDisplayWin32, ShowsWithTheLogCaughtUpAndNotAfterDone) {
  lcd_.SetSizeX(8);
  lcd_.SetSizeY(1);
  ASSERT_TRUE(lcd_.Init());
  lcd_.Done();
  Pump();
  ASSERT_NE(DisplayWindow(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(DisplayWindow()));

  ASSERT_TRUE(lcd_.Init());
  Pump();
  ASSERT_TRUE(::IsWindowVisible(DisplayWindow()));
  EXPECT_EQ(LogLines().back(), "CustomCharIndex(8)");
  // Closed by its own close box, it stays hidden, and a later Init shows it again.
  ::SendMessageW(DisplayWindow(), WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(::IsWindowVisible(DisplayWindow()));
  ASSERT_TRUE(lcd_.Init());
  Pump();
  EXPECT_TRUE(::IsWindowVisible(DisplayWindow()));
}

// "Init" pressed again with another size while the window is open: it changes size in place,
// still wholly on the screen.
TEST_F(VirtualDisplayWin32, ChangingSizeWhileShownStaysOnTheScreen) {
  const struct {
    int columns, rows;
    const char* parameters;
  } sizes[] = {{16, 2, "scale=3"}, {40, 4, "scale=8"}, {255, 255, "scale=8"}, {8, 1, "scale=1"}};
  for (const auto& size : sizes) {
    lcd_.SetSizeX(size.columns);
    lcd_.SetSizeY(size.rows);
    lcd_.SetStartParam(size.parameters);
    ASSERT_TRUE(lcd_.Init());
    Pump();
    ASSERT_TRUE(::IsWindowVisible(DisplayWindow()));
    RECT frame;
    ::GetWindowRect(DisplayWindow(), &frame);
    EXPECT_TRUE(Within(frame, WorkArea()))
        << size.columns << " x " << size.rows << ": " << frame.left << "," << frame.top << " "
        << frame.right - frame.left << "x" << frame.bottom - frame.top;
  }
}

// A person resizing the window: the log takes what is added, the panel keeps its size in the
// middle, and the window goes no smaller than laid out, so nothing is cut off.
TEST_F(VirtualDisplayWin32, ResizedByHandTheLogFollowsAndNothingIsCutOff) {
  lcd_.SetStartParam("scale=3");
  ASSERT_TRUE(lcd_.Init());
  Pump();
  HWND window = DisplayWindow();
  HWND panel = Child(window, L"QuorvelVirtualDisplayPanel");
  HWND log = Child(window, L"ListBox");
  const auto placed = [window](HWND child) {
    RECT rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  RECT frame;
  ::GetWindowRect(window, &frame);
  const SIZE laid_out{frame.right - frame.left, frame.bottom - frame.top};
  const RECT panel_before = placed(panel);
  const RECT log_before = placed(log);

  const struct {
    const char* what;
    int width, height;     // asked for
    int grown_x, grown_y;  // what the window and so the log grow by
  } cases[] = {{"larger", laid_out.cx + 200, laid_out.cy + 150, 200, 150},
               {"smaller than laid out", 100, 80, 0, 0},
               {"back as laid out", laid_out.cx, laid_out.cy, 0, 0}};
  for (const auto& test : cases) {
    ::SetWindowPos(window, nullptr, 0, 0, test.width, test.height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    ::GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, laid_out.cx + test.grown_x) << test.what;
    EXPECT_EQ(frame.bottom - frame.top, laid_out.cy + test.grown_y) << test.what;
    const RECT panel_now = placed(panel);
    const RECT log_now = placed(log);
    EXPECT_EQ(panel_now.right - panel_now.left, panel_before.right - panel_before.left);
    EXPECT_EQ(panel_now.bottom - panel_now.top, panel_before.bottom - panel_before.top);
    EXPECT_EQ(panel_now.left, panel_before.left + test.grown_x / 2) << test.what;
    EXPECT_EQ(log_now.top, log_before.top) << test.what;
    EXPECT_EQ(log_now.right - log_now.left, log_before.right - log_before.left + test.grown_x)
        << test.what;
    EXPECT_EQ(log_now.bottom - log_now.top, log_before.bottom - log_before.top + test.grown_y)
        << test.what;
  }

  // Maximised, the log reaches down to the window's bottom margin, as when laid out.
  RECT client;
  ::GetClientRect(window, &client);
  const LONG bottom_margin = client.bottom - log_before.bottom;
  ::ShowWindow(window, SW_MAXIMIZE);
  Pump();
  ::GetClientRect(window, &client);
  const RECT log_now = placed(log);
  EXPECT_GT(log_now.bottom - log_now.top, log_before.bottom - log_before.top);
  EXPECT_EQ(client.bottom - log_now.bottom, bottom_margin);
  EXPECT_EQ(client.right - log_now.right, log_before.left);

  // Init again lays the window out afresh, in its normal size, as does the next after Done.
  for (const bool done_between : {false, true}) {
    ::ShowWindow(window, SW_MAXIMIZE);
    Pump();
    if (done_between) lcd_.Done();
    ASSERT_TRUE(lcd_.Init());
    Pump();
    EXPECT_FALSE(::IsZoomed(window)) << done_between;
    ::GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, laid_out.cx) << done_between;
    EXPECT_EQ(frame.bottom - frame.top, laid_out.cy) << done_between;
    EXPECT_TRUE(Within(frame, WorkArea())) << done_between;
  }
}

// A host that destroys the window, even with a log catch-up still on its way: the next Init
// shows a new window with the whole log.
TEST_F(VirtualDisplayWin32, DestroyedWindowComesBackWhole) {
  lcd_.SetSizeX(16);
  lcd_.SetSizeY(2);
  ASSERT_TRUE(lcd_.Init());
  Pump();
  lcd_.WriteAt(0, 0, "gone");  // its catch-up is posted, not yet handled
  ASSERT_TRUE(::DestroyWindow(DisplayWindow()));
  Pump();
  EXPECT_EQ(DisplayWindow(), nullptr);
  ASSERT_TRUE(lcd_.Init());
  Pump();
  HWND window = DisplayWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(::IsWindowVisible(window));
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(lines.back(), "CustomCharIndex(8)");  // the last call of the second Init
  const auto gone = std::find(lines.begin(), lines.end(), "Write(\"gone\")");
  ASSERT_NE(gone, lines.end());
  EXPECT_NE(std::find(gone, lines.end(), "Init(16, 2, \"\")"), lines.end());
  HWND heading = Child(window, L"Static");
  EXPECT_EQ(Text(heading).rfind(L"Calls received", 0), 0u);
}

TEST_F(VirtualDisplayWin32, HugeDisplayStaysOnTheScreenAndScrolls) {
  lcd_.SetSizeX(255);
  lcd_.SetSizeY(255);
  lcd_.SetStartParam("scale=8");
  ASSERT_TRUE(lcd_.Init());
  Pump();
  HWND window = DisplayWindow();
  RECT frame;
  ::GetWindowRect(window, &frame);
  EXPECT_TRUE(Within(frame, WorkArea()));
  // Beside the host, not over it: the controls that drive the display stay in reach.
  RECT host;
  RECT common;
  ::GetWindowRect(host_, &host);
  EXPECT_FALSE(::IntersectRect(&common, &frame, &host));
  EXPECT_EQ(Text(window), L"Virtual display 255 \u00d7 255");
  HWND panel = Child(window, L"QuorvelVirtualDisplayPanel");
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(panel, SB_VERT, &info));
  const PanelGeometry geometry(255, 255, 8);
  EXPECT_EQ(info.nMax, geometry.Height() - 1);
  EXPECT_LT(static_cast<int>(info.nPage), geometry.Height());

  // Scrolled to the bottom right, the last cell shows what was written there.
  lcd_.WriteAt(254, 254, "L");
  ::SendMessageW(panel, WM_VSCROLL, SB_BOTTOM, 0);
  ::SendMessageW(panel, WM_HSCROLL, SB_BOTTOM, 0);
  Pump();
  RECT client;
  ::GetClientRect(panel, &client);
  const int left = geometry.DotLeft(254, 0) - (geometry.Width() - client.right);
  const int top = geometry.DotTop(254, 6) - (geometry.Height() - client.bottom);
  const PanelColours colours = ColoursFor(Scheme::BlueWhite, true, 128, 128);
  EXPECT_EQ(PanelPixel(left, top), colours.dot_on);  // the foot of the "L"
}

}  // namespace
}  // namespace quorvel::virtual_display
