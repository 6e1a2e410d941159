/*
 * Gathers the reasons that a driver file was refused and joins them for a message box or a
 * single-line note. The loader's own message comes first. Then, if the file can be read, the first
 * of three checks that has something to say supplies the rest: a header verdict on what the file
 * is, the libraries missing behind a load error, or the required entry points the file does not
 * export.
 */
#include "quorvel/app/refusal.h"

#include <algorithm>
#include <cctype>

#include "binary_image.h"
#include "driver_file.h"
#include "header_verdict.h"
#include "missing_libraries.h"
#include "near_miss.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/entry_points.h"

namespace quorvel::app {

namespace {

// "it is cut short" → "It is cut short."
std::string Sentence(std::string text) {
  if (text.empty()) return text;
  text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  if (text.back() != '.') text += '.';
  return text;
}

// Puts between only between lines, never before the first.
std::string Joined(const std::vector<std::string>& lines, const char* between) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : between) + line;
  return text;
}

}  // namespace

std::vector<std::string> RefusalReasons(const std::string& path, const std::string& load_error) {
  std::vector<std::string> reasons;
  if (!load_error.empty()) reasons.push_back(Sentence("the system's loader says: " + load_error));
  const check::DriverFile file = check::ReadDriverFile(path, check::kLargestDriver);
  // A file that cannot be read adds nothing beyond the loader's message.
  if (file.outcome != check::DriverFile::Outcome::Read) return reasons;
  const check::ImageFacts facts = check::ReadImage(file.bytes);
  const check::HeaderVerdict verdict = check::JudgeHeaders(facts, check::HostImage());
  if (!verdict.found.empty()) {
    // What the file is says it all: its exports and imports are not this program's to judge.
    reasons.push_back(Sentence(verdict.found));
    reasons.push_back(Sentence(verdict.fix));
    return reasons;
  }
  // With a load error, only the missing library chains and their fix are reported, not the
  // exports.
  if (!load_error.empty()) {
    const auto chains = check::MissingLibraries(facts.imports);
    for (const std::string& line : check::MissingLibraryLines(chains)) {
      reasons.push_back(Sentence(line));
    }
    if (!chains.empty()) reasons.push_back(Sentence(check::MissingLibraryFix(chains)));
    return reasons;
  }
  for (const TEntryPointRow& row : EntryPointRows) {
    const std::string name = row.Name;
    // binary_search expects facts.exports in ascending order.
    if (!row.Required || std::binary_search(facts.exports.begin(), facts.exports.end(), name)) {
      continue;
    }
    // NearMiss may give an export close to the missing name, which is added after a colon.
    const std::string miss = check::NearMiss(name, facts.exports);
    reasons.push_back(name + " (required) is not exported" + (miss.empty() ? "" : ": " + miss) +
                      ".");
  }
  return reasons;
}

std::string RefusalBoxText(const std::string& message, const std::vector<std::string>& reasons) {
  const std::string first = ErrorBoxText(message);
  // The reasons follow the message after a blank line, one per line.
  return reasons.empty() ? first : first + "\n\n" + Joined(reasons, "\n");
}

std::string RefusalNote(const std::string& message, const std::vector<std::string>& reasons) {
  // The note keeps everything on one line: the reasons follow a colon and are joined by spaces.
  return reasons.empty() ? message : message + ": " + Joined(reasons, " ");
}

}  // namespace quorvel::app
