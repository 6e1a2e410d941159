#include "child_run.h"

#include <algorithm>
#include <vector>

#include "quorvel/platform.h"

namespace quorvel::check {

int StartLimit(const Options& options) {
  return std::max(options.timeout_ms, 10000);
}

int HostReadLimit(const Options& options) {
  return std::max(options.timeout_ms, 60000);
}

namespace {

// The driver's path as it names the file now: its start-up code may change the working
// directory, and the child loads the file more than once.
std::string Resolved(const std::string& path) {
  // In the system's own encoding: a name outside ASCII stays the same file.
  const std::string full = platform::FullPath(path);
  return full.empty() ? path : full;
}

}  // namespace

ChildRun RunChild(const Options& options, const std::string& journal) {
  ChildRun run;
  // Everything that runs driver code runs in a child: this tool's own program, started again.
  ChildProcess child;
  std::vector<std::string> arguments = {
      "--contract-run", Resolved(options.driver),
      "--size",         std::to_string(options.columns) + "x" + std::to_string(options.rows),
      "--watch",        std::to_string(options.watch_ms)};
  if (!options.default_parameters) {
    arguments.push_back("--params");
    arguments.push_back(options.parameters);
  }
  if (!journal.empty()) {
    arguments.push_back("--replay");
    arguments.push_back(Resolved(journal));
  }
  // Whatever the driver starts ends with the run, however it detached.
  child.HoldDescendants();
  run.started =
      child.Start(options.program, arguments, run.start_error, ChildProcess::Lines::OwnChannel);
  if (!run.started) return run;
  Transcript& t = run.transcript;
  // Read up to "end" only: a helper process the driver started may hold the channel open.
  for (std::string line; !t.ended;) {
    // After its last call the child watches a while for a thread's crash before its "end".
    const int limit = !t.hello                                 ? StartLimit(options)
                      : t.open_call == 0 && !t.reading.empty() ? HostReadLimit(options)
                                                               : options.timeout_ms + t.quiet_ms;
    const ChildProcess::Read read = child.ReadLine(line, limit);
    if (read == ChildProcess::Read::Line) {
      if (!Take(line, t)) {
        t.garbled = line;
        child.Kill();
        break;
      }
      continue;
    }
    if (read == ChildProcess::Read::Timeout) {
      run.hang = Hang::InRun;
      child.Kill();
    }
    break;
  }
  // The child exits once the run is over: the driver's clean-up code runs then, and has to end.
  if (run.hang == Hang::None && t.garbled.empty() && !child.WaitFor(options.timeout_ms)) {
    run.hang = Hang::AtExit;
    child.Kill();
  }
  run.ending = child.Wait();
  run.printed = child.Output();
  run.left_running = child.EndLeftovers();
  return run;
}

}  // namespace quorvel::check
