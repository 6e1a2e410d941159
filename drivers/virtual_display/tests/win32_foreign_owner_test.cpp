// The Windows virtual display in a host process of its own, as QuorvelDemo binds drivers: the
// host has no window, the program's window belongs to another process (a small program of the
// suite's own) and is named in QUORVEL_OWNER_WINDOW, and all the host does for the display between
// calls is serve its thread's messages while it waits. The display opens off that window and on
// the work area, leaves it the foreground window, and catches its log up while the host idles.
// Built twice: run under wine without a window manager, and with openbox managing wine's windows.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "owner_window.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"
#include "win32_window_support.h"
#include "win_handles.h"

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

std::string Described(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// The host's idle loop, for `milliseconds`: it waits for its channel or a message, and serves
// the messages of its thread's windows.
void Idle(DWORD milliseconds) {
  const ULONGLONG until = ::GetTickCount64() + milliseconds;
  for (ULONGLONG now = ::GetTickCount64(); now < until; now = ::GetTickCount64()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
    Pump();
  }
}

// Idle until the display's frame has stayed put for a while: a window manager frames, places and
// may activate a window some time after it is shown.
void Settle() {
  RECT last{};
  for (int settled = 0, waited = 0; settled < 250 && waited < 5000; waited += 25) {
    Idle(25);
    const RECT now = Frame(DisplayWindow());
    settled = Same(now, last) ? settled + 25 : 0;
    last = now;
  }
}

// The program: its window in a process of its own, closed with it.
class OwnerProcess {
 public:
  explicit OwnerProcess(const RECT& frame) {
    std::string command = "\"" + platform::ProgramFolder() + "quorvel_test_owner_window.exe\"";
    for (const LONG value :
         {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top}) {
      command += " " + std::to_string(value);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &started)) {
      return;
    }
    process_ = win32::UniqueHandle(started.hProcess);
    win32::UniqueHandle thread(started.hThread);
    for (int waited = 0; waited < 10000 && !window_; waited += 25) {
      ::Sleep(25);
      HWND found = ::FindWindowW(L"QuorvelTestOwner", nullptr);
      if (found && ::IsWindowVisible(found)) window_ = found;
    }
  }
  ~OwnerProcess() {
    if (!process_) return;
    if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.get(), 1);
    }
  }
  OwnerProcess(const OwnerProcess&) = delete;
  OwnerProcess& operator=(const OwnerProcess&) = delete;
  HWND Window() const { return window_; }

 private:
  win32::UniqueHandle process_;
  HWND window_ = nullptr;
};

// The last line the display's log shows.
std::wstring LastLogLine() {
  HWND log = ::FindWindowExW(DisplayWindow(), nullptr, L"ListBox", nullptr);
  const LRESULT count = ::SendMessageW(log, LB_GETCOUNT, 0, 0);
  if (count <= 0) return {};
  const auto last = static_cast<WPARAM>(count - 1);
  std::wstring line(static_cast<size_t>(::SendMessageW(log, LB_GETTEXTLEN, last, 0)), L'\0');
  ::SendMessageW(log, LB_GETTEXT, last, reinterpret_cast<LPARAM>(line.data()));
  return line;
}

struct OwnerCase {
  const char* name;
  RECT owner;  // the owner window's frame
};

void PrintTo(const OwnerCase& test, std::ostream* out) {
  *out << test.name;
}

class Win32ForeignOwner : public ::testing::TestWithParam<OwnerCase> {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.Window(), nullptr) << "the owner process showed no window";
    for (int i = 0; i < 200 && ::GetForegroundWindow() != owner_.Window(); ++i) Idle(25);
    ASSERT_EQ(::GetForegroundWindow(), owner_.Window());
    const auto id = reinterpret_cast<std::uintptr_t>(owner_.Window());
    ::SetEnvironmentVariableA(owner_window::kVariable, owner_window::Format(id).c_str());
    lcd_.SetDLLName(platform::ProgramFolder() + "virtual_display.dll");
  }
  void TearDown() override {
    lcd_.Done();
    Idle(50);
    ::SetEnvironmentVariableA(owner_window::kVariable, nullptr);
  }

  OwnerProcess owner_{GetParam().owner};
  TQuorvel lcd_;
};

TEST_P(Win32ForeignOwner, OpensOffTheOwnerOnTheWorkAreaAndLeavesItTheForeground) {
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
    const RECT frame = Frame(window);
    const RECT owner = Frame(owner_.Window());
    RECT common;
    SCOPED_TRACE(std::to_string(step.columns) + " x " + std::to_string(step.rows) + " " +
                 step.parameters + ": display " + Described(frame) + ", owner " + Described(owner));
    // Shown by the host's message loop, on the thread that made the calls: the one the host
    // serves.
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), ::GetCurrentThreadId());
    EXPECT_FALSE(::IntersectRect(&common, &frame, &owner));
    // Wholly on the work area, so its title bar is too: it can be dragged.
    EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
                frame.bottom <= work.bottom);
    EXPECT_EQ(::GetForegroundWindow(), owner_.Window());
  }
}

TEST_P(Win32ForeignOwner, CatchesItsLogUpWhileTheHostIdles) {
  lcd_.SetSizeX(20);
  lcd_.SetSizeY(4);
  lcd_.SetStartParam("scale=3");
  ASSERT_TRUE(lcd_.Init());
  Settle();
  lcd_.WriteAt(0, 0, "while idle");
  const std::wstring written = L"Write(\"while idle\")";
  // The log catches up from the host's message loop, not within the call.
  EXPECT_EQ(LastLogLine().find(written), std::wstring::npos);
  Idle(200);
  EXPECT_NE(LastLogLine().find(written), std::wstring::npos);
}

// Near each edge of the 1280 x 1024 screen, and one large in the middle that leaves no strip the
// display fits whole.
INSTANTIATE_TEST_SUITE_P(Owners, Win32ForeignOwner,
                         ::testing::Values(OwnerCase{"TopLeft", {10, 10, 570, 435}},
                                           OwnerCase{"RightEdge", {710, 10, 1270, 435}},
                                           OwnerCase{"BottomEdge", {10, 590, 570, 1015}},
                                           OwnerCase{"LargeInTheMiddle", {260, 210, 1020, 790}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quorvel::virtual_display
