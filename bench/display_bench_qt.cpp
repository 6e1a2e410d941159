/*
 * The Qt host for the display benchmark: a plain window at the top left, Paint draining pending
 * events, and memory read as the resident set from /proc.
 */
#include <QApplication>
#include <QWidget>
#include <fstream>
#include <string>

#include "display_bench.h"

namespace quorvel::display_bench {

void Paint() {
  QCoreApplication::processEvents();
}

double MemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    // The kernel gives VmRSS in kB; when no such line is found the result is 0.
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0;
}

}  // namespace quorvel::display_bench

int main(int argc, char* argv[]) {
  using namespace quorvel::display_bench;
  QApplication application(argc, argv);
  QWidget host;
  host.setWindowTitle(QStringLiteral("host"));
  host.setGeometry(0, 0, kHostWidth, kHostHeight);
  host.show();
  Paint();
  return RunBenchmarks();
}
