#include "quorvel/app/call_journal.h"

#include <cerrno>
#include <cstring>

namespace quorvel::app {

namespace {

std::string OneDecimal(long long tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// What a call gave back, where it gives anything.
std::string ResultText(const TDriverCall& call) {
  switch (call.Slot) {
    case DISPLAYDLL_SLOT_Init:
    case DISPLAYDLL_SLOT_CustomCharIndex:
      return " = " + std::to_string(call.Result);
    case DISPLAYDLL_SLOT_DriverName:
    case DISPLAYDLL_SLOT_Usage:
    case DISPLAYDLL_SLOT_DefaultParameters:
      return " = " + LoggedText(reinterpret_cast<const char*>(call.Result));
    default:
      return {};
  }
}

}  // namespace

std::string DurationText(std::chrono::nanoseconds duration) {
  const long long ns = duration.count() < 0 ? 0 : duration.count();
  // Rounded to the nearest tenth of the unit.
  if (ns < 999'950) return OneDecimal((ns + 50) / 100) + " \u00b5s";
  if (ns < 999'950'000) return OneDecimal((ns + 50'000) / 100'000) + " ms";
  return OneDecimal((ns + 50'000'000) / 100'000'000) + " s";
}

std::string JournalLine(const TDriverCall& call) {
  std::string line = CallText(call) + ResultText(call) + "  " + DurationText(call.Duration);
  if (call.StackLeft != 0) {
    line += "  [left " + std::to_string(call.StackLeft) + " bytes on the stack]";
  }
  return line;
}

std::unique_ptr<TCallJournal> TCallJournal::Open(const std::string& path, std::string& error) {
  error.clear();
  if (path == "-") return std::unique_ptr<TCallJournal>(new TCallJournal(stderr, false));
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<TCallJournal>(new TCallJournal(file, true));
}

TCallJournal::~TCallJournal() {
  if (owned_) std::fclose(file_);
}

void TCallJournal::DriverCalled(const TDriverCall& call) {
  WriteLine(JournalLine(call));
}

void TCallJournal::Note(const std::string& text) {
  WriteLine("# " + text);
}

// Each line reaches the file at once: a driver that brings the program down leaves the journal
// complete up to the call before.
void TCallJournal::WriteLine(const std::string& line) {
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void BindDriver(TQuorvel& lcd, const std::string& path, TCallJournal* journal) {
  if (!journal || path == lcd.DLLName()) {
    lcd.SetDLLName(path);
    return;
  }
  journal->Note("driver " + path);
  try {
    lcd.SetDLLName(path);
  } catch (const EQuorvelException& error) {
    journal->Note(std::string("not bound: ") + error.what());
    throw;
  }
}

}  // namespace quorvel::app
