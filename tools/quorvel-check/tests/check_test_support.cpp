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

std::vector<std::uint8_t> Elf64Library() {
  std::vector<std::uint8_t> bytes(512, 0);
  const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), bytes.begin());
  bytes[16] = 3;     // ET_DYN
  bytes[18] = 62;    // x86-64
  bytes[0x3A] = 64;  // section header size, with no section headers
  return bytes;
}

std::vector<std::uint8_t> Pe64Library() {
  std::vector<std::uint8_t> bytes(512, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x80;
  const std::uint8_t pe[] = {'P', 'E', 0, 0, 0x64, 0x86};  // x86-64
  std::copy(std::begin(pe), std::end(pe), bytes.begin() + 0x80);
  bytes[0x80 + 4 + 16] = 240;   // optional header size
  bytes[0x80 + 4 + 19] = 0x20;  // IMAGE_FILE_DLL
  bytes[0x80 + 24] = 0x0B;      // PE32+
  bytes[0x80 + 25] = 0x02;
  return bytes;
}

}  // namespace quorvel::check
