// A display driver for the test suites: it shows nothing and records every call it receives,
// with each argument exactly as it arrived (full 32-bit values, so widths are visible).
#if defined(QUORVEL_REC_CDECL)
#define DISPLAYDLL_NO_PROTOTYPES  // declared against the contract on purpose, below
#endif
#include <string>

#include "quorvel/call_text.h"
#include "recorder.h"

#ifndef QUORVEL_REC_INIT_RESULT
#define QUORVEL_REC_INIT_RESULT 1
#endif

#ifdef QUORVEL_REC_NESTED_LOOP
// Runs an event loop of the host's toolkit inside Init, as a driver that shows its own message
// box there does (nested_loop_qt.cpp, nested_loop_win32.cpp).
void RunNestedLoop(const char* parameters);
#endif

// The display entry points. The cdecl variant (built so on Windows alone: elsewhere cdecl is the
// standard convention, and the variant is an ordinary recorder) declares them the way a driver
// author who forgot the contract's convention does: on 32-bit Windows they then leave their
// arguments on the stack. The RECORDER_ exports keep the contract's convention, so that the
// suites can read the log.
#if defined(QUORVEL_REC_CDECL)
#define REC_API(result) DISPLAYDLL_EXTERN_C DISPLAYDLL_EXPORT result __cdecl
#else
#define REC_API(result) DISPLAYDLL_API(result)
#endif

namespace {

using quorvel::LoggedText;

std::string g_log;
uint8_t g_init_result = QUORVEL_REC_INIT_RESULT;

void Record(const std::string& line) {
  g_log += line;
  g_log += '\n';
}

std::string Number(long long value) {
  return std::to_string(value);
}

}  // namespace

DISPLAYDLL_API(const char*) RECORDER_Log(void) {
  return g_log.c_str();
}

DISPLAYDLL_API(void) RECORDER_Reset(void) {
  g_log.clear();
  g_init_result = QUORVEL_REC_INIT_RESULT;
}

DISPLAYDLL_API(void) RECORDER_SetInitResult(uint8_t result) {
  g_init_result = result;
}

// --- The required three -------------------------------------------------------------------

REC_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  Record("Init(" + Number(columns) + "," + Number(rows) + "," + LoggedText(parameters) +
         ",flag=" + Number(success ? *success : -1) + ")");
#ifdef QUORVEL_REC_NESTED_LOOP
  RunNestedLoop(parameters);
  Record("Init returned");  // a call made before this line was made inside Init
#endif
  if (success) *success = g_init_result;
}

REC_API(void) DISPLAYDLL_Write(const char* text) {
  Record("Write(" + LoggedText(text) + ")");
}

#ifndef QUORVEL_REC_NO_SETPOSITION
REC_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  Record("SetPosition(" + Number(column) + "," + Number(row) + ")");
}
#endif

// --- Optional entry points ------------------------------------------------------------------
#ifndef QUORVEL_REC_REQUIRED_ONLY

namespace {

#ifdef QUORVEL_REC_LONG_PARAMS
// Longer than a one-line edit holds by default (32767 characters), and than 65535.
const char* DefaultParametersText() {
  static const std::string text = [] {
    std::string built;
    for (int i = 0; built.size() < 100000; ++i)
      built += "key" + Number(i) + "=" + Number(7 * i) + ";";
    return built;
  }();
  return text.c_str();
}
#elif !defined(QUORVEL_REC_NULL_TEXTS)
const char* DefaultParametersText() {
  return "rec:1";
}
#endif

}  // namespace

#ifdef QUORVEL_REC_NULL_TEXTS
#define REC_TEXT(text) nullptr
#else
#define REC_TEXT(text) text
#endif

REC_API(const char*) DISPLAYDLL_DriverName(void) {
  Record("DriverName()");
  return REC_TEXT("Recorder " QUORVEL_REC_NAME);
}

REC_API(const char*) DISPLAYDLL_Usage(void) {
  Record("Usage()");
  return REC_TEXT("Any text; it is only recorded");
}

REC_API(const char*) DISPLAYDLL_DefaultParameters(void) {
  Record("DefaultParameters()");
  return REC_TEXT(DefaultParametersText());
}

REC_API(void) DISPLAYDLL_Done(void) {
  Record("Done()");
}

REC_API(void) DISPLAYDLL_SetBacklight(uint32_t on) {
  Record("SetBacklight(" + Number(on) + ")");
}

REC_API(void) DISPLAYDLL_SetContrast(uint32_t level) {
  Record("SetContrast(" + Number(level) + ")");
}

REC_API(void) DISPLAYDLL_SetBrightness(uint32_t level) {
  Record("SetBrightness(" + Number(level) + ")");
}

REC_API(void) DISPLAYDLL_CustomChar(int32_t number, const uint8_t* rows) {
  std::string line = "CustomChar(" + Number(number) + ",[";
  for (int i = 0; i < 8; ++i) {
    if (i) line += ',';  // not `"," + ...`: GCC 12 at -O3 warns falsely of an overlapping copy
    line += Number(rows[i]);
  }
  Record(line + "])");
}

REC_API(void) DISPLAYDLL_ReadKey(void) {
  Record("ReadKey()");
}
REC_API(void) DISPLAYDLL_SetGPO(void) {
  Record("SetGPO()");
}
REC_API(void) DISPLAYDLL_SetFan(void) {
  Record("SetFan()");
}

REC_API(uint8_t) DISPLAYDLL_CustomCharIndex(int32_t number) {
  Record("CustomCharIndex(" + Number(number) + ")");
#ifdef QUORVEL_REC_OWN_CODES
  // Character n at code n - 1: custom character 1 sits at code 0, which no string can carry.
  return static_cast<uint8_t>(number - 1);
#else
  return static_cast<uint8_t>(200 + number);
#endif
}

#endif  // QUORVEL_REC_REQUIRED_ONLY
