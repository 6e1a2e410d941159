// The cost of one driver call through the component against calling the entry point directly,
// on the platform it is built for. On 32-bit Windows every component call is checked for what
// the callee leaves on the stack (quorvel/driver_call.h); run under wine there, this shows what
// the check costs, alone and within the component's call. Every component call also reads the
// floating-point control state before and after (quorvel/fp_control.h): the call with that read
// is timed beside the call without it. Each figure is the median of repeated
// runs of a million calls, the paths taking turns so that a slow moment of the machine does not
// fall on one path alone.
//
// Built for both platforms from this one file (Google Benchmark has no Windows build among
// Debian's packages).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace {

using Clock = std::chrono::steady_clock;
using quorvel::TQuorvel;

constexpr int kCalls = 1000000;
constexpr int kRuns = 21;

struct Path {
  const char* name;
  std::function<void(int calls)> run;
  std::vector<double> ns_per_call;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Times the paths in turns; the first round warms up and is not counted.
void Measure(std::vector<Path>& paths, int calls) {
  for (int round = 0; round <= kRuns; ++round) {
    for (Path& path : paths) {
      const auto start = Clock::now();
      path.run(calls);
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
      if (round > 0) path.ns_per_call.push_back(ns / calls);
    }
  }
}

void Report(const char* operation, std::vector<Path>& paths, int calls = kCalls) {
  Measure(paths, calls);
  const double direct = Median(paths.front().ns_per_call);
  for (const Path& path : paths) {
    const double median = Median(path.ns_per_call);
    std::printf("%-14s %-36s median %7.2f ns  %5.2f x direct\n", operation, path.name, median,
                median / direct);
  }
}

}  // namespace

int main() {
  TQuorvel lcd;
  lcd.SetDLLName(quorvel::platform::ProgramFolder() + "benchdrivers/bench_sink.dll");
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  if (!lcd.Init()) {
    std::fprintf(stderr, "the sink driver did not open\n");
    return 2;
  }
  std::printf("driver calls %s\n", QUORVEL_STACK_CHECK
                                       ? "checked for the stack"
                                       : "direct (nothing to check on this platform)");
  const auto write = lcd.EntryPoints().Write;
  const auto set_position = lcd.EntryPoints().SetPosition;
  const std::string line = "Quorvel benchmark";

  std::vector<Path> writes = {
      {"entry point called directly",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) write(line.c_str());
       },
       {}},
      {"the checked call alone",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) quorvel::detail::CallEntry(write, line.c_str());
       },
       {}},
      {"the checked call, FP state read",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) quorvel::detail::CallEntryGuarded(write, line.c_str());
       },
       {}},
      {"TQuorvel::Write",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) lcd.Write(line);
       },
       {}},
  };
  Report("Write", writes);

  // Alternating places, so that every request reaches the driver on each path.
  std::vector<Path> positions = {
      {"entry point called directly",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) set_position((i & 1) + 1, 1);
       },
       {}},
      {"the checked call alone",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) quorvel::detail::CallEntry(set_position, (i & 1) + 1, 1);
       },
       {}},
      {"the checked call, FP state read",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) {
           quorvel::detail::CallEntryGuarded(set_position, (i & 1) + 1, 1);
         }
       },
       {}},
      {"TQuorvel::SetPosition",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) lcd.SetPosition(i & 1, 0);
       },
       {}},
  };
  Report("SetPosition", positions);

  // The same driver in a driver host (quorvel-host beside this program): a Write of a display
  // row's 16 characters is sent without waiting (the host makes it while the next is sent); with
  // an observer every call waits for its answer, a round trip. Fewer calls: each costs
  // microseconds. The in-process Write is the first row, for the ratio.
  TQuorvel hosted;
  // Windows names a program with its ".exe"; this system's separator tells which it is.
  const bool windows = quorvel::platform::PathSeparator() == '\\';
  hosted.SetHostProgram(quorvel::platform::ProgramFolder() + "quorvel-host" +
                        (windows ? ".exe" : ""));
  hosted.SetDLLName(quorvel::platform::ProgramFolder() + "benchdrivers/bench_sink.dll");
  hosted.SetSizeX(16);
  hosted.SetSizeY(2);
  if (!hosted.Init()) {
    std::fprintf(stderr, "the sink driver did not open in the host: %s\n",
                 hosted.LoadError().c_str());
    return 2;
  }
  struct : quorvel::TCallObserver {
    void DriverCalled(const quorvel::TDriverCall&) override {}
  } idle;
  const std::string row = "Quorvel bench 16";
  std::vector<Path> hosted_writes = {
      {"TQuorvel::Write in this process",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) lcd.Write(row);
       },
       {}},
      {"TQuorvel::Write through the host",
       [&](int calls) {
         for (int i = 0; i < calls; ++i) hosted.Write(row);
         hosted.Init();  // waits until the writes sent ahead are made
       },
       {}},
      {"the same, observed (each waits)",
       [&](int calls) {
         hosted.SetCallObserver(&idle);
         for (int i = 0; i < calls; ++i) hosted.Write(row);
         hosted.SetCallObserver(nullptr);
       },
       {}},
  };
  Report("Write 16 chars", hosted_writes, 20000);
  return 0;
}
