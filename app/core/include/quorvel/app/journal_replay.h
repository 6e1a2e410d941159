// A journal's calls made again against a driver, each recorded result compared with what the
// driver gives now: how a run found by hand becomes a regression test.
#pragma once

#include <functional>
#include <string>

#include "quorvel/app/journal_format.h"
#include "quorvel/quorvel.h"

namespace quorvel::app {

struct TReplayOptions {
  // Make the journal's last call even when it never returned there (the driver took the program
  // down): only where a fault cannot take the caller down with it.
  bool MakeUnfinished = false;
  // Told before each call is made, with its line: a caller that may die in the call says first
  // where it was.
  std::function<void(const TJournalEntry&)> BeforeCall;
};

struct TReplayOutcome {
  int Calls = 0;     // calls made
  int Compared = 0;  // of them, calls whose result the journal recorded
  int Matched = 0;   // of those, results the driver gave again
  // The first result that differs, e.g. "line 14: CustomCharIndex(3) = 130, the journal has
  // 131"; empty when none does.
  std::string Difference;
  int DifferenceLine = 0;
  // A call that could not be made (the driver lacks its entry point, say), with its line; the
  // replay stops there.
  std::string Unmade;
  // The line of the journal's last call when it never returned there (0 when every call did);
  // whether it was made again and returned this time.
  int UnfinishedLine = 0;
  bool UnfinishedReturned = false;
};

// Makes the calls of `journal` in order against the driver bound to `lcd` (its `#` lines, the
// bindings among them, are passed over), through TQuorvel::Replay, so that `lcd` is left in the
// state the calls leave and its observer sees them.
TReplayOutcome ReplayJournal(TQuorvel& lcd, const TJournal& journal,
                             const TReplayOptions& options = {});

}  // namespace quorvel::app
