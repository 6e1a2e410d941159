// The verdicts on synthetic records of the child's run, a row for each branch: beside the real
// faulty drivers of check_test.cpp, these show every finding the checks can make, also those no
// fixture reaches on this platform (a channel taken over, a crash between calls, a start that
// fails).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "binary_image.h"
#include "child_protocol.h"
#include "child_run.h"
#include "report.h"
#include "verdicts.h"

namespace quorvel::check {
namespace {

using Lines = std::vector<std::string>;

// Ways the child's process ended, as ChildProcess::Wait reports them.
const ChildProcess::Ending kExitedCleanly{true, 0, "exited with status 0"};
const ChildProcess::Ending kExitedWith3{false, 3, "exited with status 3"};
const ChildProcess::Ending kChannelLost{false, kChannelLostStatus, "exited with status 97"};
const ChildProcess::Ending kSegfault{false, -1, "killed by signal 11 (Segmentation fault)"};

// The lines of a driver bound, its name read, and Init called, up to Init's result.
Lines Bound() {
  return {"hello",
          "load ok",
          "slot Init 1",
          "slot Write 1",
          "slot SetPosition 1",
          "call 1 DriverName()",
          "done 1 12",
          "text DriverName \"Good\"",
          "call 2 Init(16, 2, \"\")",
          "done 2 340"};
}

// `lines` after Bound(), then eight good codes, a good second Init and "end".
Lines Complete(const Lines& faults = {}, bool reopened = true) {
  Lines lines = Bound();
  lines.push_back("init 1");
  for (int i = 1; i <= 8; ++i)
    lines.push_back("code " + std::to_string(i) + " " + std::to_string(127 + i));
  lines.insert(lines.end(), faults.begin(), faults.end());
  lines.push_back(reopened ? "reinit 1" : "reinit 0");
  lines.push_back("end");
  return lines;
}

Lines With(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The record RunChild makes of these lines: taken one by one until one makes no sense.
ChildRun Record(const Lines& lines, Hang hang, const ChildProcess::Ending& ending) {
  ChildRun run;
  run.started = true;
  for (const std::string& line : lines) {
    if (!Take(line, run.transcript)) {
      run.transcript.garbled = line;
      break;
    }
  }
  run.hang = hang;
  run.ending = ending;
  return run;
}

struct VerdictCase {
  const char* what;
  Lines lines;
  Hang hang;
  ChildProcess::Ending ending;
  const char* check;  // the check looked at; empty: the run is the tool's trouble
  bool passed;
  const char* found;  // a phrase of what it found (or of the trouble)
  const char* fix;    // a phrase of its fix; empty: none looked for
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.what;
}

Options TestOptions() {
  Options options;
  options.driver = "d.so";
  options.program = "quorvel-check";
  return options;
}

const CheckResult* Find(const Report& report, const std::string& name) {
  for (const CheckResult& check : report.checks) {
    if (check.name == name) return &check;
  }
  return nullptr;
}

std::string Joined(const CheckResult& check) {
  std::string text;
  for (const std::string& line : check.details) text += line + "\n";
  return text;
}

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, FindWhatTheRecordShows) {
  const VerdictCase& c = GetParam();
  Report report;
  JudgeRun(TestOptions(), ImageFacts{}, Record(c.lines, c.hang, c.ending), report);
  if (std::string(c.check).empty()) {
    EXPECT_NE(report.trouble.find(c.found), std::string::npos) << report.trouble;
    EXPECT_TRUE(report.checks.empty());
    return;
  }
  EXPECT_EQ(report.trouble, "");
  ASSERT_EQ(report.checks.size(), 4u);
  const CheckResult* check = Find(report, c.check);
  ASSERT_NE(check, nullptr);
  const std::string details = Joined(*check);
  EXPECT_EQ(check->passed, c.passed) << details;
  EXPECT_NE(details.find(c.found), std::string::npos) << details;
  if (std::string(c.fix).empty()) {
    EXPECT_EQ(check->fix, "");
  } else {
    EXPECT_NE(check->fix.find(c.fix), std::string::npos) << check->fix;
  }
}

const VerdictCase kVerdicts[] = {
    // The tool's own child did not get as far as the driver.
    {"NoSignOfLife", {}, Hang::InRun, {}, "", false, "gave no sign of life within 10000 ms", ""},
    {"WroteBeforeHello",
     {"Segmentation fault"},
     Hang::None,
     kSegfault,
     "",
     false,
     "could not run its own child process quorvel-check: it wrote \"Segmentation fault\"",
     ""},
    {"EndedBeforeHello",
     {},
     Hang::None,
     kExitedWith3,
     "",
     false,
     "the process exited with status 3 before it began",
     ""},
    // Loading.
    {"Bound", Complete(), Hang::None, kExitedCleanly, "loading", true,
     "bound as QuorvelDemo binds it", ""},
    {"LoadRefused",
     {"hello", "load fail Could not load dll\tno such file", "end"},
     Hang::None,
     kExitedCleanly,
     "loading",
     false,
     "Could not load dll\nthe system says: no such file",
     "make the library loadable: see what the system says"},
    {"StartUpCrashRefused",
     {"hello", "load fail Could not load dll\tNo access to memory location. (error 998)", "end"},
     Hang::None,
     kExitedCleanly,
     "loading",
     false,
     "the library's start-up code (DllMain, constructors) crashed as it was loaded",
     "start-up code"},
    // The component's own refusal for a missing entry point: the entry points' fix.
    {"WrongDll",
     {"hello", "load fail Wrong dll file: no DISPLAYDLL_Init\t", "slot Init 0", "end"},
     Hang::None,
     kExitedCleanly,
     "loading",
     true,
     "the component says: Wrong dll file",
     ""},
    {"NonsenseWhileLoading",
     {"hello", "call 1 DriverName()", "scribble"},
     Hang::None,
     kSegfault,
     "loading",
     false,
     "not finished: the child process reported nonsense",
     "see the contract run"},
    {"HungInAText",
     {"hello", "call 1 DriverName()"},
     Hang::InRun,
     kSegfault,
     "loading",
     false,
     "not finished: the driver hung in DriverName()",
     "see the contract run"},
    {"CrashedInAText",
     {"hello", "call 1 Usage()"},
     Hang::None,
     kSegfault,
     "loading",
     false,
     "not finished: the driver crashed in Usage()",
     "see the contract run"},
    {"HungInStartUp",
     {"hello"},
     Hang::InRun,
     kSegfault,
     "loading",
     false,
     "loading it did not finish within the time limit",
     "start-up code"},
    {"CrashedInStartUp",
     {"hello"},
     Hang::None,
     kSegfault,
     "loading",
     false,
     "crashed while loading it: the process killed by signal 11",
     "start-up code"},
    // Texts.
    {"GoodTexts", Complete(), Hang::None, kExitedCleanly, "texts", true,
     "DriverName: 4 bytes: \"Good\"", ""},
    {"ControlCharacterInAText",
     With({"hello", "load ok", "text Usage \"a\\x0Ab\"", "text DriverName null",
           "text DefaultParameters \"\""},
          {"end"}),
     Hang::None, kExitedCleanly, "texts", false,
     "Usage: 3 bytes, with bytes below 32: \"a\\x0Ab\"\nDriverName: null (shown as empty)\n"
     "DefaultParameters: 0 bytes (empty)",
     "leave control characters out"},
    {"TextsNotRead",
     {"hello", "load fail Could not load dll\t", "end"},
     Hang::None,
     kExitedCleanly,
     "texts",
     true,
     "not read: the driver could not be bound",
     ""},
    // The contract run: where a run that never reached its end stopped.
    {"Scribbled", With(Bound(), {"init 1", "nonsense"}), Hang::None, kSegfault, "contract run",
     false, "reported a line it never writes: \"nonsense\"; the process was ended",
     "look for a buffer overrun"},
    {"HungInACall", With(Bound(), {"init 1", "call 3 Write(\"A\")"}), Hang::InRun, kSegfault,
     "contract run", false, "hung in Write(\"A\"): no return within 2000 ms",
     "an entry point must return promptly"},
    {"HungWhileLoading",
     {"hello"},
     Hang::InRun,
     kSegfault,
     "contract run",
     false,
     "hung in loading: no return within 2000 ms",
     "must return promptly"},
    {"ChannelTakenOver", With(Bound(), {"init 1", "call 3 Write(\"A\")"}), Hang::None, kChannelLost,
     "contract run", false,
     "stopped reporting in Write(\"A\") (call 3): the checker's channel was closed or taken over",
     "the driver closed or took over the host's files"},
    {"CrashedInACall", With(Bound(), {"init 1", "call 3 SetPosition(0, 0)"}), Hang::None, kSegfault,
     "contract run", false,
     "crashed in SetPosition(0, 0) (call 3): the process killed by signal 11",
     "debug that entry point with those arguments"},
    {"CrashedInStartUpCode",
     {"hello"},
     Hang::None,
     kSegfault,
     "contract run",
     false,
     "crashed while loading, in the driver's start-up code",
     "start-up code"},
    {"SilentBetweenCalls", With(Bound(), {"init 1"}), Hang::AtExit, kSegfault, "contract run",
     false, "stopped reporting between calls and did not end within 2000 ms",
     "the driver closed or took over the host's files"},
    // A crash with no call under way, which no thread told of (one whose stack is spent cannot).
    {"CrashedBetweenCallsUntold", With(Bound(), {"init 1", "quiet 1500"}), Hang::None, kSegfault,
     "contract run", false,
     "crashed after Init(16, 2, \"\") returned, in a thread of the driver: the process killed by "
     "signal 11 (Segmentation fault), with no call under way; the thread could not tell of it",
     "a thread the driver starts must not crash"},
    {"CrashedAfterALaterCallUntold", With(Bound(), {"init 1", "call 3 Write(\"A\")", "done 3 5"}),
     Hang::None, kSegfault, "contract run", false,
     "crashed after Init(16, 2, \"\") returned (the last call to return: Write(\"A\")), in a "
     "thread "
     "of the driver",
     "debug that thread"},
    {"EndedBetweenCalls", With(Bound(), {"init 1"}), Hang::None, kExitedWith3, "contract run",
     false, "the process exited with status 3 between calls",
     "the driver ended the process: it must leave that to the host"},
    // An exit in a call or in start-up code is the driver ending the process, with its status.
    {"ExitedInACall", With(Bound(), {"init 1", "call 3 Init(16, 2, \"\")", "exit"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "the driver ended the process in Init(16, 2, \"\") (call 3): it exited with status 0",
     "the driver ended the process: it must leave that to the host"},
    // _exit skips the hook that says "exit": a status of the process's own in a call is still
    // the driver's doing.
    {"BareExitInACall", With(Bound(), {"init 1", "call 3 Init(16, 2, \"\")"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "the driver ended the process in Init(16, 2, \"\") (call 3): it exited with status 0",
     "the driver ended the process: it must leave that to the host"},
    {"ExitedWithAStatusInACall", With(Bound(), {"init 1", "call 3 Write(\"A\")"}), Hang::None,
     kExitedWith3, "contract run", false,
     "the driver ended the process in Write(\"A\") (call 3): it exited with status 3",
     "the driver ended the process"},
    {"ExitedWhileLoading",
     {"hello", "exit"},
     Hang::None,
     kExitedCleanly,
     "contract run",
     false,
     "the driver ended the process while loading, in its start-up code: it exited with status 0",
     "the driver ended the process"},
    {"ExitedWhileLoadingIsNoCrash",
     {"hello", "exit"},
     Hang::None,
     kExitedCleanly,
     "loading",
     false,
     "the driver ended the process while loading: it exited with status 0",
     "the driver's start-up code"},
    // A text call that returned a pointer that cannot be read: the crash is in reading it.
    {"UnreadableTextFailsTheTexts",
     {"hello", "call 1 DriverName()", "done 1 5", "read DriverName"},
     Hang::None,
     kSegfault,
     "texts",
     false,
     "DriverName() returned a pointer that cannot be read: the process killed by signal 11",
     "return a NUL-terminated text that stays valid"},
    {"UnreadableTextIsNoStartUpCrash",
     {"hello", "call 1 DriverName()", "done 1 5", "read DriverName"},
     Hang::None,
     kSegfault,
     "loading",
     false,
     "not finished: DriverName() returned a pointer that cannot be read",
     "see the texts"},
    {"UnreadableTextEndsTheRun",
     {"hello", "call 1 Usage()", "done 1 5", "read Usage"},
     Hang::None,
     kSegfault,
     "contract run",
     false,
     "crashed as the text Usage() returned was read: the process killed by signal 11",
     "return a NUL-terminated text that stays valid"},
    // Once the next line came, the text had been read: a crash later is not the text's.
    {"ReadTextThenCrashedInStartUp",
     {"hello", "call 1 DriverName()", "done 1 5", "read DriverName", "call 2 Usage()"},
     Hang::None,
     kSegfault,
     "texts",
     true,
     "not read: the driver could not be bound",
     ""},
    // A thread of the driver that crashes after the call that started it has returned.
    {"ThreadCrashedAfterInit", With(Bound(), {"init 1", "thread 20 20"}), Hang::None, kSegfault,
     "contract run", false,
     "crashed 20 ms after Init(16, 2, \"\") returned, in a thread of the driver: the process "
     "killed by signal 11",
     "a thread the driver starts must not crash"},
    {"ThreadCrashedAfterLaterCalls",
     With(Bound(), {"init 1", "call 3 Done()", "done 3 5", "quiet 1500", "thread 150 200"}),
     Hang::None, kSegfault, "contract run", false,
     "crashed 200 ms after Init(16, 2, \"\") returned (150 ms after Done() returned), in a thread "
     "of the driver",
     "a thread the driver starts must not crash"},
    // Calls that took no time to speak of after Init are left out.
    {"ThreadCrashedJustAfterLaterCalls",
     With(Bound(), {"init 1", "call 3 Done()", "done 3 5", "quiet 1500", "thread 197 200"}),
     Hang::None, kSegfault, "contract run", false,
     "crashed 200 ms after Init(16, 2, \"\") returned, in a thread of the driver",
     "a thread the driver starts must not crash"},
    {"ThreadCrashedDuringACall", With(Bound(), {"init 1", "call 3 Write(\"A\")", "thread 1 4"}),
     Hang::None, kSegfault, "contract run", false,
     "crashed while Write(\"A\") (call 3) was under way, in a thread of the driver",
     "a thread the driver starts must not crash"},
    {"QuietTimeStated", With(Bound(), {"init 1", "quiet 1500", "end"}), Hang::None, kExitedCleanly,
     "contract run", true,
     "all returned; no crash in a thread of the driver in the 1500 ms watched after the last", ""},
    // The contract run: what a complete run found.
    {"NotBound",
     {"hello", "load fail Could not load dll\tno such file", "end"},
     Hang::None,
     kExitedCleanly,
     "contract run",
     true,
     "not run: the driver could not be bound",
     ""},
    {"InitFailed", With(Bound(), {"init 0", "end"}), Hang::None, kExitedCleanly, "contract run",
     false, "Init reported failure: it left the success flag at 0 with size 16x2",
     "otherwise set *success to a non-zero value"},
    {"Passed", Complete(), Hang::None, kExitedCleanly, "contract run", true,
     "2 calls, all returned", ""},
    {"SecondInitFailed", Complete({}, false), Hang::None, kExitedCleanly, "contract run", false,
     "Init after Done reported failure", "after Done the host may call Init again"},
    {"NotStdcall", Complete({"stackfault DISPLAYDLL_Init 16"}), Hang::None, kExitedCleanly,
     "contract run", false, "DISPLAYDLL_Init is not stdcall: it left 16 bytes on the stack",
     "declare the entry points with __stdcall"},
    {"WiderParameters", Complete({"stackfault DISPLAYDLL_SetPosition -4"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "DISPLAYDLL_SetPosition removed 4 bytes more than its arguments from the stack",
     "declare each entry point with the contract's parameters"},
    // Init's success flag declared wider than its one byte, or written before.
    {"WideSuccessFlag", Complete({"flagfault 4 0"}), Hang::None, kExitedCleanly, "contract run",
     false, "Init wrote 4 bytes through its one-byte success flag: declare it uint8_t*",
     "declare the parameter uint8_t* success"},
    {"WriteBeforeTheSuccessFlag", Complete({"flagfault 1 4"}), Hang::None, kExitedCleanly,
     "contract run", false, "Init wrote 4 bytes before its one-byte success flag",
     "declare the parameter uint8_t* success"},
    // A FALSE written wide is a failure the driver meant, and still a write past the flag.
    {"InitFailedThroughAWideFlag", With(Bound(), {"flagfault 4 0", "init 0", "end"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "Init reported failure: it left the success flag at 0 with size 16x2\nInit wrote 4 bytes "
     "through its one-byte success flag",
     "if the driver failed on purpose"},
    // The floating-point control state left changed, by a call or by the start-up code.
    {"FpChangedInACall", Complete({"fpchange 895,2943,8064,24448 SetContrast(128)"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "SetContrast(128) changed the floating-point control state: x87 control word 0x037F "
     "before, 0x0B7F after; MXCSR 0x1F80 before, 0x5F80 after",
     "restore the floating-point control state before returning"},
    {"FpChangedInLoading", Complete({"fpchange 895,895,8064,32640 loading"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "loading the driver (its start-up code) changed the floating-point control state: x87 "
     "control word 0x037F before, 0x037F after; MXCSR 0x1F80 before, 0x7F80 after",
     "restore the floating-point control state before returning"},
    {"FpChangedByAnInitThatFailed",
     With(Bound(), {"fpchange 639,2687,8064,8064 Init(16, 2, \"\")", "init 0", "end"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "Init(16, 2, \"\") changed the floating-point control state: x87 control word 0x027F before, "
     "0x0A7F after; MXCSR 0x1F80 before, 0x1F80 after",
     "if the driver failed on purpose"},
    {"CodeZero", Complete({"code 9 0"}), Hang::None, kExitedCleanly, "contract run", false,
     "custom character 9 shows as code 0, which ends a text", "DISPLAYDLL_CustomCharIndex"},
    {"CodeTwice", Complete({"code 9 128"}), Hang::None, kExitedCleanly, "contract run", false,
     "custom character 9 shows as code 128, given twice", "DISPLAYDLL_CustomCharIndex"},
    {"CodePrintable", Complete({"code 9 65"}), Hang::None, kExitedCleanly, "contract run", false,
     "custom character 9 shows as code 65, the printable 'A'", "DISPLAYDLL_CustomCharIndex"},
    // Of several faults, each is found and the first names the fix.
    {"FirstFaultNamesTheFix", Complete({"stackfault DISPLAYDLL_Write 4", "code 9 0"}), Hang::None,
     kExitedCleanly, "contract run", false,
     "DISPLAYDLL_Write is not stdcall: it left 4 bytes on the stack\ncustom character 9 shows "
     "as code 0",
     "the contract is stdcall"},
    // The contract run: the driver's clean-up as the process ends.
    {"CleanUpHangs", Complete(), Hang::AtExit, kSegfault, "contract run", false,
     "after the run the process did not end within 2000 ms", "debug the driver's clean-up code"},
    {"CleanUpExitsWithAStatus", Complete(), Hang::None, kExitedWith3, "contract run", false,
     "after the run, as the driver was unloaded at exit, the process exited with status 3",
     "debug the driver's clean-up code"},
    {"CleanUpCrashes", Complete(), Hang::None, kSegfault, "contract run", false,
     "crashed after the run, as the driver was unloaded at exit: the process killed by signal",
     "debug the driver's clean-up code"},
    // A fault of the run keeps its own fix when the clean-up fails too.
    {"CleanUpAfterAFault", Complete({}, false), Hang::None, kSegfault, "contract run", false,
     "Init after Done reported failure\ncrashed after the run", "after Done the host may call"},
};

INSTANTIATE_TEST_SUITE_P(Records, Verdicts, ::testing::ValuesIn(kVerdicts),
                         [](const ::testing::TestParamInfo<VerdictCase>& param) {
                           return std::string(param.param.what);
                         });

// Processes the driver left running, ended with the run: a fault after a complete run; after a
// broken one only told, beside the fault that broke it.
TEST(Verdicts, ProcessesLeftRunningAreTold) {
  struct Case {
    const char* what;
    Lines lines;
    ChildProcess::Ending ending;
    int left;
    bool passed;
    const char* failure;  // how the failure begins; empty: none
    const char* found;
    const char* fix;  // a phrase of the fix; empty: none
  };
  const Case cases[] = {
      {"complete", Complete(), kExitedCleanly, 1, false,
       "ended 1 process the driver left running: it outlived Done and the host's own end",
       "ended 1 process the driver left running", "end the processes the driver starts"},
      {"broken", With(Bound(), {"init 1", "call 3 Write(\"A\")"}), kSegfault, 2, false,
       "crashed in Write(\"A\") (call 3)",
       "ended 2 processes the driver left running, after the run broke off",
       "debug that entry point"},
      {"none", Complete(), kExitedCleanly, 0, true, "", "calls, all returned", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildRun run = Record(c.lines, Hang::None, c.ending);
    run.left_running = c.left;
    Report report;
    JudgeRun(TestOptions(), ImageFacts{}, run, report);
    const CheckResult* contract = Find(report, "contract run");
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->passed, c.passed);
    EXPECT_EQ(contract->failure.rfind(c.failure, 0), 0u) << contract->failure;
    EXPECT_NE(Joined(*contract).find(c.found), std::string::npos) << Joined(*contract);
    EXPECT_NE(contract->fix.find(c.fix), std::string::npos) << contract->fix;
    if (c.left == 0) {
      EXPECT_EQ(Joined(*contract).find("left running"), std::string::npos);
    }
  }
}

// A long text is shown by its start, never cut within one of its \xNN, and counted whole.
TEST(Verdicts, ALongTextIsShownByItsStart) {
  const std::string start(117, 'N');
  const std::string quoted = "\"" + start + "\\x01" + std::string(200000, 'N') + "\"";
  Report report;
  JudgeRun(
      TestOptions(), ImageFacts{},
      Record({"hello", "load ok", "text DriverName " + quoted, "end"}, Hang::None, kExitedCleanly),
      report);
  const CheckResult* texts = Find(report, "texts");
  ASSERT_NE(texts, nullptr);
  EXPECT_FALSE(texts->passed);
  EXPECT_EQ(Joined(*texts),
            "DriverName: 200118 bytes, with bytes below 32: \"" + start + "\"...\n");
  EXPECT_EQ(texts->failure, "DriverName: 200118 bytes, with bytes below 32: \"" + start + "\"...");
}

// A library the loader could not load for want of one it imports from: that one is named.
TEST(Verdicts, AMissingLibraryIsNamed) {
  ChildRun run =
      Record({"hello", "load fail Could not load dll\tModule not found. (error 126)", "end"},
             Hang::None, kExitedCleanly);
  run.missing_libraries = {{"helper.dll"}, {"other.dll"}};
  Report report;
  JudgeRun(TestOptions(), ImageFacts{}, run, report);
  const CheckResult* loading = Find(report, "loading");
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->passed);
  EXPECT_NE(Joined(*loading).find(
                "it imports from helper.dll, other.dll, which the system's loader cannot find"),
            std::string::npos)
      << Joined(*loading);
  EXPECT_NE(loading->fix.find("put helper.dll beside the program"), std::string::npos)
      << loading->fix;
}

// One that a library it imports from imports in turn is named with the chain that leads to it,
// and is to be linked into the library that needs it.
TEST(Verdicts, AMissingLibraryOfALibraryIsNamedWithItsChain) {
  ChildRun run =
      Record({"hello", "load fail Could not load dll\tModule not found. (error 126)", "end"},
             Hang::None, kExitedCleanly);
  run.missing_libraries = {{"a.dll", "b.dll", "c.dll"}, {"d.dll"}};
  Report report;
  JudgeRun(TestOptions(), ImageFacts{}, run, report);
  const CheckResult* loading = Find(report, "loading");
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->passed);
  EXPECT_NE(Joined(*loading).find("it imports from d.dll, which the system's loader cannot find\n"
                                  "it imports from a.dll, which imports from b.dll, which imports "
                                  "from c.dll, which the system's loader cannot find\n"),
            std::string::npos)
      << Joined(*loading);
  EXPECT_EQ(loading->fix,
            "put c.dll beside the program that loads the driver (or on PATH), or link it into "
            "b.dll (-static)");
}

TEST(Verdicts, AChildThatCannotStartIsTrouble) {
  ChildRun run;
  run.start_error = "No such file or directory";
  Report report;
  JudgeRun(TestOptions(), ImageFacts{}, run, report);
  EXPECT_EQ(report.trouble,
            "could not start its own child process quorvel-check: No such file or directory");
  EXPECT_TRUE(report.checks.empty());
}

TEST(Verdicts, TheSlowestThreeCallsSlowestFirstAndShortened) {
  const std::string long_call = "Write(\"" + std::string(200, 'L') + "\")";
  Lines lines = {"hello", "load ok"};
  const int micros[] = {5, 900, 40, 700, 1};
  for (int i = 0; i < 5; ++i) {
    const std::string call = i == 3 ? long_call : "Call" + std::to_string(i) + "()";
    lines.push_back("call " + std::to_string(i + 1) + " " + call);
    lines.push_back("done " + std::to_string(i + 1) + " " + std::to_string(micros[i]));
  }
  lines.push_back("end");
  Report report;
  JudgeRun(TestOptions(), ImageFacts{}, Record(lines, Hang::None, kExitedCleanly), report);
  ASSERT_EQ(report.slowest.size(), 3u);
  EXPECT_EQ(report.slowest[0].call, "Call1()");
  EXPECT_DOUBLE_EQ(report.slowest[0].milliseconds, 0.9);
  EXPECT_EQ(report.slowest[1].call, long_call.substr(0, 117) + "...");
  EXPECT_EQ(report.slowest[2].call, "Call2()");
}

// Nothing of the file is run: loading is not tried, and the entry points come from its exports.
TEST(Verdicts, WithoutARunTheHeadersAreAllThereIs) {
  ImageFacts facts;
  facts.exports = {"DISPLAYDLL_Init", "DISPLAYDLL_SetPosition", "DISPLAYDLL_Write"};
  for (const bool inspect : {true, false}) {
    Options options = TestOptions();
    options.inspect_only = inspect;
    Report report;
    JudgeWithoutRun(options, facts, report);
    // Loading, the texts and the contract run did not run: skipped, neither passed nor failed.
    ASSERT_EQ(report.checks.size(), 4u);
    for (const size_t skipped : {0u, 2u, 3u}) {
      EXPECT_TRUE(report.checks[skipped].skipped) << report.checks[skipped].name;
      EXPECT_EQ(report.checks[skipped].fix, "");
    }
    EXPECT_EQ(report.checks[0].details.at(0),
              inspect ? "not tried (--inspect)" : "not tried: the file cannot be a driver");
    EXPECT_EQ(report.checks[3].details.at(0),
              inspect ? "not run (--inspect)" : "not run: the file cannot be a driver");
    EXPECT_TRUE(report.checks[1].passed) << Joined(report.checks[1]);
    EXPECT_FALSE(report.checks[1].skipped);
  }
}

// The reports as they are read: a row per way a finding shows, in the form a reader takes it
// from (a person the text, a CI system the JUnit XML, a tool the JSON).
enum class Form { Text, Json, Junit };

struct ReportCase {
  const char* what;
  Lines lines;
  Hang hang;
  ChildProcess::Ending ending;
  Form form;
  const char* says;      // a phrase of the report
  const char* not_says;  // a phrase it must not hold; empty: none
};

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.what;
}

// A library the system refused to load.
const Lines kRefused = {"hello", "load fail Could not load dll\tno such file", "end"};

// A library the component refused for want of DISPLAYDLL_Init.
const Lines kMissingInit = {"hello",
                            "load fail Wrong dll file: no DISPLAYDLL_Init\t",
                            "slot Init 0",
                            "slot Write 1",
                            "slot SetPosition 1",
                            "end"};

class Reports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Reports, ReadAsTheyMean) {
  const ReportCase& c = GetParam();
  Report report;
  report.driver = "dir/d.v2.so";
  report.checks.push_back({"file", true, {"ELF 64-bit x86-64 shared library, 100 bytes"}, {}});
  JudgeRun(TestOptions(), ImageFacts{}, Record(c.lines, c.hang, c.ending), report);
  const std::string text = c.form == Form::Text   ? TextReport(report)
                           : c.form == Form::Json ? JsonReport(report)
                                                  : JunitReport(report, 1.5);
  EXPECT_NE(text.find(c.says), std::string::npos) << text;
  if (*c.not_says) {
    EXPECT_EQ(text.find(c.not_says), std::string::npos) << text;
  }
}

const ReportCase kReports[] = {
    // A CI system's headline is the failure's message: what went wrong, not how to mend it.
    {"JunitMessageIsTheFailure", With(Bound(), {"init 1", "call 3 SetPosition(0, 0)"}), Hang::None,
     kSegfault, Form::Junit,
     "<failure message=\"crashed in SetPosition(0, 0) (call 3): the process killed by signal 11 "
     "(Segmentation fault)\">",
     "message=\"debug"},
    {"JunitFixInTheFailuresText", With(Bound(), {"init 1", "call 3 SetPosition(0, 0)"}), Hang::None,
     kSegfault, Form::Junit,
     "(Segmentation fault)\nfix: debug that entry point with those arguments\n</failure>", ""},
    // A check whose first detail is not its fault still heads with the fault.
    {"JunitMessageOfAFaultAfterItsCount", Complete({"code 9 0"}), Hang::None, kExitedCleanly,
     Form::Junit, "<failure message=\"custom character 9 shows as code 0, which ends a text", ""},
    // A check that did not run is skipped, and counts in neither the passes nor the failures.
    {"TextsNotReadAreSkipped", kRefused, Hang::None, kExitedCleanly, Form::Text,
     "[skip] texts\n       not read: the driver could not be bound", "[pass] texts"},
    {"ContractRunNotRunIsSkipped", kRefused, Hang::None, kExitedCleanly, Form::Text,
     "[skip] contract run\n       not run: the driver could not be bound", "[FAIL] contract run"},
    {"SkippedCountInNeither", kRefused, Hang::None, kExitedCleanly, Form::Text,
     "1 passed, 2 failed, 2 skipped: the driver does not meet the contract", ""},
    {"JsonSkipped", kRefused, Hang::None, kExitedCleanly, Form::Json,
     "{\"name\": \"texts\", \"passed\": null, \"status\": \"skipped\"", ""},
    {"JsonCounts", kRefused, Hang::None, kExitedCleanly, Form::Json,
     "\"counts\": {\"passed\": 1, \"failed\": 2, \"skipped\": 2}", ""},
    {"JunitSkipped", kRefused, Hang::None, kExitedCleanly, Form::Junit,
     "<skipped message=\"not read: the driver could not be bound\"/>", ""},
    {"JunitSkippedCount", kRefused, Hang::None, kExitedCleanly, Form::Junit,
     "tests=\"5\" failures=\"2\" skipped=\"2\"", ""},
    // CI readers split class names on dots: the path is the suite's name.
    {"JunitClassNameWithoutDots", Complete(), Hang::None, kExitedCleanly, Form::Junit,
     "<testcase classname=\"d_v2\" name=\"file\"", "classname=\"dir/d.v2.so\""},
    {"JunitSuiteNamedByThePath", Complete(), Hang::None, kExitedCleanly, Form::Junit,
     "<testsuite name=\"quorvel-check dir/d.v2.so\"", ""},
    // A missing entry point is the entry points check's failure alone, however much it stops.
    {"OneMissingEntryPointCountsOnce", kMissingInit, Hang::None, kExitedCleanly, Form::Text,
     "1 passed, 1 failed, 3 skipped", ""},
    {"RefusedForAMissingEntryPointSkipsLoading", kMissingInit, Hang::None, kExitedCleanly,
     Form::Text, "[skip] loading\n       not bound: an entry point is missing (see entry points)",
     "[FAIL] loading"},
    // Loading takes as long as the driver's calls while it is bound (DriverName, 12 us here).
    {"JunitEachCaseItsTime", Complete(), Hang::None, kExitedCleanly, Form::Junit,
     "name=\"loading\" time=\"0.000012\"", ""},
};

INSTANTIATE_TEST_SUITE_P(Records, Reports, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<ReportCase>& param) {
                           return std::string(param.param.what);
                         });

// What the driver printed, shown with the failure it explains, in each form; a row per way.
struct PrintedCase {
  const char* what;
  Lines lines;
  ChildProcess::Ending ending;
  std::string printed;       // the last bytes printed, as the child's process kept them
  unsigned long long bytes;  // how many in all
  Form form;
  const char* says;
  const char* not_says;  // empty: none
};

void PrintTo(const PrintedCase& c, std::ostream* out) {
  *out << c.what;
}

class Printed : public ::testing::TestWithParam<PrintedCase> {};

TEST_P(Printed, ShownWhereItExplainsAFailure) {
  const PrintedCase& c = GetParam();
  ChildRun run = Record(c.lines, Hang::None, c.ending);
  run.printed.tail = c.printed;
  run.printed.bytes = c.bytes;
  Report report;
  report.driver = "d.so";
  report.checks.push_back({"file", true, {"ELF 64-bit x86-64 shared library, 100 bytes"}, {}});
  JudgeRun(TestOptions(), ImageFacts{}, run, report);
  const std::string text = c.form == Form::Text   ? TextReport(report)
                           : c.form == Form::Json ? JsonReport(report)
                                                  : JunitReport(report, 1.5);
  EXPECT_NE(text.find(c.says), std::string::npos) << text;
  if (*c.not_says) {
    EXPECT_EQ(text.find(c.not_says), std::string::npos) << text;
  }
}

const Lines kRefusing = With(Bound(), {"init 0", "end"});
const Lines kCrashing = With(Bound(), {"init 1", "call 3 SetPosition(0, 0)"});

const PrintedCase kPrinted[] = {
    {"RefusedInitShowsItsReason", kRefusing, kExitedCleanly, "no display server\n", 18, Form::Text,
     "[FAIL] contract run\n       Init reported failure: it left the success flag at 0 with size "
     "16x2\n       fix: if the driver failed on purpose (no device, no display), what it printed "
     "(below) says why; otherwise set *success to a non-zero value once the display is ready\n"
     "       what the driver printed (standard output and error):\n       | no display server\n",
     ""},
    {"RefusedInitPrintingNothing", kRefusing, kExitedCleanly, "", 0, Form::Text,
     "it printed nothing to say why: have it print its reason on standard error",
     "printed (below)"},
    // Line breaks read the same whichever the system writes.
    {"CrashShowsWhatWasPrinted", kCrashing, kSegfault, "about to draw\r\n", 15, Form::Text,
     "(Segmentation fault)\n       fix: debug that entry point with those arguments\n       what "
     "the driver printed (standard output and error):\n       | about to draw\n",
     "\r"},
    {"JsonLineFeedsOnly", kRefusing, kExitedCleanly, "a\r\nb\r\n", 6, Form::Json,
     "\"text\": \"a\\u000Ab\\u000A\"", "\\u000D"},
    // Cut to what is kept, from its first whole line, and said so.
    {"CutToWholeLinesAndSaysSo", kRefusing, kExitedCleanly, "ine 1\nline 2\nreason\n", 9000,
     Form::Text,
     "what the driver printed (standard output and error), its last lines; the 8986 bytes "
     "before them left out:\n       | line 2\n       | reason\n",
     "| ine 1"},
    {"JunitSystemErr", kRefusing, kExitedCleanly, "no <display>\n", 13, Form::Junit,
     "</failure>\n    <system-err>what the driver printed (standard output and error):\nno "
     "&lt;display&gt;\n</system-err>\n  </testcase>",
     ""},
    {"JsonField", kRefusing, kExitedCleanly, "no display\n", 11, Form::Json,
     "\"printed\": {\"left_out\": 0, \"text\": \"no display\\u000A\"}}", ""},
    {"JsonNullWhereNothingExplained", kRefusing, kExitedCleanly, "no display\n", 11, Form::Json,
     "\"fix\": null, \"printed\": null}, {\"name\": \"contract run\"", ""},
    // A run that passes has nothing to explain: what the driver printed stays out of the report.
    {"NotShownWhenAllPass", Complete(), kExitedCleanly, "hello from the driver\n", 22, Form::Text,
     "5 passed, 0 failed", "hello from the driver"},
};

INSTANTIATE_TEST_SUITE_P(Records, Printed, ::testing::ValuesIn(kPrinted),
                         [](const ::testing::TestParamInfo<PrintedCase>& param) {
                           return std::string(param.param.what);
                         });

// Reports are UTF-8: a name's valid UTF-8 is kept as it is; a byte that is none is read as
// Latin-1, so that the report stays valid whatever the bytes.
TEST(Reports, KeepUtf8AndReadOtherBytesAsLatin1) {
  Report report;
  report.checks.push_back({"texts", false, {"Usage: \xC3\xA9 and \xE9"}, "fix it"});
  EXPECT_NE(JsonReport(report).find("\"Usage: \xC3\xA9 and \\u00E9\""), std::string::npos)
      << JsonReport(report);
  EXPECT_NE(JunitReport(report, 0).find("Usage: \xC3\xA9 and &#233;"), std::string::npos)
      << JunitReport(report, 0);
}

// A replay's verdict, from the child's lines: the journal's own line where it broke, a recorded
// fault found again or gone, and the first difference.
struct ReplayCase {
  const char* what;
  Lines lines;
  Hang hang;
  ChildProcess::Ending ending;
  bool expect_fault;
  int recorded_fault;  // the journal's line that never returned when recorded; 0: none
  bool passed;
  const char* found;  // the first line of what it found
};

// The lines of a driver bound for a replay, before its first journal line.
Lines ReplayBound() {
  return {"hello",
          "load ok",
          "slot Init 1",
          "slot Write 1",
          "slot SetPosition 1",
          "call 1 DriverName()",
          "done 1 12",
          "read DriverName"};
}

const ReplayCase kReplays[] = {
    {"AllGivenAgain",
     With(ReplayBound(),
          {"line 3", "call 2 Init(16, 2, \"\")", "done 2 30", "replayed 1 1 1", "quiet 0", "end"}),
     Hang::None, kExitedCleanly, false, 0, true,
     "1 call replayed; 1 of 1 recorded results given again"},
    {"FirstDifference",
     With(ReplayBound(),
          {"replayed 9 4 3", "differs 7 \"CustomCharIndex(3) = 130, the journal has 131\"",
           "quiet 0", "end"}),
     Hang::None, kExitedCleanly, false, 0, false,
     "9 calls replayed; 3 of 4 recorded results given again"},
    {"CrashAtItsLine", With(ReplayBound(), {"line 12", "call 5 Write(\"A\")"}), Hang::None,
     kSegfault, false, 0, false,
     "line 12: crashed in Write(\"A\") (call 5): the process killed by signal 11"},
    {"HangAtItsLine", With(ReplayBound(), {"line 12", "call 5 Write(\"A\")"}), Hang::InRun,
     kSegfault, false, 0, false, "line 12: hung in Write(\"A\")"},
    {"RecordedFaultAgain", With(ReplayBound(), {"line 12", "call 5 Init(16, 2, \"\")"}), Hang::None,
     kSegfault, true, 12, true,
     "the fault recorded at line 12 happens again: crashed in Init(16, 2, \"\") (call 5)"},
    {"AFaultElsewhereIsNoRecordedOne", With(ReplayBound(), {"line 9", "call 5 Init(16, 2, \"\")"}),
     Hang::None, kSegfault, true, 12, false, "line 9: crashed in Init"},
    {"RecordedFaultGone",
     With(ReplayBound(), {"line 12", "replayed 2 1 1", "unfinished 12 1", "quiet 0", "end"}),
     Hang::None, kExitedCleanly, true, 12, false,
     "2 calls replayed; 1 of 1 recorded results given again"},
    {"RecordedFaultGoneIsToldWithoutExpecting",
     With(ReplayBound(), {"line 12", "replayed 2 1 1", "unfinished 12 1", "quiet 0", "end"}),
     Hang::None, kExitedCleanly, false, 12, true, "2 calls replayed"},
    {"NoFaultToExpect", With(ReplayBound(), {"replayed 2 1 1", "quiet 0", "end"}), Hang::None,
     kExitedCleanly, true, 0, false, "2 calls replayed"},
    {"NotBound",
     {"hello", "load fail Could not load dll \"d.so\"\tno such file", "end"},
     Hang::None,
     kExitedCleanly,
     false,
     0,
     false,
     "the driver could not be bound: Could not load dll \"d.so\""},
};

class Replays : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(Replays, AreJudgedByTheJournalsLines) {
  const ReplayCase& c = GetParam();
  Options options = TestOptions();
  options.expect_fault = c.expect_fault;
  const CheckResult check =
      JudgeReplay(options, "run.log", c.recorded_fault, Record(c.lines, c.hang, c.ending));
  EXPECT_EQ(check.name, "replay run.log");
  EXPECT_EQ(check.passed, c.passed) << Joined(check);
  ASSERT_FALSE(check.details.empty());
  EXPECT_EQ(check.details.front().rfind(c.found, 0), 0u) << check.details.front();
  if (c.passed) {
    EXPECT_EQ(check.failure, "");
  } else {
    EXPECT_FALSE(check.failure.empty());
    EXPECT_FALSE(check.fix.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Records, Replays, ::testing::ValuesIn(kReplays),
                         [](const ::testing::TestParamInfo<ReplayCase>& param) {
                           return std::string(param.param.what);
                         });

// What each finding says where the first line does not: the difference and the fault gone.
TEST(Replays, TellTheDifferenceAndAFaultGone) {
  const CheckResult differs = JudgeReplay(
      TestOptions(), "run.log", 0,
      Record(With(ReplayBound(),
                  {"replayed 9 4 3",
                   "differs 7 \"line 7: CustomCharIndex(3) = 130, the journal has 131\"", "quiet 0",
                   "end"}),
             Hang::None, kExitedCleanly));
  EXPECT_EQ(differs.failure, "line 7: CustomCharIndex(3) = 130, the journal has 131");
  Options expecting = TestOptions();
  expecting.expect_fault = true;
  const CheckResult gone = JudgeReplay(
      expecting, "run.log", 12,
      Record(With(ReplayBound(), {"replayed 2 1 1", "unfinished 12 1", "quiet 0", "end"}),
             Hang::None, kExitedCleanly));
  EXPECT_EQ(gone.failure,
            "the call at line 12, which never returned when the journal was recorded, returned "
            "this time: the fault no longer happens");
}

}  // namespace
}  // namespace quorvel::check
