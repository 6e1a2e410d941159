// The real quorvel-check program, run on drivers that each show one fault, on files the test
// makes, and on a correct driver: its exit status, the check that fails and the fix it names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binary_image.h"
#include "checks.h"
#include "child_process.h"
#include "quorvel/platform.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quorvel::check {
namespace {

using testing::DriverPath;
using testing::TempDir;

std::string Checker() {
#ifdef _WIN32
  return platform::ProgramFolder() + "quorvel-check.exe";
#else
  return platform::ProgramFolder() + "quorvel-check";
#endif
}

struct Outcome {
  int status;
  std::string output;
};

Outcome RunChecker(const std::vector<std::string>& arguments) {
  ChildProcess child;
  std::string error;
  EXPECT_TRUE(child.Start(Checker(), arguments, error)) << error;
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

struct FixtureCase {
  const char* fixture;
  const char* failing;  // the check that fails; empty when all pass
  const char* found;    // a phrase of what it found
  const char* fix;      // a phrase of the fix line
};

class FaultyDrivers : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FaultyDrivers, FailTheRightCheckAndNameTheFix) {
  const FixtureCase& c = GetParam();
  const Outcome outcome = RunChecker({"--timeout", "1000", DriverPath(c.fixture)});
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
    {"faulty_ok", "", "", ""},
    {"rec_no_setposition", "entry points", "missing   DISPLAYDLL_SetPosition",
     "export DISPLAYDLL_SetPosition"},
    {"faulty_cxx_names", "entry points", "exported with a C++ name",
     "declare it with extern \"C\""},
    {"faulty_crash_init", "contract run", "crashed in Init(16, 2, \"\") (call 3)",
     "debug that entry point"},
    {"faulty_hang_write", "contract run", "hung in Write(\"A\")",
     "an entry point must return promptly"},
    // The time limit is for each call: the eight calls Init makes after it take longer together.
    {"faulty_slow_codes", "", "", ""},
    // The texts are read as the driver is bound: a crash there is that entry point's.
    {"faulty_crash_name", "contract run", "crashed in DriverName() (call 1)",
     "debug that entry point"},
    {"faulty_bad_codes", "contract run", "custom character 1 shows as code 0",
     "DISPLAYDLL_CustomCharIndex"},
    {"faulty_control_text", "texts", "Faulty\\x09driver\\x01", "the texts are shown in the window"},
    // What a driver prints, its checker's lines included, is no part of the run or its report.
    {"odd_chatty", "", "", ""},
    {"odd_forged_end", "contract run", "crashed in Write(\"A\") (call ", "debug that entry point"},
    {"odd_scribble", "contract run",
     "reported a line it never writes: \"nonsense from the driver\"",
     "the driver wrote where it must not"},
#ifdef _WIN32
    // The system's loader catches the exception and refuses the library.
    {"odd_crash_load", "loading", "Could not load dll", "make the library loadable"},
#else
    {"odd_crash_load", "contract run", "crashed while loading, in the driver's start-up code",
     "the driver's start-up code (DllMain, constructors) fails"},
#endif
    {"odd_crash_unload", "contract run", "after the run, as the driver was unloaded at exit",
     "debug the driver's clean-up code"},
    {"odd_hang_unload", "contract run", "did not end within 1000 ms",
     "debug the driver's clean-up code"},
    // A helper process the driver leaves running is no hang.
    {"odd_helper", "", "", ""},
#ifdef _WIN32
    {"rec_cdecl", "contract run", "DISPLAYDLL_Init is not stdcall: it left 16 bytes on the stack",
     "the contract is stdcall: declare the entry points with __stdcall"},
    {"faulty_decorated", "entry points", "exported decorated as DISPLAYDLL_Init@16",
     "link with -Wl,--kill-at"},
    {"odd_wide_position", "contract run",
     "DISPLAYDLL_SetPosition removed 4 bytes more than its arguments from the stack",
     "declare each entry point with the contract's parameters and their widths"},
#else
    // Elsewhere the caller clears its own arguments: a wider parameter goes unseen.
    {"odd_wide_position", "", "", ""},
#endif
};

INSTANTIATE_TEST_SUITE_P(Fixtures, FaultyDrivers, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& param) {
                           return std::string(param.param.fixture);
                         });

// Files that are no driver at all, made here.
std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string Write(const TempDir& dir, const std::string& name,
                  const std::vector<std::uint8_t>& bytes) {
  return dir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

// The headers of a 64-bit x86 ELF shared object and of a 64-bit x86 PE DLL, with no sections:
// for the Windows program, another platform's library and another machine's; for the Linux one,
// the PE DLL is another platform's.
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

struct FileCase {
  const char* what;
  std::vector<std::uint8_t> (*make)();
  const char* found;
};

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
  EXPECT_NE(block.find("fix: "), std::string::npos);
}

const FileCase kFiles[] = {
    {"Garbage", Garbage, "neither an ELF nor a PE file"},
    {"CutShort", CutShort, "it is cut short"},
#ifdef _WIN32
    {"Elf64", Elf64Library, "a Linux library"},
    {"Pe64", Pe64Library, "PE 64-bit x86-64 DLL"},
    {"Pe64Machine", Pe64Library, "built for another machine than this program"},
#else
    {"Pe64", Pe64Library, "a Windows DLL"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Files, NotADriver, ::testing::ValuesIn(kFiles),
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
#ifdef _WIN32
  HANDLE pipe = INVALID_HANDLE_VALUE;
#endif
  if (what == "Folder") {
    std::filesystem::create_directory(path);
  } else if (what == "NamedPipe") {
#ifdef _WIN32
    path = "\\\\.\\pipe\\quorvel-check-test-" + std::to_string(::GetCurrentProcessId());
    pipe =
        ::CreateNamedPipeA(path.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
#else
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
#endif
  } else if (what == "LargerThanAnyDriver") {
    // Sparse: it takes no room on the disk.
    std::ofstream(path, std::ios::binary) << "MZ";
    std::filesystem::resize_file(path, 512u * 1024 * 1024 + 1);
  }
  const Outcome outcome = RunChecker({path});
#ifdef _WIN32
  if (pipe != INVALID_HANDLE_VALUE) ::CloseHandle(pipe);
#endif
  SCOPED_TRACE(outcome.output);
  EXPECT_EQ(outcome.status, 1);
  const std::string block = CheckBlock(outcome.output, "file");
  EXPECT_EQ(block.rfind("[FAIL] file", 0), 0u);
  EXPECT_NE(block.find(GetParam().found), std::string::npos);
  EXPECT_NE(block.find("fix: give the path of the driver's library file"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NotADriverFile,
    ::testing::Values(PathCase{"Missing", "no file named "},
                      PathCase{"Folder", "x.dll is a folder, not a regular file"},
                      PathCase{"NamedPipe", "is a named pipe, not a regular file"},
                      PathCase{"LargerThanAnyDriver",
                               "536870913 bytes: larger than any driver (512 MB at most)"}),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.what); });

#ifndef _WIN32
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
#endif

TEST(Checker, TheVirtualDisplayMeetsTheContract) {
  const Outcome outcome = RunChecker({platform::ProgramFolder() + "virtual_display.dll"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("5 passed, 0 failed"), std::string::npos) << outcome.output;
}

TEST(Checker, BadOptionsAreTrouble) {
  for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                              {"--size", "16by2", "x.dll"},
                                              {"--timeout", "0", "x.dll"},
                                              {"--frobnicate", "x.dll"},
                                              {"a.dll", "b.dll"}}) {
    const Outcome outcome = RunChecker(bad);
    EXPECT_EQ(outcome.status, 2) << outcome.output;
    EXPECT_TRUE(outcome.output.empty()) << "messages go to standard error: " << outcome.output;
  }
  EXPECT_EQ(RunChecker({"--help"}).status, 0);
#ifndef _WIN32
  // A file it may not read is trouble, not a finding (root reads anything: only when not root).
  if (::geteuid() != 0) {
    TempDir dir;
    const std::string locked = dir.WriteFile("locked.dll", "x");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(RunChecker({locked}).status, 2);
  }
#endif
}

TEST(Checker, ADriversOutputStaysOutOfTheReport) {
  const Outcome outcome = RunChecker({"--json", DriverPath("odd_chatty")});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.rfind("{\"driver\": ", 0), 0u) << outcome.output;
  EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << outcome.output;
}

// When the tool cannot run itself as the child that runs the driver, that is the tool's trouble
// (exit status 2), not a fault of the driver's.
class ChildThatIsNotTheChecker : public ::testing::TestWithParam<const char*> {};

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
#ifndef _WIN32
    "/bin/true",  // runs, but never says hello
#endif
};

INSTANTIATE_TEST_SUITE_P(Programs, ChildThatIsNotTheChecker, ::testing::ValuesIn(kNotTheChecker));

TEST(Checker, InspectCallsNothingInTheDriver) {
  // A driver that would crash if run passes when only looked at.
  const Outcome outcome = RunChecker({"--inspect", DriverPath("faulty_crash_init")});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("not tried (--inspect)"), std::string::npos);
  EXPECT_EQ(outcome.output.find("contract run"), std::string::npos);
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
  EXPECT_NE(xml.find("<testsuite name=\"quorvel-check\" tests=\"5\" failures=\"1\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<failure message=\"debug that entry point with those arguments\">"),
            std::string::npos);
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
