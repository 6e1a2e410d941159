// What the checker's suite shares between its files: running the built checker, reading its
// report, the tables' rows, and what differs from one system to another (check_test_posix.cpp,
// check_test_win32.cpp, chosen by CMake).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library_headers.h"
#include "test_support.h"

namespace quorvel::check {

// The built quorvel-check beside the suite.
std::string Checker();

// How long RunChecker has a run watched after its last call when the arguments do not say.
inline constexpr const char kTestWatch[] = "200";

struct Outcome {
  int status;
  std::string output;
};
// Runs the checker with `arguments` (and `--watch kTestWatch` unless they give a watch) to its
// end: its exit status and its standard output.
Outcome RunChecker(const std::vector<std::string>& arguments);

// Runs the checker as a process of its own, in no process group or job of this suite's, so that
// nothing of the suite's own ends what the checker leaves behind: its exit status and its
// standard output.
Outcome RunCheckerAlone(const std::vector<std::string>& arguments);

// Whether the process `pid` still runs (one that has ended and waits to be reaped does not).
bool StillRuns(long long pid);
// Ends the process `pid`, which a test found left running.
void EndProcess(long long pid);

// The block of the report for one check: its heading line and the lines under it.
std::string CheckBlock(const std::string& report, const std::string& name);

// A driver fixture and the verdict on it.
struct FixtureCase {
  const char* fixture;
  const char* failing;             // the check that fails; empty when all pass
  const char* found;               // a phrase of what it found
  const char* fix;                 // a phrase of the fix line
  const char* watch = kTestWatch;  // --watch: long enough for a thread that crashes late
};
// The fixtures whose verdict depends on this system's loader and calling convention.
std::vector<FixtureCase> SystemFixtures();

// A file that is no driver, made by `make`, and a phrase of the verdict on it.
struct FileCase {
  const char* what;
  std::vector<std::uint8_t> (*make)();
  const char* found;
  const char* fix;  // a phrase of the fix line
};
// The files whose verdict depends on this system's own library format.
std::vector<FileCase> SystemFiles();

// A path as this system's narrow names spell it (the ANSI code page on Windows), as the checker
// takes it on its command line.
std::string NativeName(const std::filesystem::path& path);

// A named pipe of this system's own, for as long as the object lives (a FIFO in `dir`
// elsewhere, one in the pipe namespace on Windows).
class NamedPipe {
 public:
  explicit NamedPipe(const testing::TempDir& dir);
  ~NamedPipe();
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;
  bool Made() const { return made_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
  void* handle_ = nullptr;
};

// When the tool cannot run itself as the child that runs the driver, that is the tool's trouble
// (exit status 2), not a fault of the driver's: one case per program that is not the checker.
class ChildThatIsNotTheChecker : public ::testing::TestWithParam<const char*> {};

}  // namespace quorvel::check
