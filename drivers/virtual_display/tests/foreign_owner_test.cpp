// The virtual display in a host process of its own, as QuorvelDemo binds drivers: the host has no
// Qt and no window of its own, and runs no event loop. The program's window belongs to another X
// client (here a window of the test's own Xlib connection, which the driver's Qt does not know)
// and is named in QUORVEL_OWNER_WINDOW. In a real X server, with and without a window manager:
// the display opens off that window and wholly on the screen, leaves it the active one, and
// repaints while the host is idle, served through the host's idle service alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "idle_service.h"
#include "owner_window.h"
#include "qt_window_support.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

// Xlib's macros (None, Bool, Status...) clash with Qt's names: included last.
#include "x_server_support.h"

namespace quorvel::virtual_display {
namespace {

using window_testing::Described;
using window_testing::DriverWindow;
using window_testing::XServer;

// The host's idle loop, for `milliseconds`: what it serves is all that runs the driver's Qt.
void Idle(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    idle_service::ServeIdleCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(idle_service::kServeIntervalMs));
  }
}

struct OwnerCase {
  const char* name;
  QRect client;  // the owner window's client area
};

void PrintTo(const OwnerCase& test, std::ostream* out) {
  *out << test.name;
}

class ForeignOwner : public ::testing::TestWithParam<OwnerCase> {
 protected:
  static void SetUpTestSuite() {
    // The host's own: no Qt application before the driver makes one.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }

  void SetUp() override {
    ASSERT_TRUE(x_.Open()) << "needs an X server: run under scripts/with-x-server.sh";
    managed_ = x_.WindowManagerRuns();
    owner_ = x_.CreateWindow(GetParam().client, 0xFFFFFF, false, "owner");
    // A window manager that has only just started may pass over the first request to show a
    // window (openbox, now and then): it is asked again.
    for (int waited = 0; waited < 15000 && !Shown(); waited += 25) {
      if (waited > 0 && waited % 2000 == 0) {
        std::fprintf(stderr, "owner window not shown after %d ms: mapped again\n", waited);
        x_.Map(owner_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(Shown()) << "the owner window was not shown: viewable " << x_.Viewable(owner_)
                         << ", framed " << x_.Reparented(owner_);
    x_.Activate(owner_);
    for (int waited = 0; waited < 5000 && !OwnerHasKeyboard(); waited += 25) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(OwnerHasKeyboard());
    ::setenv(owner_window::kVariable, owner_window::Format(owner_).c_str(), 1);
    lcd_.SetDLLName(platform::ProgramFolder() + "virtual_display.dll");
  }

  void TearDown() override {
    lcd_.Done();
    Idle(100);
    ::unsetenv(owner_window::kVariable);
    if (owner_) x_.Destroy(owner_);
  }

  // Mapped, and framed when a window manager runs.
  bool Shown() const { return x_.Viewable(owner_) && (!managed_ || x_.Reparented(owner_)); }

  bool OwnerHasKeyboard() const {
    return managed_ ? x_.ActiveWindow() == owner_ : x_.Focus() == owner_;
  }

  // Idle until the display's frame has stayed put for a while: a window manager frames, places
  // and may activate a window some time after it is shown.
  QRect Settled(QWidget* window) const {
    QRect frame;
    for (int settled = 0, waited = 0; settled < (managed_ ? 250 : 50) && waited < 5000;
         waited += 25) {
      Idle(25);
      x_.Sync();
      const QRect now = x_.Frame(window->winId());
      settled = now == frame ? settled + 25 : 0;
      frame = now;
    }
    return frame;
  }

  XServer x_;
  bool managed_ = false;
  Window owner_ = 0;
  TQuorvel lcd_;
};

TEST_P(ForeignOwner, OpensOffTheOwnerOnTheScreenAndLeavesItTheKeyboard) {
  const QRect screen(0, 0, 1280, 1024);  // scripts/with-x-server.sh's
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
    QWidget* window = DriverWindow();
    ASSERT_NE(window, nullptr);
    const QRect frame = Settled(window);
    const QRect owner = x_.Frame(owner_);
    SCOPED_TRACE(std::to_string(step.columns) + " x " + std::to_string(step.rows) + " " +
                 step.parameters + ": display " + Described(frame).toStdString() + ", owner " +
                 Described(owner).toStdString());
    EXPECT_TRUE(x_.Viewable(window->winId()));
    EXPECT_FALSE(frame.intersects(owner));
    // Wholly on the screen, so its title bar is too: it can be dragged.
    EXPECT_TRUE(screen.contains(frame));
    if (managed_) {
      // The window manager drew a title bar above the client area.
      EXPECT_GT(window->geometry().top(), frame.top());
      EXPECT_EQ(x_.ActiveWindow(), owner_);
    } else {
      EXPECT_EQ(x_.Focus(), owner_);
    }
  }
}

TEST_P(ForeignOwner, RepaintsWhileTheHostIsIdle) {
  lcd_.SetSizeX(20);
  lcd_.SetSizeY(4);
  lcd_.SetStartParam("scale=3");
  ASSERT_TRUE(lcd_.Init());
  lcd_.WriteAt(0, 0, "drawn while idle");
  QWidget* window = DriverWindow();
  ASSERT_NE(window, nullptr);
  const QRect frame = Settled(window);
  const Window shown = window->winId();
  const std::vector<std::uint32_t> before = x_.Pixels(shown);
  ASSERT_FALSE(before.empty());

  // A window of another client laid over the display and taken away: the server asks the
  // display to paint what it uncovered, and only the host's idle loop has it done.
  const Window cover = x_.CreateWindow(frame, 0xFF0000, true, "cover");
  Idle(100);
  x_.Destroy(cover);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(x_.Pixels(shown), before) << "uncovered, the window showed its pixels unasked";
  Idle(300);
  EXPECT_EQ(x_.Pixels(shown), before) << "the window was not painted again while the host idled";
}

// Near each edge of the 1280 x 1024 screen, and one large in the middle that leaves no strip the
// display fits whole.
INSTANTIATE_TEST_SUITE_P(Owners, ForeignOwner,
                         ::testing::Values(OwnerCase{"TopLeft", {10, 30, 560, 400}},
                                           OwnerCase{"RightEdge", {700, 30, 560, 400}},
                                           OwnerCase{"BottomEdge", {10, 600, 560, 400}},
                                           OwnerCase{"LargeInTheMiddle", {260, 230, 760, 560}}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quorvel::virtual_display
