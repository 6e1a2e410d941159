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
void Measure(std::vector<Path>& paths) {
  for (int round = 0; round <= kRuns; ++round) {
    for (Path& path : paths) {
      const auto start = Clock::now();
      path.run(kCalls);
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
      if (round > 0) path.ns_per_call.push_back(ns / kCalls);
    }
  }
}

void Report(const char* operation, std::vector<Path>& paths) {
  Measure(paths);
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
  return 0;
}
