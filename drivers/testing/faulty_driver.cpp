// Drivers with one fault each, as their authors get them wrong, for the checker's suites (and
// one slow but sound). The three required entry points, DISPLAYDLL_DriverName and
// DISPLAYDLL_CustomCharIndex; which fault is a build option.
#ifdef QUORVEL_FAULT_CXX_NAMES
#define DISPLAYDLL_NO_PROTOTYPES  // the header's declarations would give the C names
#endif
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "quorvel/displaydll.h"

// A C++ name instead of a C one: what leaving out extern "C" gives.
#ifdef QUORVEL_FAULT_CXX_NAMES
#define FAULTY_API(result) DISPLAYDLL_EXPORT result DISPLAYDLL_CALL
#else
#define FAULTY_API(result) DISPLAYDLL_API(result)
#endif

#ifdef QUORVEL_FAULT_THREAD_OVERFLOW_MS
namespace {
// Recurses until its thread's stack is spent: the depth that would end it is never reached.
volatile int deepest = -1;
[[gnu::noinline]] int Deeper(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth == deepest) return 0;
  return Deeper(depth + 1) + frame[0];
}
}  // namespace
#endif
#ifdef QUORVEL_FAULT_FP_LOAD
// Start-up code that leaves the rounding changed, as a library built with its own
// floating-point settings can.
[[maybe_unused]] static const int fp_set_at_load = std::fesetround(FE_TOWARDZERO);
#endif

FAULTY_API(void)
DISPLAYDLL_Init(uint32_t, uint32_t, const char*, uint8_t* success) {
#ifdef QUORVEL_FAULT_CRASH_INIT
  volatile uint8_t* nowhere = nullptr;
  *nowhere = 1;
#endif
#ifdef QUORVEL_FAULT_BREAKPOINT_INIT
  // A breakpoint left in the code, as a debugging session leaves one.
  __asm__ volatile("int3");
#endif
#ifdef QUORVEL_FAULT_EXIT_INIT
  std::exit(QUORVEL_FAULT_EXIT_INIT);
#endif
#ifdef QUORVEL_FAULT_BARE_EXIT_INIT
  // _exit: no atexit handlers, no clean-up, only the status.
  std::_Exit(QUORVEL_FAULT_BARE_EXIT_INIT);
#endif
#ifdef QUORVEL_FAULT_THREAD_CRASH_MS
  // A worker that crashes a while after Init has returned.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(QUORVEL_FAULT_THREAD_CRASH_MS));
    volatile uint8_t* nowhere = nullptr;
    *nowhere = 1;
  }).detach();
#endif
#ifdef QUORVEL_FAULT_THREAD_OVERFLOW_MS
  // A worker that overflows its stack a while after Init has returned.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(QUORVEL_FAULT_THREAD_OVERFLOW_MS));
    Deeper(1);
  }).detach();
#endif
#ifdef QUORVEL_FAULT_FP_INIT
  // Rounding changed for the driver's own arithmetic and not set back.
  std::fesetround(FE_UPWARD);
#endif
#if defined(QUORVEL_FAULT_FLAG_BYTES)
  // TRUE through a flag declared wider than one byte (BOOL*, uint32_t*), little-endian.
  const uint64_t wide_true = 1;
  std::memcpy(success, &wide_true, QUORVEL_FAULT_FLAG_BYTES);
#elif defined(QUORVEL_FAULT_FLAG_BEFORE)
  // A write just before the flag, as a driver that steps back from it does.
  const uint32_t zero = 0;
  std::memcpy(success - sizeof zero, &zero, sizeof zero);
  *success = 1;
#else
  *success = 1;
#endif
}

FAULTY_API(void) DISPLAYDLL_Write(const char*) {
#ifdef QUORVEL_FAULT_HANG_WRITE
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
}

FAULTY_API(void) DISPLAYDLL_SetPosition(int32_t, int32_t) {}

FAULTY_API(const char*) DISPLAYDLL_DriverName(void) {
#ifdef QUORVEL_FAULT_CRASH_NAME
  volatile const char* nowhere = nullptr;
  return const_cast<const char*>(nowhere + *nowhere);
#endif
#ifdef QUORVEL_FAULT_NAME_POINTER
  // The call returns; the text is not there to read.
  return reinterpret_cast<const char*>(std::uintptr_t{16});
#endif
#ifdef QUORVEL_FAULT_CONTROL_TEXT
  return "Faulty\tdriver\x01";
#else
  return "Faulty driver";
#endif
}

FAULTY_API(uint8_t) DISPLAYDLL_CustomCharIndex(int32_t number) {
#ifdef QUORVEL_FAULT_SLOW_CODES
  // Each call well within a second; the eight that follow Init take longer than one together.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
#endif
#ifdef QUORVEL_FAULT_BAD_CODES
  // 0 for the first, the same code twice, and a printable letter.
  const uint8_t codes[8] = {0, 200, 200, 'A', 204, 205, 206, 207};
  return number >= 1 && number <= 8 ? codes[number - 1] : 0;
#else
  return static_cast<uint8_t>(200 + number);
#endif
}
