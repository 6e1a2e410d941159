// Journals as the suites read them: from a text or a file, a reader's refusal failing the test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "quorvel/app/journal_format.h"

namespace quorvel::testing {

inline app::TJournal ReadJournalText(const std::string& text) {
  std::istringstream in(text);
  std::string error;
  auto journal = app::ReadJournal(in, error);
  EXPECT_TRUE(journal) << error;
  return journal.value_or(app::TJournal{});
}

inline app::TJournal ReadJournalFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return ReadJournalText(text.str());
}

}  // namespace quorvel::testing
