/*
 * Runs the checks on one driver file and gathers them into a Report. RunChecks reads the file and
 * its image facts and judges the file first; a non-empty trouble ends the report there. Otherwise
 * it replays journals, reports that nothing could be read, judges without running, or runs the
 * driver in a child process and judges that run, trying these in that order. Each check is a
 * CheckResult with its details and time, and the report passes only when every check passes, so an
 * empty list passes.
 */
#include "checks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string_view>

#include "binary_image.h"
#include "child_run.h"
#include "driver_file.h"
#include "quorvel/app/journal_format.h"
#include "quorvel/displaydll.h"
#include "quorvel/entry_points.h"
#include "verdicts.h"

namespace quorvel::check {

CheckResult CheckEntryPoints(const std::map<std::string, bool>& slots, const ImageFacts& facts) {
  CheckResult result{"entry points", true, {}, {}};
  const std::vector<std::string>& exports = facts.exports;
  // For each row, a slot entry under its name decides whether it is exported. Only names without a
  // slot entry are looked up in the exports, by binary search, which needs the sorted list that
  // ReadImage produces.
  for (const TEntryPointRow& row : EntryPointRows) {
    const std::string name = row.Name;
    const auto found = slots.find(name);
    const bool exported = found != slots.end()
                              ? found->second
                              : std::binary_search(exports.begin(), exports.end(), name);
    std::string line = (exported ? "exported  " : "missing   ") + name;
    if (row.Required) line += "  (required)";
    if (!exported) {
      const std::string miss = NearMiss(name, exports);
      if (!miss.empty()) line += ": " + miss;
      // Only the first missing required entry point sets the failure and the fix. The fix is the
      // near miss's text after its last "; ", or a request to export the name when there is no
      // near miss.
      if (row.Required) {
        result.passed = false;
        if (result.failure.empty()) result.failure = line;
        if (result.fix.empty()) {
          result.fix = miss.empty() ? "export " + name + " (see quorvel/displaydll.h)"
                                    : miss.substr(miss.rfind("; ") + 2);
        }
      }
    }
    result.details.push_back(line);
  }
  if (facts.names_left_unread) {
    result.details.push_back("its export table holds more names than are read (" +
                             std::to_string(kMostExportNames) + " names or " +
                             std::to_string(kMostExportNameBytes / (1024 * 1024)) +
                             " MB of them): the rest were left unread");
  }
  return result;
}

std::string PrintedHeading(const CheckResult& check) {
  std::string heading = "what the driver printed (standard output and error)";
  // With 2048 bytes left out, the heading ends ", its last lines; the 2048 bytes before them left
  // out:".
  if (check.printed_left_out > 0) {
    heading += ", its last lines; the " + std::to_string(check.printed_left_out) +
               " bytes before them left out";
  }
  return heading + ":";
}

bool Report::Passed() const {
  return std::all_of(checks.begin(), checks.end(), [](const CheckResult& c) { return c.passed; });
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

namespace {

// Each journal of --replay made again in a child of its own, a check each; a journal that cannot
// be read is trouble, before any is made.
void RunReplays(const Options& options, bool usable, Report& report) {
  report.replay = true;
  std::vector<int> recorded_faults;
  // Every journal is read before any child runs, so an unreadable journal stops the replay before
  // any run is made.
  for (const std::string& path : options.replays) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      report.trouble = "cannot read the journal " + path + ": " + std::strerror(errno);
      return;
    }
    std::string error;
    const auto journal = app::ReadJournal(in, error);
    if (!journal) {
      report.trouble = "cannot replay the journal " + path + ": " + error;
      return;
    }
    // The first call that never returned (the last line's, or one the host ended in, with the
    // program going on after it): where the recorded fault was, and where the replay stops.
    int fault = 0;
    // A fault of 0 means that every call in the journal returned.
    for (const app::TJournalEntry& entry : journal->Entries) {
      if (!entry.IsNote && !entry.Returned) {
        fault = entry.Line;
        break;
      }
    }
    recorded_faults.push_back(fault);
  }
  for (size_t i = 0; i < options.replays.size(); ++i) {
    const std::string& path = options.replays[i];
    // When the file cannot serve as a driver, each replay is still listed, as a passing check
    // marked skipped.
    if (!usable) {
      CheckResult skipped{
          "replay " + path, true, {"not run: the file cannot be a driver here (see file)"}};
      skipped.skipped = true;
      report.checks.push_back(skipped);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const ChildRun run = RunChild(options, path);
    report.trouble = ChildTrouble(options, run);
    // Trouble from a child ends the remaining replays, and the checks already made stay in the
    // report.
    if (!report.trouble.empty()) return;
    CheckResult check = JudgeReplay(options, path, recorded_faults[i], run);
    check.seconds = SecondsSince(start);
    report.checks.push_back(check);
  }
}

}  // namespace

Report RunChecks(const Options& options) {
  Report report;
  report.driver = options.driver;
  auto start = std::chrono::steady_clock::now();
  const DriverFile file = ReadDriverFile(options.driver, kLargestDriver);
  const ImageFacts facts =
      file.outcome == DriverFile::Outcome::Read ? ReadImage(file.bytes) : ImageFacts{};
  FileVerdict verdict = JudgeFile(options.driver, file, facts, HostImage());
  verdict.check.seconds = SecondsSince(start);
  report.checks.push_back(verdict.check);
  report.trouble = verdict.trouble;
  if (!verdict.trouble.empty()) return report;
  if (!options.replays.empty()) {
    // Replays run only for a file that is usable and whose own check passed; otherwise each one is
    // reported as skipped.
    RunReplays(options, verdict.usable && verdict.check.passed, report);
  } else if (!verdict.usable) {
    JudgeNothingRead(report);
  } else if (options.inspect_only || !verdict.check.passed) {
    JudgeWithoutRun(options, facts, report);
  } else {
    start = std::chrono::steady_clock::now();
    ChildRun run = RunChild(options);
    const double run_seconds = SecondsSince(start);
    // Missing libraries are looked for only when the child reported the load and the load failed.
    if (run.transcript.load_reported && !run.transcript.loaded) {
      run.missing_libraries = MissingLibraries(facts.imports);
    }
    JudgeRun(options, facts, run, report);
    // The run is the contract run's, but for the time loading took (JudgeRun measured it).
    double loading = 0;
    // For a run of 3.5 seconds whose loading check took 0.5, the contract run gets 3.0, and its
    // time never goes below zero.
    for (CheckResult& check : report.checks) {
      if (check.name == "loading") loading = check.seconds;
      if (check.name == "contract run") check.seconds = std::max(0.0, run_seconds - loading);
    }
  }
  return report;
}

}  // namespace quorvel::check
