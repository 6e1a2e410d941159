// Running the contract in a child process: everything the parent saw of it, for the verdicts to
// judge (verdicts.h). Nothing here judges.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"
#include "child_protocol.h"
#include "options.h"

namespace quorvel::check {

// Where the child stopped answering within the time limit, if it did.
enum class Hang {
  None,
  InRun,   // no line within the limit before "end"
  AtExit,  // the lines ended, but the process did not end within the limit
};

struct ChildRun {
  bool started = false;     // false: nothing else is set but why not
  std::string start_error;  // the system's reason the child could not be started
  Transcript transcript;
  Hang hang = Hang::None;
  ChildProcess::Ending ending;
  // What the driver (and the child) printed on standard output and error.
  ChildProcess::Printed printed;
  // Where the driver could not be loaded: the libraries it imports from, directly or through
  // others, that the system's loader would not find, each with its chain (see
  // MissingLibraries).
  std::vector<std::vector<std::string>> missing_libraries;
  // Processes the driver started that still ran once the child had ended, and were ended then.
  int left_running = 0;
};

// The wait for the child's first word: its own start (this program, before any driver code) is
// not held to the limit for a driver call.
int StartLimit(const Options& options);

// The wait while the child reads and passes on a text the driver returned: the host's own work,
// which a huge text makes long, is not held to the limit for a driver call.
int HostReadLimit(const Options& options);

// Starts this tool's own program (options.program) as the child that runs the driver, reads its
// lines up to "end" and waits for it to end, ending it where it hangs or writes nonsense. With a
// `journal`, the child makes its calls (see --replay) instead of the contract run.
ChildRun RunChild(const Options& options, const std::string& journal = {});

}  // namespace quorvel::check
