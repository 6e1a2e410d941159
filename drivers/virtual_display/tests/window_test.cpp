// The built virtual display driver, loaded through the component as the program loads it, after
// a typical run: the panel in its window shows what was written.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "model/display_model.h"
#include "model/panel_renderer.h"
#include "qt_window_support.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

using namespace quorvel::virtual_display;

namespace {

using quorvel::virtual_display::window_testing::Described;
using quorvel::virtual_display::window_testing::DriverWindow;

// Every test hands this path to SetDLLName, so each one loads the same built driver from beside
// the test program, as the program itself would.
std::string DriverPath() {
  return quorvel::platform::ProgramFolder() + "virtual_display.dll";
}

// The alpha channel is dropped so that a grabbed pixel can be compared with ==, dot for dot,
// against the Rgb values in PanelColours.
Rgb ToRgb(QRgb pixel) {
  return {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
          static_cast<std::uint8_t>(qBlue(pixel))};
}

}  // namespace

// Each slot makes its own TQuorvel and ends with Done; the driver's window outlives a Done,
// hidden, so a later slot may find the window an earlier one left.
class VirtualDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void typicalRunShowsTextAndCustomCharacter() {
    quorvel::TQuorvel lcd;
    lcd.SetDLLName(DriverPath());
    QCOMPARE(lcd.DriverNameText(), std::string("Quorvel virtual display"));
    QCOMPARE(lcd.DefaultParamsText(), std::string(kDefaultParameters));
    // Before any Init the driver's window either does not exist yet or is still hidden after an
    // earlier Done.
    QVERIFY(!DriverWindow() || !DriverWindow()->isVisible());

    lcd.SetSizeX(16);
    lcd.SetSizeY(2);
    lcd.SetStartParam(lcd.DefaultParamsText());
    QVERIFY(lcd.Init());
    // After Init the custom characters answer to codes 8 to 15, so CharCodes()[0] is 8 and the
    // second line below is sixteen copies of code 8, each showing custom character 0.
    QCOMPARE(lcd.CharCodes(), (quorvel::TCharCodes{8, 9, 10, 11, 12, 13, 14, 15}));
    QWidget* window = DriverWindow();
    QVERIFY(window && window->isVisible());

    lcd.WriteAt(0, 0, "Hi \xE9");
    lcd.CustomChar(0, quorvel::TCustomCharRows{4, 10, 10, 21, 21, 10, 10, 4});
    lcd.WriteAt(0, 1, std::string(16, static_cast<char>(lcd.CharCodes()[0])));
    // Both set to 255 so that the colours worked out below with ColoursFor(..., 255, 255) are the
    // ones the panel was painted in.
    lcd.SetContrast(255);
    lcd.SetBrightness(255);

    auto* panel = window->findChild<QWidget*>(QStringLiteral("panel"));
    QVERIFY(panel);
    // The panel is rendered into an image rather than read from the screen, so the check does not
    // depend on the window being uncovered.
    const QImage picture = panel->grab().toImage();
    const PanelGeometry geometry(16, 2, 3);
    // The default parameters give scale=3, as the log line checked below shows, so the panel's
    // size must be that of a 16 × 2 geometry at scale 3.
    QCOMPARE(picture.size(), QSize(geometry.Width(), geometry.Height()));
    const PanelColours colours = ColoursFor(Scheme::BlueWhite, true, 255, 255);

    auto check_cell = [&](int column, int row, const Glyph& glyph) {
      for (int dot_y = 0; dot_y < 8; ++dot_y) {
        for (int dot_x = 0; dot_x < 5; ++dot_x) {
          // A glyph row holds five dots with the leftmost in bit 4: row value 21 is 10101 in
          // binary, so dots 0, 2 and 4 are set and dots 1 and 3 are off.
          const bool set = (glyph[static_cast<size_t>(dot_y)] >> (4 - dot_x)) & 1;
          const Rgb seen =
              ToRgb(picture.pixel(geometry.DotLeft(column, dot_x), geometry.DotTop(row, dot_y)));
          QVERIFY2(seen == (set ? colours.dot_on : colours.dot_off),
                   qPrintable(QStringLiteral("cell %1,%2 dot %3,%4")
                                  .arg(column)
                                  .arg(row)
                                  .arg(dot_x)
                                  .arg(dot_y)));
        }
      }
    };
    check_cell(0, 0, *FontGlyph('H'));
    check_cell(1, 0, *FontGlyph('i'));
    check_cell(3, 0, *FontGlyph(0xE9));
    // Column 4 was never written, so it is checked against a Glyph with every row 0: each of its
    // dots must show dot_off.
    check_cell(4, 0, Glyph{});
    for (int column = 0; column < 16; ++column)
      check_cell(column, 1, Glyph{4, 10, 10, 21, 21, 10, 10, 4});

    // The log shows what the driver received, newest last, once the event loop has run.
    QCoreApplication::processEvents();
    const QString log = window->findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText();
    QVERIFY(log.contains(QStringLiteral("Init(16, 2, \"scale=3;scheme=blue-white\")")));
    QVERIFY(log.endsWith(QStringLiteral("SetBrightness(255)")));

    // Backlight off: the bare panel darkens.
    const QRgb before = picture.pixel(0, 0);
    lcd.SetBackLight(false);
    // A fresh grab is needed, since the picture above holds the panel as it was before
    // SetBackLight.
    const QRgb after = panel->grab().toImage().pixel(0, 0);
    QVERIFY(qGray(after) < qGray(before));

    // Done hides the window without destroying it: the same pointer is still valid for the check
    // below.
    lcd.Done();
    QVERIFY(!window->isVisible());
  }

  void badParametersFallBackToTheDefaults() {
    QWidget host;  // the window opens to its right, where there is room
    host.setGeometry(10, 10, 200, 150);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    quorvel::TQuorvel lcd;
    lcd.SetDLLName(DriverPath());
    lcd.SetSizeX(4);
    lcd.SetSizeY(1);
    lcd.SetStartParam("scale=42");
    QVERIFY(lcd.Init());
    // The log is filled from the event loop, so events are served before the log text is read.
    QCoreApplication::processEvents();
    QWidget* window = DriverWindow();
    const QString log = window->findChild<QPlainTextEdit*>(QStringLiteral("log"))->toPlainText();
    QVERIFY(log.contains(QStringLiteral("bad parameters")));
    // The window's left edge lies past the host's right edge, so the two frames do not overlap.
    QVERIFY(window->frameGeometry().left() > host.frameGeometry().right());
    QVERIFY(
        QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry()));
    // The driver fell back to scale=3 rather than 42, so the panel has the size of a 4 × 1
    // geometry at scale 3.
    const PanelGeometry geometry(4, 1, 3);
    QCOMPARE(window->findChild<QWidget*>(QStringLiteral("panel"))->size(),
             QSize(geometry.Width(), geometry.Height()));
    lcd.Done();
  }

  void growingWhileShownStaysOnTheScreen() {
    QWidget host;
    host.setGeometry(10, 10, 300, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    quorvel::TQuorvel lcd;
    lcd.SetDLLName(DriverPath());
    // The available geometry leaves out the screen's reserved areas, so "contains" also means the
    // title bar can be reached and dragged.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // "Init" pressed again with a larger display while the window is open: it grows in place.
    const struct {
      int columns, rows;
      const char* parameters;
    } sizes[] = {{16, 2, "scale=3"}, {40, 4, "scale=8"}, {255, 255, "scale=8"}, {8, 1, "scale=1"}};
    for (const auto& size : sizes) {
      lcd.SetSizeX(size.columns);
      lcd.SetSizeY(size.rows);
      lcd.SetStartParam(size.parameters);
      QVERIFY(lcd.Init());
      QCoreApplication::processEvents();
      QWidget* window = DriverWindow();
      QVERIFY(window && window->isVisible());
      const QRect frame = window->frameGeometry();
      QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1 x %2: %3")
                                                         .arg(size.columns)
                                                         .arg(size.rows)
                                                         .arg(Described(frame))));
    }
    lcd.Done();
  }

  // Beside the window Init was pressed in, whatever else is shown: a tool tip, another window.
  void opensBesideTheHostWhateverElseIsShown() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Several of each, so that no order of the application's list of windows hides a wrong pick.
    std::vector<std::unique_ptr<QWidget>> others;
    for (int i = 0; i < 4; ++i) {
      // The tool tips stack upwards from the bottom right, 40 pixels apart, and the plain windows
      // are staggered 10 pixels apart, all away from the host at 10,10.
      others.push_back(std::make_unique<QWidget>(nullptr, Qt::ToolTip));
      others.back()->setGeometry(available.right() - 150, available.bottom() - 60 - 40 * i, 100,
                                 30);
      others.push_back(std::make_unique<QWidget>());
      others.back()->setGeometry(available.right() - 320 - 10 * i, available.bottom() - 260, 300,
                                 200);
    }
    for (auto& other : others) other->show();
    QWidget host;
    host.setWindowTitle(QStringLiteral("host"));
    host.setGeometry(10, 10, 300, 200);
    host.show();
    host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    quorvel::TQuorvel lcd;
    lcd.SetDLLName(DriverPath());
    lcd.SetSizeX(16);
    lcd.SetSizeY(2);
    lcd.SetStartParam("scale=3");
    QVERIFY(lcd.Init());
    QCoreApplication::processEvents();
    QWidget* window = DriverWindow();
    QVERIFY(window && window->isVisible());
    const QRect frame = window->frameGeometry();
    // Beside the host means to its right, within a gap of less than 40 pixels, with the two
    // frames' tops level.
    QVERIFY2(frame.left() > host.frameGeometry().right() &&
                 frame.left() < host.frameGeometry().right() + 40 &&
                 frame.top() == host.frameGeometry().top(),
             qPrintable(QStringLiteral("%1 beside a host at %2")
                            .arg(Described(frame))
                            .arg(Described(host.frameGeometry()))));
    lcd.Done();
  }

  void hugeDisplayStaysOnTheScreenAndScrolls() {
    QWidget host;
    host.setWindowTitle(QStringLiteral("host"));
    host.setGeometry(10, 10, 300, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    quorvel::TQuorvel lcd;
    lcd.SetDLLName(DriverPath());
    lcd.SetSizeX(255);
    lcd.SetSizeY(255);
    lcd.SetStartParam("scale=8");
    QVERIFY(lcd.Init());
    QCoreApplication::processEvents();
    QWidget* window = DriverWindow();
    QVERIFY(window && window->isVisible());
    // The title carries the display's size with a multiplication sign between columns and rows.
    QCOMPARE(window->windowTitle(), QString::fromUtf8("Virtual display 255 \u00d7 255"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(Described(window->frameGeometry())));
    // Beside the host, not over it: the controls that drive the display stay in reach.
    QVERIFY(!window->frameGeometry().intersects(host.frameGeometry()));
    auto* scroll = window->findChild<QScrollArea*>();
    QVERIFY(scroll);
    // A maximum above 0 means the panel is taller than the visible area, so it has to scroll
    // rather than push the window off the screen.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("heading"))
                ->text()
                .startsWith(QStringLiteral("Calls received")));
    lcd.Done();
  }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots one after
// another; the moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(VirtualDisplayTest)
#include "window_test.moc"
