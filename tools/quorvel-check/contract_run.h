// The child's side of a check: binds the driver with the component, as QuorvelDemo does, and
// drives it through the whole contract, writing a line to the parent before and after every
// driver call, so that the parent knows which call was under way if the child dies or hangs.
// Nothing of the driver runs in the parent. The lines go down a channel of their own (see
// ChildProcess::Lines::OwnChannel): whatever the driver prints cannot pass for one.
//
// Lines: "hello" first, before the driver is touched (the child runs: a failure before it is
// the tool's); "load ok" | "load fail <message>\t<reason>"; "slot <Name> 0|1" for the fifteen
// entry points; "text <Name> missing|null|<escaped text>"; "call <n> <Entry>(<arguments>)"
// before a call and "done <n> <microseconds>" after it; "code <n> <value>" for each
// custom-character code; "init <0|1>"; "reinit <0|1>"; "stackfault <Entry> <bytes>"; "end" when
// the run is complete. After "end" the child exits with status 0, which is when a driver's
// clean-up code runs (the component never unloads a bound driver).
#pragma once

#include <cstdint>
#include <string>

namespace quorvel::check {

struct RunRequest {
  std::string driver;
  int columns = 16;
  int rows = 2;
  std::string parameters;
  bool default_parameters = true;  // use the driver's own default parameters
  std::string channel;             // the ID of the channel to the parent ("--channel")
};

// Runs in the child; returns its exit status (2 when it has no channel to the parent).
int RunContract(const RunRequest& request);

// The bytes of a text that a line carries quoted (see LoggedText), without the quotes.
std::string Unescaped(const std::string& text);

}  // namespace quorvel::check
