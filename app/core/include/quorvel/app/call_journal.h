// The program's call journal: one line for every call the component makes into the driver, in
// the form the virtual display logs what it receives, with the result and how long it took.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "quorvel/app/journal_format.h"
#include "quorvel/quorvel.h"

namespace quorvel::app {

class TCallJournal final : public TCallObserver {
 public:
  // Writes to `path`, created or emptied, the format's header before the first line; "-" is
  // standard error. Null when the file cannot be opened, with the system's reason in `error`.
  static std::unique_ptr<TCallJournal> Open(const std::string& path, std::string& error);
  ~TCallJournal();
  TCallJournal(const TCallJournal&) = delete;
  TCallJournal& operator=(const TCallJournal&) = delete;

  // The call's text goes out before the call and the rest of its line after it: a driver that
  // brings the program down leaves the call it died in as the journal's last, unfinished line.
  // When the host process that made the call ended in it (the followed component's HostEnd
  // names this call), the line ends with how it ended instead of a result.
  void DriverCalling(const TDriverCall& call) override;
  void DriverCalled(const TDriverCall& call) override;
  // Follows `lcd`: notes, once per binding, each entry point of `lcd`'s driver whose call changed
  // the floating-point control state (the component puts it back), from what to what. Not owned: it
  // must outlive the journal's use.
  void Follow(const TQuorvel& lcd) { lcd_ = &lcd; }

  // A line that is not a call, such as which driver was bound: written as "# text", on one line,
  // in UTF-8. `text` is in the system's narrow encoding (a file name, a system message); a
  // control byte, or a byte that is not UTF-8 there, is written as \xNN.
  void Note(const std::string& text);

  // The journal stops at the first write that fails (a full disk, say) and the program goes on
  // without it. `tell` hears of it at once, before the call whose line was lost is made.
  void OnFailure(std::function<void(const std::string& message)> tell) { tell_ = std::move(tell); }
  // What went wrong, the first time it is asked after the failure; empty otherwise.
  std::string TakeFailure();

 private:
  TCallJournal(std::FILE* file, bool owned, std::string path)
      : file_(file), owned_(owned), path_(std::move(path)) {}
  void Write(const std::string& text);

  std::FILE* file_;
  bool owned_;
  std::string path_;
  bool header_written_ = false;
  const TQuorvel* lcd_ = nullptr;
  std::string fp_binding_;  // the binding whose changes were told
  std::array<bool, DISPLAYDLL_SLOT_COUNT> fp_told_{};
  bool failed_ = false;
  std::string failure_;  // until taken
  std::function<void(const std::string&)> tell_;
};

// What the journal adds to `call`'s text once the component tells it the call is over: how the
// host ended when `end` (the component's HostEnd, null for none) names this call, else its result
// and duration (JournalLineEnd).
std::string JournalCallEnd(const TDriverCall& call, const THostEnd* end);

// Binds the driver `path` as lcd.SetDLLName does; a failure to bind a changed name throws
// EDriverRefused (an EQuorvelException), with the reasons. A journal, when given, is told which
// driver a changed name binds and, when binding fails, why and which driver stays bound; and when
// the same name bound the driver anew, its file having changed on disk.
void BindDriver(TQuorvel& lcd, const std::string& path, TCallJournal* journal);

// After a binding or Init: notes in `journal` (null: none) that the driver was bound anew because
// its file changed on disk (TQuorvel::BoundAgain), naming it as the "# driver" line does.
void NoteBoundAgain(const TQuorvel& lcd, TCallJournal* journal);
// That note: "drivers/my_driver.dll changed on disk: bound again".
std::string BoundAgainNote(const std::string& path);

}  // namespace quorvel::app
