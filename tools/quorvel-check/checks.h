// The checks quorvel-check makes of a driver, in order, and the report they give.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "near_miss.h"
#include "options.h"

namespace quorvel::check {

struct ImageFacts;

struct CheckResult {
  CheckResult() = default;
  CheckResult(std::string check_name, bool check_passed, std::vector<std::string> found = {},
              std::string mend = {})
      : name(std::move(check_name)),
        passed(check_passed),
        details(std::move(found)),
        fix(std::move(mend)) {}
  std::string name;
  bool passed = true;
  std::vector<std::string> details;  // what was found, a line each
  std::string fix;                   // for a failure: how to mend it, one line
  std::string failure;               // for a failure: what went wrong, one line (the first fault)
  bool skipped = false;              // it did not run (details: why): neither passed nor failed
  double seconds = 0;                // how long it took
  // For the failure the driver's output explains: the last of what it printed on standard
  // output and error (whole lines, each ending in a line feed), and how many bytes it printed
  // before them that are left out.
  std::string printed;
  unsigned long long printed_left_out = 0;
};

// The heading of what a check shows the driver printed: "what the driver printed (standard
// output and error)", with how much was left out when not all of it is shown.
std::string PrintedHeading(const CheckResult& check);

struct SlowCall {
  std::string call;
  double milliseconds;
};

struct Report {
  std::string driver;
  std::vector<CheckResult> checks;
  std::vector<SlowCall> slowest;  // the slowest driver calls of the contract run, slowest first
  std::string trouble;  // why the checks could not be made at all (the file cannot be read)
  bool replay = false;  // the checks are replays of journals (--replay), not the contract's
  bool Passed() const;
};

// Makes every check. A file that is not a usable driver gives failed checks, not an error.
Report RunChecks(const Options& options);

// The "entry points" check: which entry points the driver exports, as the child found them
// (`slots`, by full name) or, for those it did not report, as the export table lists them.
CheckResult CheckEntryPoints(const std::map<std::string, bool>& slots, const ImageFacts& facts);

}  // namespace quorvel::check
