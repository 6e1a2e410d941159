#include "quorvel/app/call_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "quorvel/app/refusal.h"
#include "quorvel/platform.h"
#include "quorvel/utf8.h"

namespace quorvel::app {

namespace {

std::string Escaped(unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

}  // namespace

std::unique_ptr<TCallJournal> TCallJournal::Open(const std::string& path, std::string& error) {
  error.clear();
  std::unique_ptr<TCallJournal> journal;
  if (path == "-") {
    journal.reset(new TCallJournal(stderr, false, path));
  } else if (std::FILE* file = std::fopen(path.c_str(), "w")) {
    journal.reset(new TCallJournal(file, true, path));
  } else {
    error = std::strerror(errno);
    return nullptr;
  }
  return journal;
}

TCallJournal::~TCallJournal() {
  if (owned_) std::fclose(file_);
}

void TCallJournal::DriverCalling(const TDriverCall& call) {
  Write(CallText(call));
}

void TCallJournal::DriverCalled(const TDriverCall& call) {
  Write(JournalLineEnd(call) + "\n");
  if (!lcd_) return;
  if (lcd_->DLLName() != fp_binding_) {
    fp_binding_ = lcd_->DLLName();
    fp_told_ = {};
  }
  const auto slot = static_cast<std::size_t>(call.Slot);
  const auto& change = lcd_->FpChanges()[slot];
  if (change && !fp_told_[slot]) {
    fp_told_[slot] = true;
    Note(CallText(call) + " changed the floating-point control state: " +
         FpControlChangeText(change->Before, change->After) + "; the program put it back");
  }
}

void TCallJournal::Note(const std::string& text) {
  // Always one line: a control character, as a file name may hold, shows as \xNN rather than
  // starting a line that could pass for a call; so does a byte that is no UTF-8. Other
  // characters stay, so names read as named.
  const std::string utf8 = platform::NativeToUtf8(text);
  std::string line = "# ";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 32 || byte == 127) {
      line += Escaped(byte);
      ++i;
    } else if (byte < 128) {
      line += utf8[i++];
    } else if (const std::size_t length = Utf8SequenceLength(utf8, i)) {
      const auto second = static_cast<unsigned char>(utf8[i + 1]);
      if (byte == 0xC2 && second < 0xA0) {
        line += Escaped(second);  // a control character U+0080..U+009F, as its code
      } else {
        line.append(utf8, i, length);
      }
      i += length;
    } else {
      line += Escaped(byte);
      ++i;
    }
  }
  Write(line + "\n");
}

std::string TCallJournal::TakeFailure() {
  return std::exchange(failure_, std::string());
}

// Everything reaches the file at once, so that it survives the driver bringing the program down.
void TCallJournal::Write(const std::string& text) {
  if (failed_) return;
  errno = 0;
  // The header goes with the first line, so that a failure to write it is told like any other.
  const bool written =
      (header_written_ || std::fputs((JournalHeader() + "\n").c_str(), file_) >= 0) &&
      std::fputs(text.c_str(), file_) >= 0;
  header_written_ = true;
  if (std::fflush(file_) == 0 && written && !std::ferror(file_)) return;
  failed_ = true;
  const int reason = errno;
  std::string lost = text;
  while (!lost.empty() && lost.back() == '\n') lost.pop_back();
  failure_ = "Could not write the call journal \"" + path_ +
             "\": " + (reason ? std::strerror(reason) : "write error") +
             ". The program goes on without it; the line it could not write: " + lost;
  if (tell_) tell_(failure_);
}

void BindDriver(TQuorvel& lcd, const std::string& path, TCallJournal* journal) {
  if (path == lcd.DLLName()) {
    lcd.SetDLLName(path);
    return;
  }
  if (journal) journal->Note("driver " + path);
  try {
    lcd.SetDLLName(path);
    if (const auto change = lcd.LoadFpChange()) {
      journal->Note(
          "loading the driver (its start-up code) changed the floating-point control "
          "state: " +
          FpControlChangeText(change->Before, change->After) + "; the program put it back");
    }
  } catch (const EQuorvelException& error) {
    // Read once the loader has let go: the reasons are the file's as it was refused.
    std::vector<std::string> reasons = RefusalReasons(path, lcd.LoadError());
    if (journal) {
      journal->Note("not bound: " + RefusalNote(error.what(), reasons));
      journal->Note(lcd.DLLName().empty() ? "no driver is bound" : "still bound: " + lcd.DLLName());
    }
    throw EDriverRefused(error.what(), std::move(reasons));
  }
}

}  // namespace quorvel::app
