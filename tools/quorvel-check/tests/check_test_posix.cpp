// The checker on POSIX systems: what their loader and calling convention make of the fixtures,
// and the process it runs as, watched from outside.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "check_test_support.h"

namespace quorvel::check {

std::vector<FixtureCase> SystemFixtures() {
  return {
      {"odd_crash_load", "contract run", "crashed while loading, in the driver's start-up code",
       "the driver's start-up code (DllMain, constructors) fails"},
      // Here the caller clears its own arguments: a wider parameter goes unseen.
      {"odd_wide_position", "", "", ""},
      {"faulty_breakpoint_init", "contract run",
       "crashed in Init(16, 2, \"\") (call 3): the process killed by signal 5",
       "debug that entry point"},
      // A copy of the host forked in Init goes on in the checker's code: only the child's own
      // reports count, so its second set of calls and codes is not the child's.
      {"odd_fork_host", "", "", ""},
  };
}

std::vector<FileCase> SystemFiles() {
  // Another system's driver is checked by that system's checker, not rebuilt for this one.
  return {{"Pe64", Pe64Library, "a Windows DLL",
           "check a Windows driver with quorvel-check.exe, on Windows or under wine"}};
}

std::string NativeName(const std::filesystem::path& path) {
  return path.string();
}

NamedPipe::NamedPipe(const testing::TempDir& dir) : path_((dir.Path() / "x.dll").string()) {
  made_ = ::mkfifo(path_.c_str(), 0600) == 0;
}

NamedPipe::~NamedPipe() = default;

namespace {

using testing::DriverPath;
using testing::TempDir;

// A process's parent and state, from /proc; state 0 when there is no such process.
struct ProcessFacts {
  pid_t parent = 0;
  char state = 0;
};

ProcessFacts FactsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t name_end = text.rfind(')');
  ProcessFacts facts;
  if (name_end == std::string::npos || name_end + 4 > text.size()) return facts;
  facts.state = text[name_end + 2];
  facts.parent = static_cast<pid_t>(std::atoi(text.c_str() + name_end + 4));
  return facts;
}

pid_t ChildOf(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::atoi(name.c_str()));
    if (FactsOf(pid).parent == parent) return pid;
  }
  return 0;
}

pid_t StartChecker(const std::vector<std::string>& arguments, int output_fd, bool close_stderr) {
  const pid_t checker = ::fork();
  if (checker == 0) {
    if (output_fd >= 0) ::dup2(output_fd, STDOUT_FILENO);
    if (close_stderr) ::close(STDERR_FILENO);
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), Checker());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return checker;
}

// Interrupted (Ctrl-C) or told to end (a CI's cancel) while a driver hangs, the checker takes
// its child with it: nothing of the run is left behind.
TEST(Checker, EndedFromOutsideItLeavesNoChildBehind) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const pid_t checker =
        StartChecker({"--timeout", "600000", DriverPath("faulty_hang_write")}, -1, false);
    ASSERT_GT(checker, 0);
    pid_t child = 0;
    for (int waited = 0; child == 0 && waited < 10000; waited += 50) {
      ::usleep(50000);
      child = ChildOf(checker);
    }
    ASSERT_NE(child, 0) << "no child process seen";
    ::usleep(300000);  // into the Write that never returns
    ::kill(checker, signal_number);
    int status = 0;
    ::waitpid(checker, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    bool gone = false;  // no longer there, or only a zombie waiting to be reaped
    for (int waited = 0; !gone && waited < 5000; waited += 50) {
      const char state = FactsOf(child).state;
      gone = state == 0 || state == 'Z';
      if (!gone) ::usleep(50000);
    }
    EXPECT_TRUE(gone) << "the child " << child << " outlived the checker (signal " << signal_number
                      << ")";
    if (!gone) ::kill(-child, SIGKILL);
  }
}

// Started with its standard error closed, the checker's report is still only the report: what
// the driver prints cannot take its place.
// Processes the checker had before its run, as a shell's process substitution gives it, are not
// the driver's: only what the run started is ended with it.
TEST(Checker, ProcessesItHadBeforeTheRunAreLeftAlone) {
  testing::TempDir dir;
  const std::string pid_file = (dir.Path() / "earlier.pid").string();
  const std::string report = (dir.Path() / "report.txt").string();
  // The inner shell starts a process, then becomes the checker: the process is the checker's.
  const std::string command =
      "sh -c 'sleep 30 & echo $! >\"$0\"; exec \"$1\" --watch 0 \"$2\" "
      ">\"$3\"' '" +
      pid_file + "' '" + Checker() + "' '" + testing::DriverPath("faulty_ok") + "' '" + report +
      "'";
  const int status = std::system(command.c_str());
  long long pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  const bool runs = StillRuns(pid);
  if (runs) EndProcess(pid);
  EXPECT_TRUE(runs) << "the checker ended a process it had before its run";
  std::ifstream in(report);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_EQ(text.find("left running"), std::string::npos) << text;
}

TEST(Checker, WithoutStandardErrorTheReportStaysItsOwn) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t checker = StartChecker({"--json", DriverPath("odd_chatty")}, pipe_ends[1], true);
  ::close(pipe_ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(checker, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.front(), '{') << report;
  EXPECT_EQ(report.find("[FAIL]"), std::string::npos) << report;
}

// A file it may not read is trouble, not a finding (root reads anything: only when not root).
TEST(Checker, AFileItMayNotReadIsTrouble) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  const std::string locked = dir.WriteFile("locked.dll", "x");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  EXPECT_EQ(RunChecker({locked}).status, 2);
}

// A symbolic link that leads nowhere, dangling or in a loop, is a failed file check.
TEST(Checker, ALinkThatLeadsNowhereFailsTheFileCheck) {
  TempDir dir;
  const std::filesystem::path dangling = dir.Path() / "dangling.dll";
  const std::filesystem::path loop = dir.Path() / "loop.dll";
  std::filesystem::create_symlink(dir.Path() / "gone.dll", dangling);
  std::filesystem::create_symlink(loop, loop);
  for (const auto& [path, found] :
       {std::pair{dangling, "no file named "}, std::pair{loop, "a loop of symbolic links"}}) {
    const Outcome outcome = RunChecker({path.string()});
    SCOPED_TRACE(outcome.output);
    EXPECT_EQ(outcome.status, 1);
    const std::string block = CheckBlock(outcome.output, "file");
    EXPECT_EQ(block.rfind("[FAIL] file", 0), 0u);
    EXPECT_NE(block.find(found), std::string::npos);
  }
}

// A program that runs but never says hello.
INSTANTIATE_TEST_SUITE_P(SystemPrograms, ChildThatIsNotTheChecker, ::testing::Values("/bin/true"));

}  // namespace

Outcome RunCheckerAlone(const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {-1, {}};
  const pid_t checker = StartChecker(arguments, pipe_ends[1], false);
  ::close(pipe_ends[1]);
  Outcome outcome{-1, {}};
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    outcome.output.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(checker, &status, 0);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

bool StillRuns(long long pid) {
  const char state = FactsOf(static_cast<pid_t>(pid)).state;
  return state != 0 && state != 'Z';
}

void EndProcess(long long pid) {
  ::kill(static_cast<pid_t>(pid), SIGKILL);
}
}  // namespace quorvel::check
