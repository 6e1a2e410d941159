// A child process the tool owns: started with its standard output on a pipe, read line by line
// with a time limit, and always ended and reaped (a process group on POSIX systems, a job object
// on Windows), so nothing of a run outlives the tool.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorvel::check {

class ChildProcess {
 public:
  ChildProcess();
  ~ChildProcess();  // ends the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with `arguments`; false, with the system's reason, when it cannot.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             std::string& error);

  enum class Read { Line, End, Timeout };
  // The next line of the child's output (without its line break), waiting at most `timeout_ms`.
  Read ReadLine(std::string& line, int timeout_ms);

  // Ends the child at once.
  void Kill();

  // Waits for the child to end and says how: "exited with status 0", "killed by signal 11
  // (Segmentation fault)", "ended by exception 0xC0000005 (access violation)".
  struct Ending {
    bool normal = false;  // exited by itself with status 0
    int status = -1;      // the exit status when it exited by itself
    std::string how;
  };
  Ending Wait();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorvel::check
