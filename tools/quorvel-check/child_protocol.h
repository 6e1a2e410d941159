// The lines the checker's child writes to it, both sides in one place: the child writes each
// line with the function of its name, and the parent reads them back into a Transcript.
//
// The child binds the driver with the component, as QuorvelDemo does, and drives it through the
// whole contract, writing a line before and after every driver call, so that the parent knows
// which call was under way if the child dies or hangs. The lines go down a channel of their own
// (see ChildProcess::Lines::OwnChannel): whatever the driver prints cannot pass for one.
//
// In order: "hello", before the driver is touched (the child runs: a failure before it is the
// tool's); "load ok" | "load fail <message>\t<reason>"; "slot <Name> 0|1" for each entry point;
// "text <Name> missing|null|<quoted text>"; "call <n> <Entry>(<arguments>)" before a call and
// "done <n> <microseconds>" after it; "read <Name>" before the text a text entry point returned
// is read; "init 0|1"; "code <n> <value>" for each custom-character
// code; "reinit 0|1"; "stackfault <Entry> <bytes>"; "flagfault <through> <before>" after the Init
// that first wrote beside its one-byte success flag (bytes from the flag on, bytes before it);
// "fpchange <x87 before>,<x87 after>,<MXCSR before>,<MXCSR after> <Call>|loading" after the
// first call of an entry point (or the loading) that changed the floating-point control state;
// In a replay (--replay), instead of the contract's calls: "line <n>" before the journal's call on
// line n is made; then "replayed <calls> <compared> <matched>", "differs <line> <text>" for the
// first result that differs, "unmade <text>" for a call that could not be made, "unfinished
// <line> 0|1" when the journal's last call never returned there (and whether it returned now).
// "quiet <ms>" before the child waits that long for a driver's thread to crash; "thread <ms> <ms>"
// for a crash in a thread other than the child's own (see EndOnADriversCrash); "end" when the run
// is complete; "exit" when the process begins to exit before that (the driver called exit). After
// "end" the child exits with status 0, which is when a driver's clean-up code runs (the component
// never unloads a bound driver).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "checks.h"

namespace quorvel::check {

namespace protocol {

std::string Hello();
std::string LoadOk();
std::string LoadFail(const std::string& message, const std::string& reason);
// `name` without the DISPLAYDLL_ prefix, as the X-macro table gives it.
std::string Slot(const std::string& name, bool exported);
// A text entry point the driver does not export.
std::string TextMissing(const std::string& name);
// What a text entry point returned: a null pointer, or the text, quoted as the drivers log it.
std::string Text(const std::string& name, const char* value);
std::string Call(int number, const std::string& what);
std::string Done(int number, long long microseconds);
// `name` without the DISPLAYDLL_ prefix.
std::string Read(const std::string& name);
std::string Init(bool opened);
std::string Code(std::size_t number, int code);
std::string Reinit(bool opened);
std::string StackFault(const std::string& entry_point, int bytes);
std::string FlagFault(int through, int before);
// `what` is the call as announced, or "loading" for the library's start-up code.
std::string FpChange(const std::string& what, unsigned x87_before, unsigned x87_after,
                     unsigned mxcsr_before, unsigned mxcsr_after);
std::string ReplayLine(int line);
std::string Replayed(int calls, int compared, int matched);
std::string Differs(int line, const std::string& text);
std::string Unmade(const std::string& text);
std::string Unfinished(int line, bool returned);
std::string Quiet(int milliseconds);
std::string End();
std::string Exit();

}  // namespace protocol

// A call (or the loading) that changed the floating-point control state, from what to what.
struct FpChange {
  std::string what;  // the call as announced, or "loading"
  unsigned x87_before = 0, x87_after = 0, mxcsr_before = 0, mxcsr_after = 0;
};

// What the child reported, line by line.
struct Transcript {
  bool hello = false;  // the child runs: anything after this is the driver's doing
  bool load_reported = false;
  bool loaded = false;
  std::string load_message;
  std::map<std::string, bool> slots;
  std::vector<std::pair<std::string, std::string>> texts;  // name, "missing" | "null" | text
  bool init_reported = false;
  bool opened = false;
  bool reinit_reported = false;
  bool reopened = false;
  std::vector<int> codes;
  std::vector<std::pair<std::string, int>> stack_faults;  // entry point, bytes left
  int flag_through = 0;  // bytes Init wrote from its success flag on, once it wrote beside it
  int flag_before = 0;   // bytes it changed before the flag
  std::vector<FpChange> fp_changes;
  std::map<int, std::string> calls;
  std::vector<SlowCall> timings;
  int open_call = 0;    // announced and not finished
  std::string reading;  // the text entry point whose returned text was being read, if any
  // A replay's account (see the "line" and "replayed" lines).
  int replay_line = 0;  // the journal's line whose call was made last
  bool replayed = false;
  int replayed_calls = 0, replay_compared = 0, replay_matched = 0;
  int difference_line = 0;
  std::string difference;
  std::string unmade;
  int unfinished_line = 0;
  bool unfinished_returned = false;
  int quiet_ms = 0;             // how long the child watched after its last call, once it said so
  bool thread_crashed = false;  // a thread other than the child's own crashed
  long long thread_after_return_ms = -1;  // that long after a call last returned
  long long thread_after_init_ms = -1;    // and after Init last returned
  std::string last_returned;              // the call that returned last, if any
  std::string last_init;                  // the Init call that returned last, if any
  bool ended = false;
  bool exited = false;  // the process began to exit before the run was complete
  std::string garbled;  // the first line that made no sense, if any
};

// Takes one line into the transcript; false for a line the child never writes. Lines come from
// the checker's own child, but that process also runs the driver, which can overwrite anything
// in it: nothing here trusts them.
bool Take(const std::string& line, Transcript& transcript);

// The bytes of a text that a "text" line carries quoted, without the quotes.
std::string Unescaped(const std::string& text);

}  // namespace quorvel::check
