// The built virtual display in a real X server, with and without a window manager: on each Init,
// and as it grows on the next, its frame stays off the host's frame with its title bar on the
// screen, and the host's window stays the active one. Frames are read from the X server itself
// (the window manager's frame window), not from Qt's idea of them.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>

#include "qt_window_support.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

// Xlib's macros (None, Bool, Status...) clash with Qt's names: included last.
#include "x_server_support.h"

namespace {

using quorvel::virtual_display::window_testing::Described;
using quorvel::virtual_display::window_testing::DriverWindow;
using quorvel::virtual_display::window_testing::XServer;

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !x_.Open()) {
      QFAIL("needs an X server: run under scripts/with-x-server.sh with QT_QPA_PLATFORM=xcb");
    }
    managed_ = x_.WindowManagerRuns();
    qInfo("window manager: %s", managed_ ? "yes" : "none");
  }

  void offTheHostAndNotActive_data() {
    QTest::addColumn<QRect>("host_area");  // the host's client area
    // Near each edge of the screen, and one large in the middle that leaves no strip the
    // display fits whole.
    QTest::newRow("top left") << QRect(10, 30, 560, 400);
    QTest::newRow("right edge") << QRect(700, 30, 560, 400);
    QTest::newRow("bottom edge") << QRect(10, 600, 560, 400);
    QTest::newRow("large in the middle") << QRect(260, 230, 760, 560);
  }

  void offTheHostAndNotActive() {
    QFETCH(QRect, host_area);
    QWidget host;
    host.setWindowTitle(QStringLiteral("host"));
    host.setGeometry(host_area);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    if (managed_) QTRY_VERIFY(x_.ActiveWindow() == host.winId());

    quorvel::TQuorvel lcd;
    lcd.SetDLLName(quorvel::platform::ProgramFolder() + "virtual_display.dll");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The first Init, then Init again larger and larger, as a person tries sizes.
    const struct {
      int columns, rows;
      const char* parameters;
    } steps[] = {{16, 2, "scale=3"}, {40, 4, "scale=3"}, {40, 4, "scale=8"}, {80, 8, "scale=8"}};
    for (const auto& step : steps) {
      lcd.SetSizeX(step.columns);
      lcd.SetSizeY(step.rows);
      lcd.SetStartParam(step.parameters);
      QVERIFY(lcd.Init());
      QWidget* window = DriverWindow();
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      // Time for the window manager to frame it, place it and give it the focus if it would:
      // until its frame has stayed put for a while.
      QRect frame;
      for (int settled = 0, waited = 0; settled < (managed_ ? 250 : 50) && waited < 5000;
           waited += 25) {
        QTest::qWait(25);
        x_.Sync();
        const QRect now = x_.Frame(window->winId());
        settled = now == frame ? settled + 25 : 0;
        frame = now;
      }
      const QRect host_frame = x_.Frame(host.winId());
      const QString what = QStringLiteral("%1 x %2 %3: display %4 (Qt: %5), host %6")
                               .arg(step.columns)
                               .arg(step.rows)
                               .arg(QString::fromLatin1(step.parameters))
                               .arg(Described(frame))
                               .arg(Described(window->frameGeometry()))
                               .arg(Described(host_frame));
      QVERIFY2(!frame.intersects(host_frame), qPrintable(what));
      // Wholly on the screen, so its title bar is too: it can be dragged.
      QVERIFY2(screen.contains(frame), qPrintable(what));
      if (managed_) {
        // The window manager drew a title bar above the client area.
        QVERIFY2(window->geometry().top() > frame.top(), qPrintable(what));
        QVERIFY2(x_.ActiveWindow() == host.winId(), qPrintable(what));
      } else {
        QVERIFY2(x_.Focus() != window->winId(), qPrintable(what));
      }
      QVERIFY2(QApplication::activeWindow() == &host, qPrintable(what));
      QVERIFY2(!window->isActiveWindow(), qPrintable(what));
    }
    lcd.Done();
  }

 private:
  XServer x_;
  bool managed_ = false;
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
