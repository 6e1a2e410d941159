/*
 * The Win32 host for the display benchmark: a visible STATIC window at the top left, Paint
 * draining the message queue, and memory as the working set.
 */
#include <windows.h>
// after windows.h
#include <psapi.h>

#include "display_bench.h"

namespace quorvel::display_bench {

void Paint() {
  MSG message;
  // PeekMessageW returns at once on an empty queue, so Paint ends when nothing is pending instead
  // of waiting for the next message.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

double MemoryMb() {
  PROCESS_MEMORY_COUNTERS counters{};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

}  // namespace quorvel::display_bench

int main() {
  using namespace quorvel::display_bench;
  // AdjustWindowRect grows this client rectangle to the size of the whole frame, so the window's
  // inside is kHostWidth x kHostHeight.
  RECT frame{0, 0, kHostWidth, kHostHeight};
  ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, nullptr, nullptr);
  ::SetForegroundWindow(host);
  Paint();
  const int result = RunBenchmarks();
  ::DestroyWindow(host);
  return result;
}
