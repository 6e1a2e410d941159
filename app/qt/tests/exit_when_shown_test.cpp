// The start-up benchmark's way of ending a program: with QUORVEL_EXIT_WHEN_SHOWN=1 the event loop
// ends by itself once the first window has been shown and painted, and not before.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "exit_when_shown.h"

namespace {

class CountingWindow : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class ExitWhenShownTest : public QObject {
  Q_OBJECT

 private slots:
  void endsTheLoopOnceTheWindowIsPainted() {
    qputenv("QUORVEL_EXIT_WHEN_SHOWN", "1");
    quorvel::qt::QuitWhenShownIfAsked();
    CountingWindow window;
    window.resize(200, 100);
    bool hung = false;
    // Only a safety net, so that a broken hook fails here instead of hanging the suite.
    QTimer::singleShot(10000, &window, [&hung] {
      hung = true;
      QCoreApplication::exit(1);
    });
    window.show();
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!hung);
    QVERIFY(window.paints > 0);
  }
};

QTEST_MAIN(ExitWhenShownTest)
#include "exit_when_shown_test.moc"
