// The nested event loop of the recorder rec_nested_loop, with Qt: the host's own application
// object serves it, as it serves a driver's windows in the host.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstring>

// How long the loop runs: long enough for a suite's timer to act within it.
constexpr int kLoopMs = 400;

void RunNestedLoop(const char* parameters) {
  if (parameters && std::strstr(parameters, "events")) {
    // A driver that keeps its own windows alive while it waits for its hardware.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kLoopMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return;
  }
  // A driver that tells of a failure in a modal box of its own, as one that cannot open its
  // port does; here the box closes by itself.
  QMessageBox box(QMessageBox::Warning, QStringLiteral("rec_nested_loop"),
                  QStringLiteral("Could not open COM1"));
  QTimer::singleShot(kLoopMs, &box, &QMessageBox::accept);
  box.exec();
}
