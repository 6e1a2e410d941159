// The virtual display driver as a host drives it: through the component, with the platform's
// own event loop painting its window (Qt on Linux, the Win32 message loop on Windows). Times
// each scenario over repeated runs and reports the median and the slowest run; measures the
// memory a huge window and a long session add. A window of the program's size stands for the
// host's at the top left of the screen, as QuorvelDemo's is when the display opens beside it.
//
// Built for both platforms from this file and the host of each (display_bench_win32.cpp,
// display_bench_qt.cpp; Google Benchmark has no Windows build among Debian's packages), run by
// bench/run-display-bench.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

#include "display_bench.h"

namespace quorvel::display_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

struct Result {
  double median;
  double slowest;
};

// `run` returns the time of one run in ms; `prepare` runs untimed before each.
Result Repeat(int runs, const std::function<void()>& prepare, const std::function<double()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(run());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

void Report(const char* what, Result result, const char* unit, const char* goal) {
  std::printf("%-52s median %9.3f %s  slowest %9.3f %s  (goal: %s)\n", what, result.median, unit,
              result.slowest, unit, goal);
}

bool Open(quorvel::TQuorvel& lcd, int columns, int rows) {
  lcd.SetSizeX(columns);
  lcd.SetSizeY(rows);
  lcd.SetStartParam(lcd.DefaultParamsText());
  const bool opened = lcd.Init();
  Paint();
  return opened;
}

}  // namespace

int RunBenchmarks() {
  quorvel::TQuorvel lcd;
  lcd.SetDLLName(quorvel::platform::ProgramFolder() + "virtual_display.dll");
  const double before_window = MemoryMb();

  // Init of a 255 x 255 display until its window is painted.
  std::vector<double> init_calls;
  const Result init = Repeat(
      10, [&] { lcd.Done(), Paint(); },
      [&] {
        const auto start = Clock::now();
        lcd.SetSizeX(255);
        lcd.SetSizeY(255);
        lcd.SetStartParam(lcd.DefaultParamsText());
        lcd.Init();
        init_calls.push_back(Milliseconds(Clock::now() - start));
        Paint();
        return Milliseconds(Clock::now() - start);
      });
  Report("255 x 255: Init to painted", init, "ms", "< 30 ms");
  std::sort(init_calls.begin(), init_calls.end());
  std::printf("%-52s median %9.3f ms\n", "255 x 255: of which the Init call",
              init_calls[init_calls.size() / 2]);
  const double window_mb = MemoryMb() - before_window;

  // Init again while the window is open, as pressing "Init" twice does: no window to show.
  const Result reinit = Repeat(
      10, [] {},
      [&] {
        const auto start = Clock::now();
        Open(lcd, 255, 255);
        return Milliseconds(Clock::now() - start);
      });
  Report("255 x 255: Init again while shown, to painted", reinit, "ms", "< 30 ms");

  // "Write": 255 full rows through the component, then the one paint they cause.
  std::vector<std::string> rows;
  for (int row = 0; row < 255; ++row) {
    std::string text(255, ' ');
    for (int column = 0; column < 255; ++column) {
      text[static_cast<size_t>(column)] = static_cast<char>('!' + (row + column + 1) % 90);
    }
    rows.push_back(text);
  }
  double paint_after = 0;
  const Result write_all = Repeat(
      10, [&] { std::rotate(rows.begin(), rows.begin() + 1, rows.end()); },
      [&] {
        const auto start = Clock::now();
        for (int row = 0; row < 255; ++row) {
          lcd.WriteAt(0, static_cast<std::uint8_t>(row), rows[static_cast<size_t>(row)]);
        }
        const double calls = Milliseconds(Clock::now() - start);
        const auto painting = Clock::now();
        Paint();
        paint_after = std::max(paint_after, Milliseconds(Clock::now() - painting));
        return calls;
      });
  Report("255 x 255: 255 full rows written (calls only)", write_all, "ms", "< 20 ms");
  std::printf("%-52s slowest %9.3f ms\n", "255 x 255: the one paint after them", paint_after);

  // One write, until the panel shows it.
  int k = 0;
  const Result one = Repeat(
      50, [] {},
      [&] {
        const std::string text(1, static_cast<char>('a' + k % 26));
        const auto start = Clock::now();
        lcd.WriteAt(static_cast<std::uint8_t>(k % 255), static_cast<std::uint8_t>(k % 200), text);
        Paint();
        ++k;
        return Milliseconds(Clock::now() - start);
      });
  Report("255 x 255: one Write to painted", one, "ms", "< 16 ms, one frame");
  std::printf("%-52s %9.1f MB  (goal: < 20 MB)\n", "255 x 255: memory the window adds", window_mb);

  // A small display: the driver's cost per Write.
  lcd.Done();
  Open(lcd, 40, 4);
  const std::string row40(40, 'Q');
  const int writes = 20000;
  const Result per_write = Repeat(
      5, [] { Paint(); },
      [&] {
        const auto start = Clock::now();
        for (int i = 0; i < writes; ++i) {
          lcd.SetPosition(0, i % 4);  // a position each time, as "Write" sends
          lcd.Write(row40);
        }
        return Milliseconds(Clock::now() - start) * 1000.0 / writes;
      });
  Report("40 x 4: SetPosition + Write of a full row", per_write, "us", "< 20 us");

  // A long session: memory stays bounded.
  Paint();
  const double before_session = MemoryMb();
  for (int i = 0; i < 100000; ++i) {
    lcd.SetPosition(i % 40, i % 4);
    if (i % 100 == 0) Paint();
  }
  Paint();
  std::printf("%-52s %9.1f MB  (goal: < 2 MB)\n", "100,000 calls: memory they add",
              MemoryMb() - before_session);
  lcd.Done();
  Paint();
  return 0;
}

}  // namespace quorvel::display_bench
