// What the window needs to make a journal's calls again (--replay): which driver the journal
// names, and the texts of the boxes that tell how the replay went.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorvel/app/journal_format.h"
#include "quorvel/app/journal_replay.h"

namespace quorvel::app {

// The file name (without its folder, "\" or "/" alike, as the journal may come from either
// system) of the driver the journal's first "# driver PATH" line names; nothing when none does.
std::optional<std::string> JournalDriverFile(const TJournal& journal);

// The item of `items` named `file`: the same name, else the one name that differs only in letter
// case (a journal from Windows, whose names ignore it); -1 when there is none.
int DriverItemNamed(const std::vector<std::string>& items, const std::string& file);

// The boxes' texts.
std::string ReplayNamesNoDriverText();
std::string ReplayDriverMissingText(const std::string& file, const std::string& folder);
// Empty when the replay has nothing of its kind to tell.
std::string ReplayDifferenceText(const TReplayOutcome& outcome);
std::string ReplayUnmadeText(const TReplayOutcome& outcome);
std::string ReplayUnfinishedText(const TReplayOutcome& outcome, const TJournal& journal);

}  // namespace quorvel::app
