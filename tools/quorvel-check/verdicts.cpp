#include "verdicts.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "header_verdict.h"
#include "image_formats.h"
#include "missing_libraries.h"
#include "quorvel/fp_control.h"

namespace quorvel::check {

namespace {

const char kStartUpFix[] =
    "the driver's start-up code (DllMain, constructors) fails: debug it there";
const char kLeaveFilesFix[] =
    "the driver closed or took over the host's files: it must leave them alone";

const char kTextPointerFix[] =
    "return a NUL-terminated text that stays valid after the call (a static text, not a local "
    "buffer)";
const char kEndedFix[] = "the driver ended the process: it must leave that to the host";

std::string Ellipsized(const std::string& call) {
  return call.size() > 120 ? call.substr(0, 117) + "..." : call;
}

// Fails `check` with what was found and, unless an earlier failure named one, the fix.
void Fail(CheckResult& check, const std::string& found, const std::string& fix) {
  check.passed = false;
  check.skipped = false;
  check.details.push_back(found);
  if (check.failure.empty()) check.failure = found;
  if (check.fix.empty()) check.fix = fix;
}

// A check that did not run, and why.
CheckResult Skipped(const std::string& name, const std::string& why) {
  CheckResult check{name, true, {why}};
  check.skipped = true;
  return check;
}

// What the headers say of a file that was read whole; passes when it can be a driver here.
void JudgeHeaders(const ImageFacts& facts, const ImageFacts& host, CheckResult& result) {
  const HeaderVerdict verdict = check::JudgeHeaders(facts, host);
  if (!verdict.found.empty()) Fail(result, verdict.found, verdict.fix);
}

// The call under way when the child stopped, or empty.
std::string UnderWay(const Transcript& t) {
  const auto open = t.calls.find(t.open_call);
  return open != t.calls.end() ? open->second : std::string();
}

CheckResult JudgeLoading(const ChildRun& run, const std::string& entry_points_fix) {
  const Transcript& t = run.transcript;
  const std::string under_way = UnderWay(t);
  CheckResult loading{"loading", t.loaded, {}, {}};
  if (t.loaded) {
    loading.details.push_back("bound as QuorvelDemo binds it");
  } else if (t.load_reported) {
    const size_t tab = t.load_message.find('\t');
    loading.details.push_back(t.load_message.substr(0, tab));
    if (tab != std::string::npos && tab + 1 < t.load_message.size()) {
      loading.details.push_back("the system says: " + t.load_message.substr(tab + 1));
    }
    loading.fix = t.load_message.rfind("Wrong dll file", 0) == 0
                      ? entry_points_fix
                      : "make the library loadable: see what the system says";
    if (!run.missing_libraries.empty()) {
      for (const std::string& line : MissingLibraryLines(run.missing_libraries)) {
        loading.details.push_back(line);
      }
      loading.fix = MissingLibraryFix(run.missing_libraries);
    } else if (t.load_message.find("(error 998)") != std::string::npos) {
      // The loader catches a crash in DllMain and refuses the library with this error.
      loading.details.push_back(
          "the library's start-up code (DllMain, constructors) crashed as it "
          "was loaded");
      loading.fix = kStartUpFix;
    }
  } else if (!t.garbled.empty()) {
    loading.details.push_back("not finished: the child process reported nonsense");
    loading.fix = "see the contract run";
  } else if (!under_way.empty()) {
    // Binding reads the driver's texts: the fault lies in that entry point, not in start-up.
    loading.details.push_back(std::string("not finished: the driver ") +
                              (run.hang == Hang::InRun ? "hung" : "crashed") + " in " +
                              Ellipsized(under_way));
    loading.fix = "see the contract run";
  } else if (!t.reading.empty() && run.hang == Hang::None) {
    loading.details.push_back("not finished: " + t.reading +
                              "() returned a pointer that cannot be read");
    loading.fix = "see the texts";
  } else {
    loading.details.push_back(
        run.hang == Hang::InRun ? "loading it did not finish within the time limit"
        : t.exited              ? "the driver ended the process while loading: it " + run.ending.how
                                : "crashed while loading it: the process " + run.ending.how);
    loading.fix = kStartUpFix;
  }
  return loading;
}

// A long text shown by its start: a driver's 100 MB name is no line of a report.
std::string Shown(const std::string& quoted) {
  constexpr size_t kShown = 120;
  if (quoted.size() <= kShown) return quoted;
  size_t cut = kShown;
  // Not within a \xNN.
  const size_t escape = quoted.rfind('\\', cut - 1);
  if (escape != std::string::npos && escape + 4 > cut) cut = escape;
  return quoted.substr(0, cut) + "\"...";
}

CheckResult JudgeTexts(const ChildRun& run) {
  const Transcript& t = run.transcript;
  // The call had returned: a crash after it is in reading what it returned.
  const bool unreadable =
      !t.reading.empty() && run.hang == Hang::None && t.garbled.empty() && !t.ended;
  if (t.texts.empty() && !unreadable) {
    return Skipped("texts", "not read: the driver could not be bound");
  }
  CheckResult result{"texts", true, {}, {}};
  for (const auto& [name, value] : t.texts) {
    if (value == "missing" || value == "null") {
      result.details.push_back(name + ": " + value + " (shown as empty)");
      continue;
    }
    const std::string text = Unescaped(value.substr(1, value.size() - 2));
    std::string line = name + ": " + std::to_string(text.size()) + " bytes";
    if (text.empty()) line += " (empty)";
    const bool control = std::any_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (control) {
      line += ", with bytes below 32";
      result.passed = false;
      if (result.failure.empty()) result.failure = line + ": " + Shown(value);
      result.fix = "the texts are shown in the window's labels: leave control characters out";
    }
    result.details.push_back(line + ": " + Shown(value));
  }
  if (unreadable) {
    Fail(result,
         t.reading + "() returned a pointer that cannot be read: the process " + run.ending.how +
             " as it was read",
         kTextPointerFix);
  }
  return result;
}

// When a thread of the driver crashed, as the calls around it place it.
std::string WhenInAThread(const Transcript& t) {
  const std::string under_way = UnderWay(t);
  if (!under_way.empty()) {
    return "while " + Ellipsized(under_way) + " (call " + std::to_string(t.open_call) +
           ") was under way";
  }
  if (t.last_returned.empty()) return "while loading";
  auto after = [](long long ms, const std::string& call) {
    return (ms >= 0 ? std::to_string(ms) : std::string("some")) + " ms after " + Ellipsized(call) +
           " returned";
  };
  if (t.last_init.empty()) return after(t.thread_after_return_ms, t.last_returned);
  std::string when = after(t.thread_after_init_ms, t.last_init);
  // The last call too, where it is another and returned well after Init.
  if (t.last_returned != t.last_init && t.thread_after_return_ms >= 0 &&
      t.thread_after_init_ms - t.thread_after_return_ms >= 10) {
    when += " (" + after(t.thread_after_return_ms, t.last_returned) + ")";
  }
  return when;
}

// A run that never reached "end": where and how it stopped. False when it did reach it.
bool JudgeBrokenRun(const Options& options, const ChildRun& run, CheckResult& result) {
  const Transcript& t = run.transcript;
  const std::string under_way = UnderWay(t);
  if (!t.garbled.empty()) {
    Fail(result,
         "the child process reported a line it never writes: \"" + Ellipsized(t.garbled) +
             "\"; the process was ended",
         "the driver wrote where it must not (over the host's memory, or to a file it did not "
         "open): look for a buffer overrun or a stray write");
  } else if (t.thread_crashed) {
    Fail(result,
         "crashed " + WhenInAThread(t) + ", in a thread of the driver: the process " +
             run.ending.how,
         "a thread the driver starts must not crash, also after the call that started it has "
         "returned: debug that thread");
  } else if (run.hang == Hang::InRun) {
    Fail(result,
         "hung in " + Ellipsized(under_way.empty() ? "loading" : under_way) +
             ": no return within " + std::to_string(options.timeout_ms) +
             " ms; the process was ended",
         "an entry point must return promptly: the host calls it on its window's thread");
  } else if (t.ended) {
    return false;
  } else if (!under_way.empty() && !t.exited && run.ending.status == kChannelLostStatus) {
    // The child found its channel gone and ended itself so: it was the channel that went.
    Fail(result,
         "stopped reporting in " + Ellipsized(under_way) + " (call " + std::to_string(t.open_call) +
             "): the checker's channel was closed or taken over, and the process ended",
         kLeaveFilesFix);
  } else if (!under_way.empty() && (t.exited || run.ending.status >= 0)) {
    // An exit, not a crash: the process began to exit, or ended with a status of its own (_exit
    // skips the hook that says so).
    Fail(result,
         "the driver ended the process in " + Ellipsized(under_way) + " (call " +
             std::to_string(t.open_call) + "): it " + run.ending.how,
         kEndedFix);
  } else if (!under_way.empty()) {
    Fail(result,
         "crashed in " + Ellipsized(under_way) + " (call " + std::to_string(t.open_call) +
             "): the process " + run.ending.how,
         "debug that entry point with those arguments");
  } else if (!t.reading.empty()) {
    Fail(result,
         "crashed as the text " + t.reading + "() returned was read: the process " + run.ending.how,
         kTextPointerFix);
  } else if (!t.load_reported && t.exited) {
    Fail(result,
         "the driver ended the process while loading, in its start-up code: it " + run.ending.how,
         kEndedFix);
  } else if (!t.load_reported) {
    Fail(result,
         "crashed while loading, in the driver's start-up code: the process " + run.ending.how,
         kStartUpFix);
  } else if (run.hang == Hang::None && run.ending.status < 0 && !t.exited &&
             !t.last_returned.empty()) {
    // A crash with no call under way is in a thread of the driver, one that could not run the
    // handler that tells of it: a thread whose stack is spent cannot (no alternate signal stack
    // is the checker's to give a thread the driver starts).
    const std::string& after = t.last_init.empty() ? t.last_returned : t.last_init;
    Fail(result,
         "crashed after " + Ellipsized(after) + " returned" +
             (t.last_returned != after
                  ? " (the last call to return: " + Ellipsized(t.last_returned) + ")"
                  : "") +
             ", in a thread of the driver: the process " + run.ending.how +
             ", with no call under way; the thread could not tell of it, as one whose stack is "
             "spent cannot (a stack overflow)",
         "a thread the driver starts must not crash, also after the call that started it has "
         "returned: debug that thread (endless or deep recursion and large local arrays spend "
         "its stack)");
  } else if (run.hang == Hang::AtExit) {
    Fail(result,
         "stopped reporting between calls and did not end within " +
             std::to_string(options.timeout_ms) + " ms; the process was ended",
         kLeaveFilesFix);
  } else {
    Fail(result, "the process " + run.ending.how + " between calls", kEndedFix);
  }
  return true;
}

// Entry points that left the stack other than stdcall does (32-bit Windows).
void JudgeStack(const Transcript& t, CheckResult& result) {
  for (const auto& [entry, bytes] : t.stack_faults) {
    if (bytes < 0) {
      // A stdcall entry point declared with more or wider parameters than the contract's.
      Fail(result,
           entry + " removed " + std::to_string(-static_cast<long long>(bytes)) +
               " bytes more than its arguments from the stack",
           "declare each entry point with the contract's parameters and their widths, as "
           "quorvel/displaydll.h gives them");
      continue;
    }
    Fail(result,
         entry + " is not stdcall: it left " + std::to_string(bytes) + " bytes on the stack",
         "the contract is stdcall: declare the entry points with __stdcall");
  }
}

// An Init that wrote beside its one-byte success flag: a flag declared BOOL* or uint32_t*
// overwrites the host's stack in a host without guard bytes.
void JudgeFlag(const Transcript& t, CheckResult& result) {
  const std::string fix =
      "declare the parameter uint8_t* success, as quorvel/displaydll.h gives it, and set only "
      "*success";
  if (t.flag_through > 1) {
    Fail(result,
         "Init wrote " + std::to_string(t.flag_through) +
             " bytes through its one-byte success flag: declare it uint8_t*",
         fix);
  }
  if (t.flag_before > 0) {
    Fail(result,
         "Init wrote " + std::to_string(t.flag_before) +
             " bytes before its one-byte success flag: it writes where the host keeps its own "
             "data",
         fix);
  }
}

// A driver that leaves the floating-point control state changed: the component puts it back,
// but a host that does not computes with another rounding, or traps, far from the driver.
void JudgeFp(const Transcript& t, CheckResult& result) {
  for (const FpChange& change : t.fp_changes) {
    Fail(result,
         (change.what == "loading" ? std::string("loading the driver (its start-up code)")
                                   : Ellipsized(change.what)) +
             " changed the floating-point control state: " +
             FpControlChangeText(
                 {static_cast<std::uint16_t>(change.x87_before), change.mxcsr_before},
                 {static_cast<std::uint16_t>(change.x87_after), change.mxcsr_after}),
         "restore the floating-point control state before returning: save it on entry "
         "(fegetenv, or _controlfp on Windows) and set it back (fesetenv), in the start-up code "
         "too");
  }
}

// Codes that "Тест" fills rows with must be writable and tell the characters apart.
void JudgeCodes(const Transcript& t, CheckResult& result) {
  std::set<int> seen;
  for (size_t i = 0; i < t.codes.size(); ++i) {
    const int code = t.codes[i];
    std::string problem;
    if (code == 0) {
      problem = "0, which ends a text, so nothing is written";
    } else if (!seen.insert(code).second) {
      problem = std::to_string(code) + ", given twice";
    } else if (code >= 32 && code < 127) {
      problem = std::to_string(code) + ", the printable '" +
                std::string(1, static_cast<char>(code)) + "'";
    }
    if (problem.empty()) continue;
    Fail(result, "custom character " + std::to_string(i + 1) + " shows as code " + problem,
         "DISPLAYDLL_CustomCharIndex: give each of 1..8 its own code, not 0 and not printable "
         "ASCII");
  }
}

// After a complete run the process ends, and the driver's clean-up code runs (the host never
// unloads a bound driver before that): it has to end the process cleanly too.
void JudgeExit(const Options& options, const ChildRun& run, CheckResult& result) {
  if (!run.transcript.ended || (run.hang != Hang::AtExit && run.ending.normal)) return;
  Fail(result,
       run.hang == Hang::AtExit
           ? "after the run the process did not end within " + std::to_string(options.timeout_ms) +
                 " ms: the driver's clean-up code hangs while it is unloaded at exit"
       : run.ending.status > 0
           ? "after the run, as the driver was unloaded at exit, the process " + run.ending.how
           : "crashed after the run, as the driver was unloaded at exit: the process " +
                 run.ending.how,
       "debug the driver's clean-up code (destructors, atexit handlers, DllMain on detach): it "
       "runs when the host ends");
}

// Processes the driver started that outlived the child were ended with the run. After a complete
// run (Done returned, the host ended) that is the driver's fault; after a broken one its own
// clean-up never ran, and it is only told.
void JudgeLeftovers(const ChildRun& run, CheckResult& result) {
  if (run.left_running <= 0) return;
  const std::string found = "ended " + std::to_string(run.left_running) +
                            (run.left_running == 1 ? " process" : " processes") +
                            " the driver left running";
  if (!run.transcript.ended) {
    result.details.push_back(found + ", after the run broke off");
    return;
  }
  Fail(result, found + ": it outlived Done and the host's own end",
       "end the processes the driver starts by the time Done returns: none may outlive the "
       "host");
}

CheckResult JudgeContractRun(const Options& options, const ChildRun& run) {
  const Transcript& t = run.transcript;
  CheckResult result{"contract run", true, {}, {}};
  if (JudgeBrokenRun(options, run, result)) {
    // Where it broke is the finding.
  } else if (!t.loaded || !t.init_reported) {
    // Loading tells why: the run that could not be made is no second failure.
    result.skipped = true;
    result.details.push_back("not run: the driver could not be bound");
  } else if (!t.opened) {
    // Refusing can be meant (no device, no display): what the driver printed says why, and is
    // shown with this check.
    Fail(result,
         "Init reported failure: it left the success flag at 0 with size " +
             std::to_string(options.columns) + "x" + std::to_string(options.rows),
         run.printed.bytes > 0
             ? "if the driver failed on purpose (no device, no display), what it printed (below) "
               "says why; otherwise set *success to a non-zero value once the display is ready"
             : "if the driver failed on purpose (no device, no display), it printed nothing to "
               "say why: have it print its reason on standard error; otherwise set *success to "
               "a non-zero value once the display is ready");
    JudgeFlag(t, result);
    JudgeFp(t, result);
  } else {
    result.details.push_back(std::to_string(t.timings.size()) + " calls, all returned" +
                             (t.quiet_ms > 0
                                  ? "; no crash in a thread of the driver in the " +
                                        std::to_string(t.quiet_ms) + " ms watched after the last"
                                  : std::string()));
    if (t.reinit_reported && !t.reopened) {
      Fail(result, "Init after Done reported failure",
           "after Done the host may call Init again: open the display anew");
    }
    JudgeFlag(t, result);
    JudgeFp(t, result);
    JudgeStack(t, result);
    JudgeCodes(t, result);
  }
  JudgeExit(options, run, result);
  JudgeLeftovers(run, result);
  return result;
}

// The last of what the driver printed, from its first whole line, for the failure
// it explains: the first check of the run that failed (where the run broke, or Init refused).
void ShowPrinted(const ChildRun& run, Report& report) {
  if (run.printed.bytes == 0) return;
  for (CheckResult& check : report.checks) {
    if (check.passed || check.skipped || check.name == "entry points") continue;
    std::string shown = run.printed.tail;
    if (run.printed.bytes > shown.size()) {
      // The first line was cut: it starts after its line break, if there is one.
      const size_t first = shown.find('\n');
      if (first != std::string::npos) shown.erase(0, first + 1);
    }
    check.printed_left_out = run.printed.bytes - shown.size();
    // Line breaks as line feeds, whichever the system writes.
    for (size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at)) {
      shown.erase(at, 1);
    }
    check.printed = shown;
    return;
  }
}

// The three slowest calls, slowest first.
std::vector<SlowCall> Slowest(const Transcript& t) {
  std::vector<SlowCall> slowest = t.timings;
  std::sort(slowest.begin(), slowest.end(),
            [](const SlowCall& a, const SlowCall& b) { return a.milliseconds > b.milliseconds; });
  if (slowest.size() > 3) slowest.resize(3);
  for (SlowCall& call : slowest) call.call = Ellipsized(call.call);
  return slowest;
}

}  // namespace

FileVerdict JudgeFile(const std::string& path, const DriverFile& file, const ImageFacts& facts,
                      const ImageFacts& host) {
  FileVerdict verdict{{"file", true, {}, {}}, false, {}};
  CheckResult& result = verdict.check;
  switch (file.outcome) {
    case DriverFile::Outcome::Read:
      break;
    case DriverFile::Outcome::Missing:
      Fail(result, "no file named " + path, kGivePath);
      return verdict;
    case DriverFile::Outcome::NotRegular:
      Fail(result, path + " is " + file.kind + ", not a regular file", kGivePath);
      return verdict;
    case DriverFile::Outcome::TooLarge:
      Fail(result,
           std::to_string(file.size) + " bytes: larger than any driver (" +
               std::to_string(kLargestDriver / (1024 * 1024)) + " MB at most), so it was not read",
           kGivePath);
      return verdict;
    case DriverFile::Outcome::Unreadable:
      result.passed = false;
      verdict.trouble = "cannot read " + path + ": " + file.reason;
      return verdict;
  }
  verdict.usable = true;
  result.details.push_back(Describe(facts) + ", " + std::to_string(file.bytes.size()) + " bytes");
  JudgeHeaders(facts, host, result);
  return verdict;
}

void JudgeWithoutRun(const Options& options, const ImageFacts& facts, Report& report) {
  // Nothing of the file is run: what its headers say is all there is to go on.
  // The checks that need it run are skipped: the file check alone says what is wrong.
  const std::string why = options.inspect_only ? " (--inspect)" : ": the file cannot be a driver";
  report.checks.push_back(Skipped("loading", "not tried" + why));
  report.checks.push_back(CheckEntryPoints({}, facts));
  report.checks.push_back(Skipped("texts", "not read" + why));
  report.checks.push_back(Skipped("contract run", "not run" + why));
}

void JudgeNothingRead(Report& report) {
  for (const char* name : {"loading", "entry points", "texts", "contract run"}) {
    report.checks.push_back(Skipped(name, "not made: the file cannot be read as a library"));
  }
}

std::string ChildTrouble(const Options& options, const ChildRun& run) {
  const Transcript& t = run.transcript;
  if (!run.started) {
    return "could not start its own child process " + options.program + ": " + run.start_error;
  }
  if (t.hello) return {};
  // Nothing of the driver ran yet: the tool failed to run itself as its own child.
  return "could not run its own child process " + options.program + ": " +
         (!t.garbled.empty() ? "it wrote \"" + Ellipsized(t.garbled) + "\""
          : run.hang != Hang::None
              ? "it gave no sign of life within " + std::to_string(StartLimit(options)) + " ms"
              : "the process " + run.ending.how + " before it began");
}

void JudgeRun(const Options& options, const ImageFacts& facts, const ChildRun& run,
              Report& report) {
  const Transcript& t = run.transcript;
  report.trouble = ChildTrouble(options, run);
  if (!report.trouble.empty()) return;
  const CheckResult entry_points = CheckEntryPoints(t.slots, facts);
  CheckResult loading = JudgeLoading(run, entry_points.fix);
  if (!t.loaded && t.load_message.rfind("Wrong dll file", 0) == 0 && !entry_points.passed) {
    // Refused for the entry point that check already fails: one fault, counted where it is.
    loading = Skipped("loading", "not bound: an entry point is missing (see entry points)");
    loading.details.push_back("the component says: " +
                              t.load_message.substr(0, t.load_message.find('\t')));
  }
  // Binding takes as long as the driver's calls before Init (the texts it reads).
  for (const SlowCall& call : t.timings) {
    if (call.call.rfind("Init(", 0) == 0) break;
    loading.seconds += call.milliseconds / 1000.0;
  }
  report.checks.push_back(loading);
  report.checks.push_back(entry_points);
  report.checks.push_back(JudgeTexts(run));
  report.checks.push_back(JudgeContractRun(options, run));
  ShowPrinted(run, report);
  report.slowest = Slowest(t);
}

CheckResult JudgeReplay(const Options& options, const std::string& journal, int recorded_fault,
                        const ChildRun& run) {
  const Transcript& t = run.transcript;
  CheckResult result{"replay " + journal, true, {}, {}};
  const std::string fault_line = "line " + std::to_string(recorded_fault);
  if (JudgeBrokenRun(options, run, result)) {
    // Where the journal has the call it broke in: its line.
    const bool in_a_call = !UnderWay(t).empty();
    if (in_a_call && t.replay_line > 0) {
      result.failure = "line " + std::to_string(t.replay_line) + ": " + result.failure;
      result.details.front() = result.failure;
    }
    if (options.expect_fault && in_a_call && recorded_fault != 0 &&
        t.replay_line == recorded_fault) {
      // The fault the journal recorded, again where it was: what was expected.
      result.passed = true;
      result.details = {"the fault recorded at " + fault_line +
                        " happens again: " + result.failure.substr(result.failure.find(": ") + 2)};
      result.failure.clear();
      result.fix.clear();
    }
  } else if (!t.loaded) {
    const CheckResult loading = JudgeLoading(run, "see quorvel-check without --replay");
    Fail(result, "the driver could not be bound: " + loading.details.front(), loading.fix);
  } else if (!t.replayed) {
    Fail(result, "the replay did not run", "see quorvel-check without --replay");
  } else {
    result.details.push_back(std::to_string(t.replayed_calls) +
                             (t.replayed_calls == 1 ? " call" : " calls") + " replayed; " +
                             std::to_string(t.replay_matched) + " of " +
                             std::to_string(t.replay_compared) + " recorded results given again");
    if (!t.difference.empty()) {
      Fail(result, t.difference,
           "the driver now gives another result than when the journal was recorded: mend it, "
           "or record the journal again if the change is meant");
    }
    if (!t.unmade.empty()) {
      Fail(result, t.unmade,
           "replay a journal recorded with this driver, or export the entry point again");
    }
    if (options.expect_fault && recorded_fault == 0) {
      Fail(result,
           "the journal records no fault: its last call returned (--expect-fault expects one "
           "that never returned)",
           "leave out --expect-fault for this journal");
    } else if (recorded_fault != 0 && t.unfinished_returned) {
      const std::string told = "the call at " + fault_line +
                               ", which never returned when the journal was recorded, returned "
                               "this time: the fault no longer happens";
      if (options.expect_fault) {
        Fail(result, told,
             "if the fault is mended, record the journal again or leave out --expect-fault");
      } else {
        result.details.push_back(told);
      }
    }
    JudgeFlag(t, result);
    JudgeFp(t, result);
    JudgeStack(t, result);
  }
  JudgeExit(options, run, result);
  JudgeLeftovers(run, result);
  return result;
}

}  // namespace quorvel::check
