// The program's call journal: one line for every call the component makes into the driver, in
// the form the virtual display logs what it receives, with the result and how long it took.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "quorvel/quorvel.h"

namespace quorvel::app {

// `call` as a journal line without the line end, e.g.
//   Write("Hello")  4.1 µs
//   CustomCharIndex(1) = 176  0.3 µs
//   Init(16, 2, "") = 1  35.2 ms
// and, after a call that left bytes on the stack, "  [left 16 bytes on the stack]".
std::string JournalLine(const TDriverCall& call);
// What JournalLine adds to the call's text once the call has returned.
std::string JournalLineEnd(const TDriverCall& call);

// A duration as the journal gives it: microseconds to one decimal below a millisecond,
// milliseconds to one decimal below a second, seconds beyond.
std::string DurationText(std::chrono::nanoseconds duration);

class TCallJournal final : public TCallObserver {
 public:
  // Writes to `path`, created or emptied; "-" is standard error. Null when the file cannot be
  // opened, with the system's reason in `error`.
  static std::unique_ptr<TCallJournal> Open(const std::string& path, std::string& error);
  ~TCallJournal();
  TCallJournal(const TCallJournal&) = delete;
  TCallJournal& operator=(const TCallJournal&) = delete;

  // The call's text goes out before the call and the rest of its line after it: a driver that
  // brings the program down leaves the call it died in as the journal's last, unfinished line.
  void DriverCalling(const TDriverCall& call) override;
  void DriverCalled(const TDriverCall& call) override;
  // A line that is not a call, such as which driver was bound: written as "# text", on one line
  // (control bytes as \xNN).
  void Note(const std::string& text);

 private:
  TCallJournal(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
  void Write(const std::string& text);

  std::FILE* file_;
  bool owned_;
};

// Binds the driver `path` as lcd.SetDLLName does, EQuorvelException included. A journal, when
// given, is told which driver a changed name binds and, when binding fails, why.
void BindDriver(TQuorvel& lcd, const std::string& path, TCallJournal* journal);

}  // namespace quorvel::app
