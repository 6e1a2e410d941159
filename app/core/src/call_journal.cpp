#include "quorvel/app/call_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "quorvel/app/refusal.h"
#include "quorvel/platform.h"

namespace quorvel::app {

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
  const THostEnd* end = lcd_ && lcd_->HostEnd() ? &*lcd_->HostEnd() : nullptr;
  Write(JournalCallEnd(call, end) + "\n");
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
  // starting a line that could pass for a call.
  Write("# " + JournalOneLine(text) + "\n");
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

std::string JournalCallEnd(const TDriverCall& call, const THostEnd* end) {
  // Only the call the host ended in: a later call's end, in a new host, is its own.
  if (end && end->CallText == CallText(call)) return JournalEndedLineEnd(end->How);
  return JournalLineEnd(call);
}

void NoteBoundAgain(const TQuorvel& lcd, TCallJournal* journal) {
  if (journal && lcd.BoundAgain()) journal->Note(BoundAgainNote(lcd.DLLName()));
}

std::string BoundAgainNote(const std::string& path) {
  return path + " changed on disk: bound again";
}

void BindDriver(TQuorvel& lcd, const std::string& path, TCallJournal* journal) {
  if (path == lcd.DLLName()) {
    lcd.SetDLLName(path);
    NoteBoundAgain(lcd, journal);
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
