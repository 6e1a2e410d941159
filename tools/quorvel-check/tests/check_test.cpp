// The real quorvel-check program, run on drivers that each show one fault, on files the test
// makes, and on a correct driver: its exit status, the check that fails and the fix it names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "binary_image.h"
#include "check_test_support.h"
#include "checks.h"
#include "child_process.h"
#include "quorvel/platform.h"
#include "test_support.h"

namespace quorvel::check {
namespace {

using testing::DriverPath;
using testing::TempDir;

// A table's rows, then the rows whose outcome depends on this system.
template <typename Case, size_t Count>
std::vector<Case> WithSystemCases(const Case (&table)[Count], const std::vector<Case>& system) {
  std::vector<Case> cases(std::begin(table), std::end(table));
  cases.insert(cases.end(), system.begin(), system.end());
  return cases;
}

class FaultyDrivers : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FaultyDrivers, FailTheRightCheckAndNameTheFix) {
  const FixtureCase& c = GetParam();
  const Outcome outcome =
      RunChecker({"--timeout", "1000", "--watch", c.watch, DriverPath(c.fixture)});
  SCOPED_TRACE(outcome.output);
  const std::string failing = c.failing;
  EXPECT_EQ(outcome.status, failing.empty() ? 0 : 1);
  if (failing.empty()) {
    EXPECT_EQ(outcome.output.find("[FAIL]"), std::string::npos);
    EXPECT_NE(outcome.output.find("the driver meets the contract"), std::string::npos);
    return;
  }
  const std::string block = CheckBlock(outcome.output, failing);
  ASSERT_EQ(block.rfind("[FAIL] " + failing, 0), 0u);
  EXPECT_NE(block.find(c.found), std::string::npos);
  EXPECT_NE(block.find(std::string("fix: ") + c.fix), std::string::npos);
}

const FixtureCase kFixtures[] = {
    {"rec_full", "", "", ""},
    // Built by Free Pascal: another compiler's library, start-up code and run-time.
    {"rec_pascal", "", "", ""},
    {"faulty_ok", "", "", ""},
    {"rec_no_setposition", "entry points", "missing   DISPLAYDLL_SetPosition",
     "export DISPLAYDLL_SetPosition"},
    {"faulty_cxx_names", "entry points", "exported with a C++ name",
     "declare it with extern \"C\""},
    {"faulty_crash_init", "contract run", "crashed in Init(16, 2, \"\") (call 3)",
     "debug that entry point"},
    {"faulty_exit_init", "contract run",
     "the driver ended the process in Init(16, 2, \"\") (call 3): it exited with status 0",
     "the driver ended the process: it must leave that to the host"},
    // _exit skips the exit hooks: the status and the open call still tell it.
    {"faulty_bare_exit_init", "contract run",
     "the driver ended the process in Init(16, 2, \"\") (call 3): it exited with status 0",
     "the driver ended the process: it must leave that to the host"},
    {"faulty_hang_write", "contract run", "hung in Write(\"A\")",
     "an entry point must return promptly"},
    // The time limit is for each call: the eight calls Init makes after it take longer together.
    {"faulty_slow_codes", "", "", ""},
    // The texts are read as the driver is bound: a crash there is that entry point's.
    {"faulty_crash_name", "contract run", "crashed in DriverName() (call 1)",
     "debug that entry point"},
    {"faulty_name_pointer", "texts", "DriverName() returned a pointer that cannot be read",
     "return a NUL-terminated text that stays valid"},
    // A worker thread that crashes after Init has returned, soon or later within the time the
    // run is watched after its last call: the process is watched between calls and after them.
    {"faulty_thread_crash_5ms", "contract run", "in a thread of the driver: the process",
     "a thread the driver starts must not crash"},
    {"faulty_thread_crash_20ms", "contract run", "in a thread of the driver: the process",
     "a thread the driver starts must not crash"},
    {"faulty_thread_crash_200ms", "contract run", "ms after Init(16, 2, \"\") returned",
     "a thread the driver starts must not crash", "1500"},
    {"faulty_thread_crash_1000ms", "contract run", "ms after Init(16, 2, \"\") returned",
     "a thread the driver starts must not crash", "1500"},
    // A thread that overflows its stack: where the thread cannot tell of its own crash, the
    // parent still knows no call was under way.
    {"faulty_thread_overflow", "contract run", "in a thread of the driver: the process",
     "a thread the driver starts must not crash", "1500"},
    // The success flag written as a BOOL or uint32_t: caught in guard bytes around it.
    {"faulty_flag_4bytes", "contract run",
     "Init wrote 4 bytes through its one-byte success flag: declare it uint8_t*",
     "declare the parameter uint8_t* success"},
    {"faulty_flag_8bytes", "contract run",
     "Init wrote 8 bytes through its one-byte success flag: declare it uint8_t*",
     "declare the parameter uint8_t* success"},
    {"faulty_flag_before", "contract run", "Init wrote 4 bytes before its one-byte success flag",
     "declare the parameter uint8_t* success"},
    // The floating-point control state left changed, by Init and by the start-up code. The x87
    // control word starts at 0x037F and MXCSR at 0x1F80 in both builds' checkers.
    {"faulty_fp_init", "contract run",
     "Init(16, 2, \"\") changed the floating-point control state: x87 control word 0x037F "
     "before, 0x0B7F after; MXCSR 0x1F80 before, 0x5F80 after",
     "restore the floating-point control state before returning"},
    {"faulty_fp_load", "contract run",
     "loading the driver (its start-up code) changed the floating-point control state: x87 "
     "control word 0x037F before, 0x0F7F after; MXCSR 0x1F80 before, 0x7F80 after",
     "restore the floating-point control state before returning"},
    {"faulty_bad_codes", "contract run", "custom character 1 shows as code 0",
     "DISPLAYDLL_CustomCharIndex"},
    {"faulty_control_text", "texts", "Faulty\\x09driver\\x01", "the texts are shown in the window"},
    // What a driver prints, its checker's lines included, is no part of the run or its report.
    {"odd_chatty", "", "", ""},
    {"odd_forged_end", "contract run", "crashed in Write(\"A\") (call ", "debug that entry point"},
    {"odd_scribble", "contract run",
     "reported a line it never writes: \"nonsense from the driver\"",
     "the driver wrote where it must not"},
    // A channel closed under the child is told as such, not as the driver ending the process.
    {"odd_close_channel", "contract run", "stopped reporting in Write(\"A\") (call ",
     "the driver closed or took over the host's files"},
    {"odd_crash_unload", "contract run", "after the run, as the driver was unloaded at exit",
     "debug the driver's clean-up code"},
    {"odd_hang_unload", "contract run", "did not end within 1000 ms",
     "debug the driver's clean-up code"},
    // A helper process the driver leaves running is no hang, but it outlives the host: it is
    // ended with the run, and told.
    {"odd_helper", "contract run", "ended 1 process the driver left running",
     "end the processes the driver starts"},
    // A 32 MB name, returned at once: the host's reading of it is not the driver's time.
    {"huge_name", "", "", ""},
    // A driver may refuse on purpose (no device, no display): what it printed says why, and is
    // shown with the failure; one that printed nothing is told so.
    {"rec_init_fails", "contract run", "Init reported failure: it left the success flag at 0",
     "if the driver failed on purpose (no device, no display), it printed nothing to say why"},
    {"odd_refuse_init", "contract run",
     "       | odd_refuse_init: no display server: cannot open the window",
     "if the driver failed on purpose (no device, no display), what it printed (below) says why"},
    // A crash while that helper still holds the channel is known when the process dies.
    {"odd_helper_crash", "contract run", "crashed in Write(\"A\") (call ",
     "debug that entry point"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, FaultyDrivers,
                         ::testing::ValuesIn(WithSystemCases(kFixtures, SystemFixtures())),
                         [](const ::testing::TestParamInfo<FixtureCase>& param) {
                           return std::string(param.param.fixture);
                         });

// A helper the driver starts and detaches, as a daemon is, does not outlive the run: the checker
// ends it, whatever process group or session it took, and says so.
TEST(Checker, AHelperTheDriverDetachedEndsWithTheRun) {
  TempDir dir;
  const std::filesystem::path pid_file = dir.Path() / "helper.pid";
  const Outcome outcome = RunCheckerAlone(
      {"--timeout", "1000", "--params", NativeName(pid_file), DriverPath("odd_daemon")});
  SCOPED_TRACE(outcome.output);
  long long pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0) << "the driver started no helper";
  const bool runs = StillRuns(pid);
  if (runs) EndProcess(pid);
  EXPECT_FALSE(runs) << "the helper " << pid << " outlived the checker";
  EXPECT_EQ(outcome.status, 1);
  const std::string block = CheckBlock(outcome.output, "contract run");
  EXPECT_EQ(block.rfind("[FAIL] contract run", 0), 0u);
  EXPECT_NE(block.find("ended 1 process the driver left running"), std::string::npos);
}

// Files that are no driver at all, made here.
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string Write(const TempDir& dir, const std::string& name,
                  const std::vector<std::uint8_t>& bytes) {
  return dir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> Garbage() {
  return std::vector<std::uint8_t>(3000, 0x5A);
}
std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> bytes = Bytes(DriverPath("faulty_ok"));
  bytes.resize(200);
  return bytes;
}

class NotADriver : public ::testing::TestWithParam<FileCase> {};

TEST_P(NotADriver, FailsTheFileCheckWithItsOwnMessage) {
  TempDir dir;
  const std::string path = Write(dir, "x.dll", GetParam().make());
  const Outcome outcome = RunChecker({path});
  SCOPED_TRACE(outcome.output);
  EXPECT_EQ(outcome.status, 1);
  const std::string block = CheckBlock(outcome.output, "file");
  EXPECT_EQ(block.rfind("[FAIL] file", 0), 0u);
  EXPECT_NE(block.find(GetParam().found), std::string::npos);
  EXPECT_NE(block.find(std::string("fix: ") + GetParam().fix), std::string::npos);
}

const FileCase kFiles[] = {
    {"Garbage", Garbage, "neither an ELF nor a PE file", "give the path of the driver's"},
    {"CutShort", CutShort, "it is cut short", "copy or build the driver again"},
};

INSTANTIATE_TEST_SUITE_P(Files, NotADriver,
                         ::testing::ValuesIn(WithSystemCases(kFiles, SystemFiles())),
                         [](const ::testing::TestParamInfo<FileCase>& param) {
                           return std::string(param.param.what);
                         });

// Paths that name no driver file at all: each fails the file check at once, with what it is,
// and nothing is opened in a way that waits.
struct PathCase {
  const char* what;
  const char* found;
};

class NotADriverFile : public ::testing::TestWithParam<PathCase> {};

TEST_P(NotADriverFile, FailsTheFileCheckWithoutWaiting) {
  TempDir dir;
  const std::string what = GetParam().what;
  std::string path = (dir.Path() / "x.dll").string();
  std::unique_ptr<NamedPipe> pipe;
  if (what == "Folder") {
    std::filesystem::create_directory(path);
  } else if (what == "NamedPipe") {
    pipe = std::make_unique<NamedPipe>(dir);
    ASSERT_TRUE(pipe->Made());
    path = pipe->Path();
  } else if (what == "LargerThanAnyDriver") {
    // Sparse: it takes no room on the disk.
    std::ofstream(path, std::ios::binary) << "MZ";
    std::filesystem::resize_file(path, 512u * 1024 * 1024 + 1);
  }
  const Outcome outcome = RunChecker({path});
  pipe.reset();
  SCOPED_TRACE(outcome.output);
  EXPECT_EQ(outcome.status, 1);
  const std::string block = CheckBlock(outcome.output, "file");
  EXPECT_EQ(block.rfind("[FAIL] file", 0), 0u);
  EXPECT_NE(block.find(GetParam().found), std::string::npos);
  EXPECT_NE(block.find("fix: give the path of the driver's library file"), std::string::npos);
  // The same checks are always reported, so that a CI's history lines up.
  EXPECT_NE(outcome.output.find("1 failed, 4 skipped"), std::string::npos);
  EXPECT_NE(outcome.output.find("[skip] contract run"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NotADriverFile,
    ::testing::Values(PathCase{"Missing", "no file named "},
                      PathCase{"Folder", "x.dll is a folder, not a regular file"},
                      PathCase{"NamedPipe", "is a named pipe, not a regular file"},
                      PathCase{"LargerThanAnyDriver",
                               "536870913 bytes: larger than any driver (512 MB at most)"}),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.what); });

TEST(Checker, TheVirtualDisplayMeetsTheContract) {
  const Outcome outcome = RunChecker({platform::ProgramFolder() + "virtual_display.dll"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("5 passed, 0 failed"), std::string::npos) << outcome.output;
}

// Journals made again against real drivers: the same results, the first difference at its line,
// a recorded fault found again or gone.
struct ReplayRow {
  const char* what;
  const char* journal;  // after the format's header
  const char* fixture;
  bool expect_fault;
  int status;
  const char* found;  // a phrase of the replay's check
};

constexpr const char kRecorded[] =
    "# driver elsewhere/rec_full.dll\n"
    "DriverName() = \"Recorder rec_full\"  1.0 \u00b5s\n"
    "Usage() = \"Any text; it is only recorded\"  1.0 \u00b5s\n"
    "DefaultParameters() = \"rec:1\"  1.0 \u00b5s\n"
    "Init(20, 4, \"rec:1\") = 1  1.0 ms\n"
    "SetContrast(7)  1.0 \u00b5s\n"
    "CustomCharIndex(3) = 203  1.0 \u00b5s\n"
    "SetPosition(1, 1)  1.0 \u00b5s\n"
    "Write(\"Hello\\xCB\")  1.0 \u00b5s\n"
    "Done()  1.0 \u00b5s\n";
constexpr const char kCodes[] =
    "Init(16, 2, \"\") = 1  1.0 ms\nCustomCharIndex(3) = 203  1.0 \u00b5s\n";
constexpr const char kCrashedInInit[] =
    "DriverName() = \"Faulty driver\"  1.0 \u00b5s\nInit(16, 2, \"\")";

// The window went on after the host ended in Init: the replay stops at that first fault.
constexpr const char kEndedInInitThenMore[] =
    "DriverName() = \"Faulty driver\"  1.0 \u00b5s\n"
    "Init(16, 2, \"\") ended: killed by signal 11 (Segmentation fault)\n"
    "DriverName() = \"Faulty driver\"  1.0 \u00b5s\n"
    "Init(16, 2, \"\") ended: killed by signal 11 (Segmentation fault)\n";

class ReplayedJournals : public ::testing::TestWithParam<ReplayRow> {};

TEST_P(ReplayedJournals, AreToldByTheirLines) {
  const ReplayRow& row = GetParam();
  TempDir dir;
  const std::string journal =
      NativeName(dir.WriteFile("run.log", std::string("# quorvel journal 1\n") + row.journal));
  std::vector<std::string> arguments = {"--timeout", "1000", "--replay", journal,
                                        DriverPath(row.fixture)};
  if (row.expect_fault) arguments.insert(arguments.begin(), "--expect-fault");
  const Outcome outcome = RunChecker(arguments);
  SCOPED_TRACE(outcome.output);
  EXPECT_EQ(outcome.status, row.status);
  const std::string block = CheckBlock(outcome.output, "replay " + journal);
  EXPECT_EQ(block.rfind(row.status == 0 ? "[pass] replay" : "[FAIL] replay", 0), 0u);
  EXPECT_NE(block.find(row.found), std::string::npos);
  EXPECT_EQ(outcome.output.find("contract run"), std::string::npos)
      << "a replay is no contract run";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReplayedJournals,
    ::testing::Values(
        ReplayRow{"Matching", kRecorded, "rec_full", false, 0,
                  "9 calls replayed; 5 of 5 recorded results given again"},
        ReplayRow{"ChangedName", kRecorded, "rec_own_codes", false, 1,
                  "line 3: DriverName() = \"Recorder rec_own_codes\", the journal has "
                  "\"Recorder rec_full\""},
        ReplayRow{"ChangedCode", kCodes, "rec_own_codes", false, 1,
                  "line 3: CustomCharIndex(3) = 2, the journal has 203"},
        // rec_full's journal against its twin built by Free Pascal, and against the twin's
        // variant whose codes moved: the first difference is told well into the journal.
        ReplayRow{"PascalTwinMatching", kRecorded, "rec_pascal", false, 0,
                  "9 calls replayed; 5 of 5 recorded results given again"},
        ReplayRow{"PascalChangedCode", kRecorded, "rec_pascal_moved_codes", false, 1,
                  "line 8: CustomCharIndex(3) = 130, the journal has 203"},
        ReplayRow{"CrashFoundAgain", kCrashedInInit, "faulty_crash_init", true, 0,
                  "the fault recorded at line 3 happens again: crashed in Init(16, 2, \"\")"},
        ReplayRow{"FirstOfSeveralHostEndsFoundAgain", kEndedInInitThenMore, "faulty_crash_init",
                  true, 0,
                  "the fault recorded at line 3 happens again: crashed in Init(16, 2, \"\")"},
        ReplayRow{"CrashNotExpected", kCrashedInInit, "faulty_crash_init", false, 1,
                  "line 3: crashed in Init(16, 2, \"\")"},
        ReplayRow{"CrashGone", kCrashedInInit, "faulty_ok", true, 1,
                  "the call at line 3, which never returned when the journal was recorded, "
                  "returned this time"},
        ReplayRow{"HangAtItsLine", "Init(16, 2, \"\") = 1  1.0 ms\nWrite(\"A\")  1.0 \u00b5s\n",
                  "faulty_hang_write", false, 1, "line 3: hung in Write(\"A\")"}),
    [](const auto& test) { return std::string(test.param.what); });

// Each journal is a check of its own, a JUnit test case each; a journal that cannot be read is
// trouble before any driver code runs.
TEST(Checker, EachJournalIsATestCaseAndABadOneIsTrouble) {
  TempDir dir;
  const std::string good =
      NativeName(dir.WriteFile("good.log", std::string("# quorvel journal 1\n") + kCodes));
  const std::string bad =
      NativeName(dir.WriteFile("bad.log", "# quorvel journal 1\nWrite(A)  1.0 ms\n"));
  const std::string junit = (dir.Path() / "report.xml").string();
  const Outcome outcome =
      RunChecker({"--junit", junit, "--replay", good, "--replay", good, DriverPath("rec_full")});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  std::ifstream file(junit, std::ios::binary);
  const std::string xml(std::istreambuf_iterator<char>(file), {});
  size_t cases = 0;
  for (size_t at = xml.find("<testcase "); at != std::string::npos;
       at = xml.find("<testcase ", at + 1)) {
    ++cases;
  }
  EXPECT_EQ(cases, 3u) << xml;  // the file, then each journal
  EXPECT_NE(xml.find("name=\"replay " + good + "\""), std::string::npos) << xml;

  const Outcome trouble = RunChecker({"--replay", good, "--replay", bad, DriverPath("rec_full")});
  EXPECT_EQ(trouble.status, 2);
  EXPECT_TRUE(trouble.output.empty()) << trouble.output;
}

// The watch after the last call is as long as asked, and the report says how long it was.
TEST(Checker, TheWatchAfterTheLastCallIsStated) {
  for (const char* watch : {"0", "300"}) {
    const Outcome outcome = RunChecker({"--watch", watch, DriverPath("faulty_ok")});
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const bool stated = outcome.output.find(std::string("in the ") + watch +
                                            " ms watched after the last") != std::string::npos;
    EXPECT_EQ(stated, std::string(watch) != "0") << outcome.output;
  }
}

TEST(Checker, BadOptionsAreTrouble) {
  for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                              {"--size", "16by2", "x.dll"},
                                              {"--timeout", "0", "x.dll"},
                                              {"--watch", "-1", "x.dll"},
                                              {"--frobnicate", "x.dll"},
                                              {"a.dll", "b.dll"}}) {
    const Outcome outcome = RunChecker(bad);
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    EXPECT_TRUE(outcome.output.empty()) << "messages go to standard error: " << outcome.output;
  }
  EXPECT_EQ(RunChecker({"--help"}).status, 0);
}

TEST(Checker, ADriversOutputStaysOutOfTheReport) {
  const Outcome outcome = RunChecker({"--json", DriverPath("odd_chatty")});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.rfind("{\"driver\": ", 0), 0u) << outcome.output;
  EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << outcome.output;
}

// What a driver printed is shown with the failure it explains, its last few KB, in every form:
// the reason a refusing driver gave last, after more than is kept, and how much was left out.
TEST(Checker, WhatTheDriverPrintedExplainsItsFailure) {
  const TempDir dir;
  const std::string junit = (dir.Path() / "report.xml").string();
  const Outcome text = RunChecker({DriverPath("odd_refuse_init")});
  const std::string block = CheckBlock(text.output, "contract run");
  EXPECT_NE(block.find("what the driver printed (standard output and error), its last lines; "
                       "the "),
            std::string::npos)
      << text.output;
  // The kept bytes start at a whole line, and end with the reason.
  const size_t first = block.find("       | ");
  ASSERT_NE(first, std::string::npos) << text.output;
  EXPECT_EQ(block.compare(first, 40, "       | odd_refuse_init: probing for a "), 0) << text.output;
  EXPECT_TRUE(
      block.ends_with("       | odd_refuse_init: no display server: cannot open the window"))
      << text.output;
  EXPECT_EQ(block.find("try 1\n"), std::string::npos) << "not all of it is kept: " << block;

  const Outcome json = RunChecker({"--json", "--junit", junit, DriverPath("odd_refuse_init")});
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.output.find("\"printed\": {\"left_out\": "), std::string::npos) << json.output;
  EXPECT_NE(json.output.find("cannot open the window\\u000A\"}"), std::string::npos) << json.output;
  std::ifstream file(junit, std::ios::binary);
  const std::string xml{std::istreambuf_iterator<char>(file), {}};
  EXPECT_NE(xml.find("</failure>\n    <system-err>what the driver printed"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("cannot open the window\n</system-err>"), std::string::npos) << xml;

  // A crash too: what the driver printed before it, marked so that it cannot pass for a check.
  const Outcome crash = RunChecker({DriverPath("odd_forged_end")});
  const std::string crashed = CheckBlock(crash.output, "contract run");
  EXPECT_NE(crashed.find("       | [FAIL] Write"), std::string::npos) << crash.output;
  EXPECT_EQ(crash.output.find("\n[FAIL] Write"), std::string::npos) << crash.output;
}

// When the tool cannot run itself as the child that runs the driver, that is the tool's trouble
// (exit status 2), not a fault of the driver's.
// A driver whose start-up code changes the working directory, given by a relative path: the
// path names the file it named when the checker started, in every load.
TEST(Checker, ARelativePathOutlastsADriverThatChangesDirectory) {
  const std::filesystem::path relative = std::filesystem::relative(DriverPath("odd_chdir"));
  ASSERT_TRUE(relative.is_relative()) << relative;
  const Outcome outcome = RunChecker({relative.string()});
  SCOPED_TRACE(outcome.output);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.find("[FAIL]"), std::string::npos);
}

TEST_P(ChildThatIsNotTheChecker, IsTroubleNotAFinding) {
  Options options;
  options.driver = DriverPath("faulty_ok");
  options.program = GetParam();
  options.timeout_ms = 5000;
  const Report report = RunChecks(options);
  EXPECT_NE(report.trouble.find("own child process " + options.program), std::string::npos)
      << report.trouble;
}

const char* const kNotTheChecker[] = {
    "no-such-folder/quorvel-check",
};

INSTANTIATE_TEST_SUITE_P(Programs, ChildThatIsNotTheChecker, ::testing::ValuesIn(kNotTheChecker));

TEST(Checker, InspectCallsNothingInTheDriver) {
  // A driver that would crash if run passes when only looked at.
  const Outcome outcome = RunChecker({"--inspect", DriverPath("faulty_crash_init")});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("[skip] loading\n       not tried (--inspect)"), std::string::npos);
  EXPECT_NE(outcome.output.find("[skip] contract run\n       not run (--inspect)"),
            std::string::npos);
  // It says what was checked, not that the driver meets the contract.
  EXPECT_NE(outcome.output.find("2 passed, 0 failed, 3 skipped: no fault in what was checked "
                                "(file, entry points); not checked: loading, texts, contract run"),
            std::string::npos);
  EXPECT_EQ(outcome.output.find("meets the contract"), std::string::npos);
}

TEST(Checker, JsonAndJunitReports) {
  TempDir dir;
  const std::string junit = (dir.Path() / "report.xml").string();
  const Outcome json = RunChecker({"--json", "--junit", junit, DriverPath("faulty_crash_init")});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.output.rfind("{\"driver\": ", 0), 0u) << json.output;
  EXPECT_NE(json.output.find("\"passed\": false"), std::string::npos);
  EXPECT_NE(json.output.find("{\"name\": \"contract run\", \"passed\": false"), std::string::npos);
  std::ifstream file(junit);
  const std::string xml((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(xml.find("faulty_crash_init.dll\" tests=\"5\" failures=\"1\" skipped=\"0\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<failure message=\"crashed in Init(16, 2, &quot;&quot;) (call 3)"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("fix: debug that entry point with those arguments\n</failure>"),
            std::string::npos)
      << xml;
  // The run took time: its test case says how long.
  const size_t run = xml.find("name=\"contract run\" time=\"");
  ASSERT_NE(run, std::string::npos) << xml;
  EXPECT_GT(std::stod(xml.substr(run + 27)), 0.0) << xml;
}

// A driver's file name in UTF-8 (é, given to the checker as the system names it) is kept as it
// is in the JSON and JUnit reports, which are UTF-8, however the system spells names.
TEST(Checker, UnicodeFileNamesStayAsTheyAre) {
  TempDir dir;
  const std::filesystem::path driver = dir.Path() / std::filesystem::path(u8"\u00e9t\u00e9.dll");
  std::filesystem::copy_file(DriverPath("faulty_ok"), driver);
  const std::string junit = (dir.Path() / "report.xml").string();
  const Outcome json = RunChecker({"--json", "--junit", junit, NativeName(driver)});
  EXPECT_EQ(json.status, 0) << json.output;
  EXPECT_NE(json.output.find("\xC3\xA9t\xC3\xA9.dll\""), std::string::npos) << json.output;
  std::ifstream file(junit, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(xml.find("classname=\"\xC3\xA9t\xC3\xA9\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("\xC3\xA9t\xC3\xA9.dll\" tests=\"5\""), std::string::npos) << xml;
}

// A missing required entry point is one failure, where it is: not also loading's or the run's.
TEST(Checker, AMissingEntryPointCountsOnce) {
  const Outcome outcome = RunChecker({DriverPath("rec_no_setposition")});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("[skip] loading"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("1 passed, 1 failed, 3 skipped"), std::string::npos)
      << outcome.output;
}

// A JUnit file that cannot be written is the tool's trouble (exit status 2), but the report is
// still given.
TEST(Checker, AnUnwritableJunitFileLosesNotTheReport) {
  TempDir dir;
  const std::string junit = (dir.Path() / "no-such-folder" / "report.xml").string();
  const Outcome outcome = RunChecker({"--junit", junit, DriverPath("faulty_ok")});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.output.find("5 passed, 0 failed: the driver meets the contract"),
            std::string::npos)
      << outcome.output;
}

struct NearMissCase {
  const char* entry_point;
  std::vector<std::string> exports;
  const char* says;  // empty: no near miss
};

class NearMisses : public ::testing::TestWithParam<NearMissCase> {};

TEST_P(NearMisses, NameTheFix) {
  const std::string miss = NearMiss(GetParam().entry_point, GetParam().exports);
  if (std::string(GetParam().says).empty()) {
    EXPECT_EQ(miss, "");
  } else {
    EXPECT_NE(miss.find(GetParam().says), std::string::npos) << miss;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearMisses,
    ::testing::Values(
        NearMissCase{"DISPLAYDLL_Init", {"_DISPLAYDLL_Init@16"}, "-Wl,--kill-at"},
        NearMissCase{
            "DISPLAYDLL_Init", {"DISPLAYDLL_Init@12"}, "take 12 bytes; the contract's take 16"},
        NearMissCase{
            "DISPLAYDLL_Write", {"DISPLAYDLL_Write@4"}, "decorated as DISPLAYDLL_Write@4;"},
        NearMissCase{"DISPLAYDLL_Write", {"_Z16DISPLAYDLL_WritePKc"}, "extern \"C\""},
        NearMissCase{"DISPLAYDLL_Write", {"?DISPLAYDLL_Write@@YGXPBD@Z"}, "extern \"C\""},
        NearMissCase{"DISPLAYDLL_SetPosition", {"displaydll_setposition"}, "letter case counts"},
        NearMissCase{"DISPLAYDLL_Write", {"DISPLAYDLL_WriteAt", "Write"}, ""},
        NearMissCase{"DISPLAYDLL_Init", {"DISPLAYDLL_Init@", "DISPLAYDLL_Init@x"}, ""},
        // Export names are the file's bytes: digits past any integer, and empty names.
        NearMissCase{"DISPLAYDLL_Init",
                     {"DISPLAYDLL_Init@99999999999999999999999"},
                     "take impossibly many; the contract's take 16"},
        NearMissCase{"DISPLAYDLL_Write", {"", "_", "DISPLAYDLL_Write@4"}, "decorated as"},
        NearMissCase{"DISPLAYDLL_Write", {""}, ""}));

TEST(BinaryImage, EveryCutOfARealDriverIsReadSafely) {
  std::vector<std::uint8_t> whole = Bytes(DriverPath("faulty_ok"));
  const ImageFacts full = ReadImage(whole);
  EXPECT_EQ(full.format, HostImage().format);
  EXPECT_TRUE(full.library);
  EXPECT_FALSE(full.names_left_unread);
  EXPECT_TRUE(std::binary_search(full.exports.begin(), full.exports.end(), "DISPLAYDLL_Init"));
  // Bytes after the image, as an installer or a signature appends them: a cut there leaves every
  // header whole. (The linker puts an ELF file's section headers last, so without them every cut
  // of the library itself is cut short.)
  const size_t image = whole.size();
  whole.resize(2 * image, 0xA5);
  // A cut-short copy is either reported as cut short or read exactly as the whole file.
  int cut_short = 0;
  int read_whole = 0;
  for (size_t cut = 0; cut < whole.size(); cut += whole.size() / 97 + 1) {
    const ImageFacts facts = ReadImage(std::span<const std::uint8_t>(whole.data(), cut));
    if (facts.truncated) {
      ++cut_short;
    } else if (cut >= 4) {  // shorter than the magic number, a file is nothing at all
      ++read_whole;
      EXPECT_EQ(facts.exports, full.exports) << cut;
      EXPECT_EQ(facts.problem, "") << cut;
    }
  }
  EXPECT_GT(cut_short, 0);
  EXPECT_GT(read_whole, 0);  // the comparison above ran
}

// Files with export tables a linker would never write, made here, read within bounds.
void Put(std::vector<std::uint8_t>& bytes, size_t at, std::uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
}

// A 64-bit ELF library with `symbols` exported functions of `symbol_size` bytes each, every one
// named by the same `name_length`-byte name.
std::vector<std::uint8_t> ElfExports(size_t symbols, std::uint64_t symbol_size,
                                     size_t name_length) {
  const size_t strings = 0x100;
  const size_t table = (strings + name_length + 2 + 7) & ~size_t{7};
  std::vector<std::uint8_t> bytes(table + 24 * symbols, 0);
  const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), bytes.begin());
  Put(bytes, 16, 3, 2);       // ET_DYN
  Put(bytes, 18, 62, 2);      // x86-64
  Put(bytes, 0x28, 0x40, 8);  // section headers right after the file header
  Put(bytes, 0x3A, 64, 2);
  Put(bytes, 0x3C, 2, 2);
  Put(bytes, 0x40 + 4, 11, 4);  // section 0: the dynamic symbols
  Put(bytes, 0x40 + 24, table, 8);
  Put(bytes, 0x40 + 32, 24 * symbols, 8);
  Put(bytes, 0x40 + 40, 1, 4);  // their names in section 1
  Put(bytes, 0x40 + 56, symbol_size, 8);
  Put(bytes, 0x80 + 4, 3, 4);  // section 1: the names
  Put(bytes, 0x80 + 24, strings, 8);
  Put(bytes, 0x80 + 32, name_length + 2, 8);
  std::fill_n(bytes.begin() + strings + 1, name_length, 'N');
  for (size_t i = 0; i < symbols; ++i) {
    Put(bytes, table + 24 * i, 1, 4);         // the name at offset 1
    Put(bytes, table + 24 * i + 4, 0x12, 1);  // a global function
    Put(bytes, table + 24 * i + 6, 1, 2);     // defined here
  }
  return bytes;
}

// A 32-bit x86 PE DLL exporting `names` names E000000, E000001, ..., each in a section of its
// own; the section table lists them from the highest address down, the export directory's
// section last.
std::vector<std::uint8_t> PeExports(size_t names) {
  const size_t table = 0x138;
  const size_t data = (table + 40 * (names + 1) + 0x1FF) & ~size_t{0x1FF};
  const size_t exports_size = 40 + 4 * names;
  std::vector<std::uint8_t> bytes(data + exports_size + 16 * names, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  Put(bytes, 0x3C, 0x40, 4);
  Put(bytes, 0x40, 0x4550, 4);  // "PE\0\0"
  Put(bytes, 0x44, 0x14C, 2);   // x86
  Put(bytes, 0x46, names + 1, 2);
  Put(bytes, 0x54, 0xE0, 2);    // optional header size
  Put(bytes, 0x56, 0x2102, 2);  // a DLL
  Put(bytes, 0x58, 0x10B, 2);   // PE32
  Put(bytes, 0x58 + 92, 16, 4);
  Put(bytes, 0x58 + 96, 0x1000, 4);  // the export directory
  Put(bytes, 0x58 + 100, exports_size, 4);
  auto section = [&](size_t entry, size_t address, size_t size, size_t raw) {
    Put(bytes, table + 40 * entry + 8, size, 4);
    Put(bytes, table + 40 * entry + 12, address, 4);
    Put(bytes, table + 40 * entry + 16, size, 4);
    Put(bytes, table + 40 * entry + 20, raw, 4);
  };
  section(names, 0x1000, exports_size, data);
  Put(bytes, data + 24, names, 4);
  Put(bytes, data + 32, 0x1000 + 40, 4);  // the name table, right after the directory
  for (size_t i = 0; i < names; ++i) {
    const size_t address = 0x100000 + 0x1000 * i;
    const size_t raw = data + exports_size + 16 * i;
    section(names - 1 - i, address, 16, raw);
    Put(bytes, data + 40 + 4 * i, address, 4);
    const std::string number = std::to_string(i);
    const std::string name = "E" + std::string(6 - number.size(), '0') + number;
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<long>(raw));
  }
  return bytes;
}

struct HostileCase {
  const char* what;
  std::vector<std::uint8_t> (*make)();
  size_t exports;  // distinct names read
  bool names_left_unread;
};

class HostileExports : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileExports, AreReadWithinBounds) {
  const std::vector<std::uint8_t> bytes = GetParam().make();
  const ImageFacts facts = ReadImage(bytes);
  EXPECT_FALSE(facts.truncated);
  EXPECT_EQ(facts.problem, "");
  EXPECT_EQ(facts.exports.size(), GetParam().exports);
  EXPECT_EQ(facts.names_left_unread, GetParam().names_left_unread);
  size_t name_bytes = 0;
  for (const std::string& name : facts.exports) name_bytes += name.size();
  EXPECT_LE(name_bytes, kMostExportNameBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileExports,
    ::testing::Values(
        // A symbol size so large that stepping by it wraps the offset around.
        HostileCase{"HugeSymbolSize", [] { return ElfExports(4, ~std::uint64_t{0} - 8, 3); }, 0,
                    false},
        HostileCase{"SymbolSizeOfTheWholeTable", [] { return ElfExports(4, 4 * 24, 3); }, 1, false},
        HostileCase{"TooManyNames", [] { return ElfExports(kMostExportNames + 1, 24, 3); }, 1,
                    true},
        HostileCase{"TooManyNameBytes",
                    [] { return ElfExports(kMostExportNameBytes / 4000 + 1, 24, 4000); }, 1, true},
        HostileCase{"FewSections", [] { return PeExports(3); }, 3, false},
        // As many sections as a PE file can hold and a name in each: every name is placed
        // through the section table.
        HostileCase{"MostSections", [] { return PeExports(0xFFFE); }, 0xFFFE, false}),
    [](const ::testing::TestParamInfo<HostileCase>& param) {
      return std::string(param.param.what);
    });

// The checker names ELF machines from the table the component's loadability check uses: a
// library of any host machine that table knows is described by that machine's name.
TEST(BinaryImage, NamesTheMachinesOfTheSharedHostTable) {
  const std::pair<std::uint16_t, const char*> machines[] = {
      {62, "ELF 64-bit x86-64 shared library"},
      {183, "ELF 64-bit AArch64 shared library"},
      {243, "ELF 64-bit RISC-V shared library"},
      {21, "ELF 64-bit PowerPC64 shared library"},
      {22, "ELF 64-bit S/390 shared library"},
      {0x1234, "ELF 64-bit machine 4660 shared library"}};
  for (const auto& [machine, described] : machines) {
    std::vector<std::uint8_t> bytes = Elf64Library();
    Put(bytes, 18, machine, 2);
    EXPECT_EQ(Describe(ReadImage(bytes)), described);
  }
}

TEST(BinaryImage, ManySectionsPlaceEachNameInItsOwn) {
  const ImageFacts facts = ReadImage(PeExports(300));
  ASSERT_EQ(facts.exports.size(), 300u);
  EXPECT_EQ(facts.exports.front(), "E000000");
  EXPECT_EQ(facts.exports[137], "E000137");
  EXPECT_EQ(facts.exports.back(), "E000299");
}

}  // namespace
}  // namespace quorvel::check
