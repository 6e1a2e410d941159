// What the display benchmark needs from the host's toolkit: one implementation per platform
// (display_bench_win32.cpp, display_bench_qt.cpp), each with the host window and main().
#pragma once

namespace quorvel::display_bench {

// The program's window: 474 x 387 pixels inside its frame.
inline constexpr int kHostWidth = 474;
inline constexpr int kHostHeight = 387;

// Runs the event loop until it has nothing left to do: what was invalidated is painted.
void Paint();

// Memory the process holds in RAM (its working set, or resident set), in MB.
double MemoryMb();

// Runs and reports every scenario with the host window shown; the program's exit status.
int RunBenchmarks();

}  // namespace quorvel::display_bench
