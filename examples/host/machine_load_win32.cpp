#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "machine_load.h"

namespace {

std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

}  // namespace

// Windows keeps no load average: the share of time the processors were busy since the last call
// (since start-up, the first time).
std::string MachineLoad() {
  static std::uint64_t last_idle = 0, last_total = 0;
  FILETIME idle, kernel, user;
  if (!GetSystemTimes(&idle, &kernel, &user)) return {};
  const std::uint64_t idle_ticks = Ticks(idle);
  const std::uint64_t total_ticks = Ticks(kernel) + Ticks(user);  // kernel time includes idle
  const std::uint64_t total = total_ticks - last_total, idle_part = idle_ticks - last_idle;
  last_idle = idle_ticks;
  last_total = total_ticks;
  const unsigned busy = total == 0 ? 0u : static_cast<unsigned>((total - idle_part) * 100 / total);
  char text[32];
  std::snprintf(text, sizeof text, "CPU %u%%", busy);
  return text;
}
