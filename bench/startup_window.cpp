// The yardstick for QuorvelDemo's start-up: a bare Qt window of the same size and title, with
// nothing in it and the toolkit's defaults, that ends as the program does when timed
// (QUORVEL_EXIT_WHEN_SHOWN=1). Run by bench/run-startup-bench.sh.
#include <QApplication>
#include <QWidget>

#include "exit_when_shown.h"
#include "quorvel/app/form_layout.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  quorvel::qt::QuitWhenShownIfAsked();
  QWidget window;
  window.setWindowTitle(QString::fromUtf8(quorvel::app::kAppTitle.data(),
                                          static_cast<qsizetype>(quorvel::app::kAppTitle.size())));
  window.resize(quorvel::app::kClientWidth, quorvel::app::kClientHeight);
  window.show();
  return QApplication::exec();
}
