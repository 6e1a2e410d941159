/*
 * Replays a read journal's calls on a display in order, counting the calls made and comparing each
 * recorded result with the new one by the text each writes; it stops at the first call that cannot
 * be made and keeps only the first difference.
 */
#include "quorvel/app/journal_replay.h"

namespace quorvel::app {

namespace {

// A result as the journal writes it after " = ".
std::string ResultWords(const TDriverCall& call) {
  const std::string text = ResultText(call);
  // rfind with position 0 tests for a leading " = ", which is removed when present.
  return text.substr(text.rfind(" = ", 0) == 0 ? 3 : 0);
}

// Why `lcd` cannot make a call of `slot`.
std::string WhyUnmade(const TQuorvel& lcd, DISPLAYDLL_Slot slot) {
  // Tries the reasons in order: no driver bound, a signature of the driver's own, and otherwise a
  // missing export.
  const std::string name = EntryPointNames[slot];
  if (lcd.DLLName().empty()) return "no driver is bound";
  if (!EntryPointRows[slot].Fixed) {
    return name + " has a signature of the driver's own, which a host never calls";
  }
  return "the driver does not export " + name;
}

}  // namespace

TReplayOutcome ReplayJournal(TQuorvel& lcd, const TJournal& journal,
                             const TReplayOptions& options) {
  TReplayOutcome outcome;
  for (const TJournalEntry& entry : journal.Entries) {
    if (entry.IsNote) continue;
    // An unfinished call is always noted; it is made only when MakeUnfinished is set, and either
    // way the replay ends with it.
    if (!entry.Returned) {
      outcome.UnfinishedLine = entry.Line;
      if (!options.MakeUnfinished) break;
    }
    if (options.BeforeCall) options.BeforeCall(entry);
    TDriverCall call = DriverCallOf(entry);
    // The recorded result, duration and stack count are cleared so that only the new call's own
    // values remain in call.
    call.Result = 0;
    call.Duration = {};
    call.StackLeft = 0;
    if (!lcd.Replay(call)) {
      outcome.Unmade = "line " + std::to_string(entry.Line) + ": " + CallText(call) +
                       " cannot be made: " + WhyUnmade(lcd, entry.Slot);
      break;
    }
    ++outcome.Calls;
    if (!entry.Returned) {
      outcome.UnfinishedReturned = true;
      break;
    }
    if (!entry.Result) continue;
    ++outcome.Compared;
    const TDriverCall recorded = DriverCallOf(entry);
    const std::string now = ResultWords(call);
    const std::string then = ResultWords(recorded);
    if (now == then) {
      ++outcome.Matched;
    } else if (outcome.Difference.empty()) {
      outcome.DifferenceLine = entry.Line;
      outcome.Difference = "line " + std::to_string(entry.Line) + ": " + CallText(call) + " = " +
                           now + ", the journal has " + then;
    }
  }
  return outcome;
}

}  // namespace quorvel::app
