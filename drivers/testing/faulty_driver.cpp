// Drivers with one fault each, as their authors get them wrong, for the checker's and the driver
// host's suites (and one slow but sound). The three required entry points, DISPLAYDLL_DriverName
// and DISPLAYDLL_CustomCharIndex, and with QUORVEL_FAULT_ALL_ENTRY_POINTS every other entry point
// the contract fixes; which fault is a build option. QUORVEL_FAULT_CRASH_IN_<entry point>: an
// access violation in that entry point.
#ifdef QUORVEL_FAULT_CXX_NAMES
#define DISPLAYDLL_NO_PROTOTYPES  // the header's declarations would give the C names
#endif
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "quorvel/displaydll.h"

// A C++ name instead of a C one: what leaving out extern "C" gives.
#ifdef QUORVEL_FAULT_CXX_NAMES
#define FAULTY_API(result) DISPLAYDLL_EXPORT result DISPLAYDLL_CALL
#else
#define FAULTY_API(result) DISPLAYDLL_API(result)
#endif

namespace {
// An access violation, as a stray pointer gives one: a real one also in a sanitizer build, whose
// checks would end the process their own way first.
[[maybe_unused, gnu::no_sanitize("undefined")]] void Crash() {
  volatile uint8_t* nowhere = nullptr;
  *nowhere = 1;
}
// A read through a null pointer, as a stray pointer gives one.
[[maybe_unused, gnu::no_sanitize("undefined")]] char ReadNowhere() {
  volatile const char* nowhere = nullptr;
  return *nowhere;
}
}  // namespace
#define FAULTY_CRASH_IN(name) Crash()

#ifdef QUORVEL_FAULT_CRASH_LOAD
// Start-up code that crashes: the library's constructors run as it loads.
[[maybe_unused]] static const int crashed_at_load = (Crash(), 0);
#endif

#if defined(QUORVEL_FAULT_THREAD_OVERFLOW_MS) || defined(QUORVEL_FAULT_OVERFLOW_INIT)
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
DISPLAYDLL_Init(uint32_t, uint32_t, const char* parameters, uint8_t* success) {
#ifdef QUORVEL_FAULT_CRASH_INIT
  Crash();
#endif
#ifdef QUORVEL_FAULT_ABORT_INIT
  std::abort();
#endif
#ifdef QUORVEL_FAULT_OVERFLOW_INIT
  Deeper(1);
#endif
#ifdef QUORVEL_FAULT_HANG_INIT
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
  // "heartbeat=FILE": a thread appends a line to FILE every 20 ms for as long as the process
  // runs, so that a suite can see the process go.
  const std::string given = parameters ? parameters : "";
  if (given.rfind("heartbeat=", 0) == 0) {
    std::thread([file = given.substr(10)] {
      for (;;) {
        std::ofstream(file, std::ios::app) << "beat\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }).detach();
  }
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
    Crash();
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
#ifdef QUORVEL_FAULT_CRASH_IN_Write
  FAULTY_CRASH_IN(Write);
#endif
#ifdef QUORVEL_FAULT_HANG_WRITE
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
}

FAULTY_API(void) DISPLAYDLL_SetPosition(int32_t, int32_t) {
#ifdef QUORVEL_FAULT_CRASH_IN_SetPosition
  FAULTY_CRASH_IN(SetPosition);
#endif
}

FAULTY_API(const char*) DISPLAYDLL_DriverName(void) {
#ifdef QUORVEL_FAULT_CRASH_NAME
  return reinterpret_cast<const char*>(std::uintptr_t{1} +
                                       static_cast<unsigned char>(ReadNowhere()));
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
#ifdef QUORVEL_FAULT_CRASH_IN_CustomCharIndex
  FAULTY_CRASH_IN(CustomCharIndex);
#endif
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

#ifdef QUORVEL_FAULT_ALL_ENTRY_POINTS
FAULTY_API(const char*) DISPLAYDLL_Usage(void) {
#ifdef QUORVEL_FAULT_CRASH_IN_Usage
  FAULTY_CRASH_IN(Usage);
#endif
  return "no parameters";
}

FAULTY_API(const char*) DISPLAYDLL_DefaultParameters(void) {
#ifdef QUORVEL_FAULT_CRASH_IN_DefaultParameters
  FAULTY_CRASH_IN(DefaultParameters);
#endif
  return "";
}

FAULTY_API(void) DISPLAYDLL_Done(void) {
#ifdef QUORVEL_FAULT_CRASH_IN_Done
  FAULTY_CRASH_IN(Done);
#endif
}

FAULTY_API(void) DISPLAYDLL_SetBacklight(uint32_t) {
#ifdef QUORVEL_FAULT_CRASH_IN_SetBacklight
  FAULTY_CRASH_IN(SetBacklight);
#endif
}

FAULTY_API(void) DISPLAYDLL_SetContrast(uint32_t) {
#ifdef QUORVEL_FAULT_CRASH_IN_SetContrast
  FAULTY_CRASH_IN(SetContrast);
#endif
}

FAULTY_API(void) DISPLAYDLL_SetBrightness(uint32_t) {
#ifdef QUORVEL_FAULT_CRASH_IN_SetBrightness
  FAULTY_CRASH_IN(SetBrightness);
#endif
}

FAULTY_API(void) DISPLAYDLL_CustomChar(int32_t, const uint8_t*) {
#ifdef QUORVEL_FAULT_CRASH_IN_CustomChar
  FAULTY_CRASH_IN(CustomChar);
#endif
}
#endif
