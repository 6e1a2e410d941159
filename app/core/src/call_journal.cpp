#include "quorvel/app/call_journal.h"

#include <cerrno>
#include <cstdio>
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

std::string JournalLineEnd(const TDriverCall& call) {
  std::string end = ResultText(call) + "  " + DurationText(call.Duration);
  if (call.StackLeft != 0) {
    end += "  [left " + std::to_string(call.StackLeft) + " bytes on the stack]";
  }
  return end;
}

std::string JournalLine(const TDriverCall& call) {
  return CallText(call) + JournalLineEnd(call);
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

void TCallJournal::DriverCalling(const TDriverCall& call) {
  Write(CallText(call));
}

void TCallJournal::DriverCalled(const TDriverCall& call) {
  Write(JournalLineEnd(call) + "\n");
}

void TCallJournal::Note(const std::string& text) {
  // Always one line: a control byte, as a file name may hold, shows as \xNN rather than
  // starting a line that could pass for a call. Other bytes stay, so names read as named.
  std::string line = "# ";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  Write(line + "\n");
}

// Everything reaches the file at once, so that it survives the driver bringing the program down.
void TCallJournal::Write(const std::string& text) {
  std::fputs(text.c_str(), file_);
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
