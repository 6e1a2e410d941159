/*
 * Finds the driver file that a journal's "# driver" note names, picks the matching item from the
 * driver list, and words the outcome of a replay for the user. Each text function gives an empty
 * text when its case did not occur.
 */
#include "quorvel/app/window_replay.h"

#include <algorithm>
#include <cctype>

namespace quorvel::app {

namespace {

constexpr std::string_view kDriverNote = "driver ";

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Uses the first note that starts with "driver " and keeps its last path part after '/' or '\'; a
// path that ends in a separator gives nothing, and no later note is tried.
std::optional<std::string> JournalDriverFile(const TJournal& journal) {
  for (const TJournalEntry& entry : journal.Entries) {
    if (!entry.IsNote || !entry.Note.starts_with(kDriverNote)) continue;
    const std::string path = entry.Note.substr(kDriverNote.size());
    const std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.empty()) return std::nullopt;
    return file;
  }
  return std::nullopt;
}

// An exact match wins; otherwise exactly one match ignoring case is needed. With items "LCD.dll"
// and "lcd.DLL", "Lcd.dll" gives -1.
int DriverItemNamed(const std::vector<std::string>& items, const std::string& file) {
  const auto same = std::find(items.begin(), items.end(), file);
  if (same != items.end()) return static_cast<int>(same - items.begin());
  int found = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (Folded(items[i]) != Folded(file)) continue;
    if (found >= 0) return -1;  // two names fit: neither is more the journal's
    found = static_cast<int>(i);
  }
  return found;
}

std::string ReplayNamesNoDriverText() {
  return "The journal names no driver (it has no \"# driver\" line): no call was made.";
}

std::string ReplayDriverMissingText(const std::string& file, const std::string& folder) {
  return "The journal's driver \"" + file + "\" is not in \"" + folder + "\": no call was made.";
}

std::string ReplayDifferenceText(const TReplayOutcome& outcome) {
  if (outcome.Difference.empty()) return {};
  return "The driver's result differs from the journal's at " + outcome.Difference + ".";
}

std::string ReplayUnmadeText(const TReplayOutcome& outcome) {
  if (outcome.Unmade.empty()) return {};
  return "The replay stopped at " + outcome.Unmade + ".";
}

std::string ReplayUnfinishedText(const TReplayOutcome& outcome, const TJournal& journal) {
  // A line number of 0 means no call was unfinished, since journal lines count from 1.
  if (outcome.UnfinishedLine == 0) return {};
  const auto entry =
      std::find_if(journal.Entries.begin(), journal.Entries.end(),
                   [&](const TJournalEntry& e) { return e.Line == outcome.UnfinishedLine; });
  const std::string call = entry == journal.Entries.end() ? "" : CallText(DriverCallOf(*entry));
  // A call in which the driver ended states how it ended, taken from the journal.
  if (entry != journal.Entries.end() && entry->Ended) {
    return "The journal's call at line " + std::to_string(outcome.UnfinishedLine) + ", " + call +
           ", never returned: the driver ended in it (" + *entry->Ended +
           "). It was not made, nor the calls after it.";
  }
  return "The journal's last call, line " + std::to_string(outcome.UnfinishedLine) + ": " + call +
         ", never returned (it took the program down): it was not made.";
}

}  // namespace quorvel::app
