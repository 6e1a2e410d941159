// For timing start-up: with QUORVEL_EXIT_WHEN_SHOWN=1 in the environment the program ends once
// its first window has been exposed, that is shown and painted. bench/run-startup-bench.sh times
// the program and a bare Qt window this same way, from launch to that point.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>

namespace quorvel::qt {

class QuitWhenFirstExposed : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!quitting_ && event->type() == QEvent::Expose) {
      const auto* window = qobject_cast<QWindow*>(watched);
      if (window && window->isExposed()) {
        quitting_ = true;
        // Queued: the window paints while it handles this very event.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
      }
    }
    return false;
  }

 private:
  bool quitting_ = false;
};

// Call once the application object exists.
inline void QuitWhenShownIfAsked() {
  if (qEnvironmentVariableIntValue("QUORVEL_EXIT_WHEN_SHOWN") != 1) return;
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new QuitWhenFirstExposed(application));
}

}  // namespace quorvel::qt
