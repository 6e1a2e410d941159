// The Windows virtual display beside a host window of the test's own, near each edge of the
// screen: on each Init, and as it grows on the next, its frame stays off the host's frame with its
// title bar on the screen, and the host stays the foreground and active window. Built twice: run
// under wine without a window manager, and with openbox managing wine's windows.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"
#include "win32_window_support.h"

namespace quorvel::virtual_display {
namespace {

using window_testing::DisplayWindow;
using window_testing::Pump;

RECT Frame(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Messages served until the display's frame has stayed put for a while: a window manager frames,
// places and may activate a window some time after it is shown.
void Settle() {
  RECT last{};
  for (int settled = 0, waited = 0; settled < 250 && waited < 5000; waited += 25) {
    Pump();
    ::Sleep(25);
    Pump();
    const RECT now = Frame(DisplayWindow());
    settled = Same(now, last) ? settled + 25 : 0;
    last = now;
  }
}

std::string Described(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

struct HostCase {
  const char* name;
  RECT host;  // the host's frame
};

void PrintTo(const HostCase& test, std::ostream* out) {
  *out << test.name;
}

class Win32Placement : public ::testing::TestWithParam<HostCase> {
 protected:
  void SetUp() override {
    const RECT& at = GetParam().host;
    host_ = ::CreateWindowExW(0, L"EDIT", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, at.left,
                              at.top, at.right - at.left, at.bottom - at.top, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    ::SetForegroundWindow(host_);
    ::SetFocus(host_);
    for (int i = 0; i < 20 && ::GetForegroundWindow() != host_; ++i) {
      Pump();
      ::Sleep(25);
    }
    ASSERT_EQ(::GetForegroundWindow(), host_);
    lcd_.SetDLLName(platform::ProgramFolder() + "virtual_display.dll");
  }
  void TearDown() override {
    lcd_.Done();
    Pump();
    ::DestroyWindow(host_);
    Pump();
  }

  HWND host_ = nullptr;
  TQuorvel lcd_;
};

TEST_P(Win32Placement, OffTheHostOnTheScreenAndNotActive) {
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The first Init, then Init again larger and larger, as a person tries sizes.
  const struct {
    int columns, rows;
    const char* parameters;
  } steps[] = {{16, 2, "scale=3"}, {40, 4, "scale=3"}, {40, 4, "scale=8"}, {80, 8, "scale=8"}};
  for (const auto& step : steps) {
    lcd_.SetSizeX(step.columns);
    lcd_.SetSizeY(step.rows);
    lcd_.SetStartParam(step.parameters);
    ASSERT_TRUE(lcd_.Init());
    Settle();
    HWND window = DisplayWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(::IsWindowVisible(window));
    const RECT frame = Frame(window);
    const RECT host = Frame(host_);
    RECT common;
    SCOPED_TRACE(std::to_string(step.columns) + " x " + std::to_string(step.rows) + " " +
                 step.parameters + ": display " + Described(frame) + ", host " + Described(host));
    EXPECT_FALSE(::IntersectRect(&common, &frame, &host));
    // Wholly on the work area, so its title bar is too: it can be dragged.
    EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
                frame.bottom <= work.bottom);
    EXPECT_EQ(::GetForegroundWindow(), host_);
    EXPECT_EQ(::GetActiveWindow(), host_);
    EXPECT_EQ(::GetFocus(), host_);
  }
}

// Near each edge of the 1280 x 1024 screen, and one large in the middle that leaves no strip
// the display fits whole.
INSTANTIATE_TEST_SUITE_P(Hosts, Win32Placement,
                         ::testing::Values(HostCase{"TopLeft", {10, 10, 570, 435}},
                                           HostCase{"RightEdge", {710, 10, 1270, 435}},
                                           HostCase{"BottomEdge", {10, 590, 570, 1015}},
                                           HostCase{"LargeInTheMiddle", {260, 210, 1020, 790}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quorvel::virtual_display
