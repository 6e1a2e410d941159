#include "check_test_support.h"

#include <algorithm>
#include <iterator>

#include "child_process.h"
#include "quorvel/platform.h"

namespace quorvel::check {

std::string Checker() {
  return platform::ProgramFolder() + QUORVEL_CHECKER_FILE;
}

Outcome RunChecker(const std::vector<std::string>& arguments) {
  // A short watch after the last call unless a test asks for its own: the suite makes many full
  // runs, and only the rows of threads that crash late need the whole default.
  std::vector<std::string> with_watch = arguments;
  if (std::find(arguments.begin(), arguments.end(), "--watch") == arguments.end()) {
    with_watch.insert(with_watch.begin(), {"--watch", kTestWatch});
  }
  ChildProcess child;
  std::string error;
  EXPECT_TRUE(child.Start(Checker(), with_watch, error)) << error;
  Outcome outcome{-1, {}};
  for (std::string line;;) {
    const ChildProcess::Read read = child.ReadLine(line, 60000);
    if (read == ChildProcess::Read::Line) {
      outcome.output += line + "\n";
      continue;
    }
    if (read == ChildProcess::Read::Timeout) {
      // A checker that hangs fails the test rather than hanging the suite.
      child.Kill();
      ADD_FAILURE() << "the checker gave no output for a minute; it was ended";
    }
    break;
  }
  outcome.status = child.Wait().status;
  return outcome;
}

// The block of the report for one check: its heading line and the lines under it.
std::string CheckBlock(const std::string& report, const std::string& name) {
  for (const char* mark : {"[pass] ", "[FAIL] "}) {
    const size_t start = report.find(mark + name + "\n");
    if (start == std::string::npos) continue;
    size_t end = report.find("\n[", start + 1);
    if (end == std::string::npos) end = report.find("\nSlowest", start);
    if (end == std::string::npos) end = report.size();
    return report.substr(start, end - start);
  }
  return {};
}

}  // namespace quorvel::check
