// A child process this program owns, always ended and reaped (a process group on POSIX systems, a
// job object on Windows), so that nothing of it outlives the program: the checker's child that
// runs a driver, read line by line with a time limit, and the component's driver host, spoken to
// both ways through a channel of its own. How a child ended is told in one set of words for both.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::child {

class ChildProcess {
 public:
  ChildProcess();
  ~ChildProcess();  // ends the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Where the lines come from. StandardOutput: the child's standard output. OwnChannel: a pipe
  // of their own, which the child is told of by two more arguments, "--channel ID" (see
  // ChannelWriter); the child's standard output and error then go to a pipe of their own, read
  // as the lines are (see Printed), so that nothing the child prints can pass for a line, nor
  // mix with this process's output. TwoWay: a channel of their own that carries bytes both ways
  // (Send, Receive; the child opens it with ChannelEnd), told to the child as "--channel ID";
  // the child's standard streams are this process's, and it is ended when this process ends,
  // however that ends (POSIX systems: the parent's death signal and the channel's end; Windows:
  // the job).
  enum class Lines { StandardOutput, OwnChannel, TwoWay };

  // Starts `program` with `arguments`; false, with the system's reason, when it cannot.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             std::string& error, Lines lines = Lines::StandardOutput);

  enum class Read { Line, End, Timeout };
  // The next line (without its line break), waiting at most `timeout_ms`.
  Read ReadLine(std::string& line, int timeout_ms);

  // Ends the child at once.
  void Kill();

  // The two-way channel (Lines::TwoWay). Neither call raises a signal nor throws when the child
  // has gone: that is End.
  enum class Io { Done, End, Timeout };
  // Sends bytes from `data` on from `sent`, advancing it, until all `size` are sent or
  // `timeout_ms` has passed.
  Io Send(const void* data, std::size_t size, std::size_t& sent, int timeout_ms);
  // Receives what has come, 1 to `size` bytes, into `data`, waiting at most `timeout_ms` for it.
  Io Receive(void* data, std::size_t size, std::size_t& got, int timeout_ms);
  // The child still runs (it may have closed its channel already).
  bool Running();

  // Waits for the child to end and says how: "exited with status 0", "killed by signal 11
  // (Segmentation fault)", "ended by exception 0xC0000005 (access violation)".
  struct Ending {
    bool normal = false;  // exited by itself with status 0
    int status = -1;      // the exit status when it exited by itself
    std::string how;
    // The same in the words a program's box tells it with, the cause first: "access violation
    // (exception 0xC0000005)"; "killed by signal 11 (Segmentation fault)" and "exited with
    // status 1" as they are.
    std::string Cause() const {
      static const std::string by = "ended by exception ";
      const std::size_t open = how.find(" (");
      if (how.rfind(by, 0) != 0 || open == std::string::npos || how.back() != ')') return how;
      return how.substr(open + 2, how.size() - open - 3) + " (exception " +
             how.substr(by.size(), open - by.size()) + ")";
    }
  };
  Ending Wait();

  // Waits at most `timeout_ms` for the child to end; true when it has (Wait then returns at
  // once).
  bool WaitFor(int timeout_ms);

  // What the child printed on its standard output and error (Lines::OwnChannel): passed on to
  // this process's standard error as it comes, so that nothing is lost, and its last
  // kKeptBytes kept to be shown in the report.
  static constexpr std::size_t kKeptBytes = 4096;
  struct Printed {
    std::string tail;              // the last bytes printed, kKeptBytes at most
    unsigned long long bytes = 0;  // how many were printed in all
    void Keep(const char* data, std::size_t size) {
      bytes += size;
      tail.append(data, size);
      if (tail.size() > kKeptBytes) tail.erase(0, tail.size() - kKeptBytes);
    }
  };
  const Printed& Output() const;
  // Before Start: every process the child starts, however it detaches (a process group or
  // session of its own, a daemon's double fork), stays this process's to end with
  // EndLeftovers. (POSIX systems: this process becomes a child subreaper, so that orphans come
  // back to it; Windows: the job the child runs in holds them anyway.)
  void HoldDescendants();

  // Once the child has ended: ends every process it started that still runs, and says how
  // many had to be ended. Only after HoldDescendants.
  int EndLeftovers();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The status the child ends with at once when its channel is no longer its own (closed, or taken
// over by another file): the parent tells that apart from the driver ending the process.
constexpr int kChannelLostStatus = 97;

// The child's end of an own channel, from the ID that ChildProcess::Start passed it. Lines
// written here reach the parent and nothing else does; the channel is not handed on to
// processes the child starts.
class ChannelWriter {
 public:
  // False when `id` names no channel this process holds.
  bool Open(const std::string& id);
  // Writes one line whole, with its line break; ends the process with kChannelLostStatus when
  // the channel is closed or another file has taken its place. A copy of the process that the
  // driver forked without exec, going on in this program's code, writes nothing: it is ended
  // at its first line, so that only the child's own lines reach the parent.
  void WriteLine(const std::string& line);
  // The system's handle or descriptor of the channel; -1 when none is open.
  long long Handle() const { return handle_; }

 private:
  long long handle_ = -1;
  unsigned long long identity_[2] = {};  // which file the channel is, where the system says
  long long owner_ = 0;                  // the process that opened it
};

// The child's end of a two-way channel (ChildProcess::Lines::TwoWay), from the ID that Start
// passed it; not handed on to processes the child starts. Blocking calls.
class ChannelEnd {
 public:
  // False when `id` names no channel this process holds.
  bool Open(const std::string& id);
  // Reads 1 to `size` bytes; 0 when the parent has closed the channel or gone.
  std::size_t Read(void* data, std::size_t size);
  // The same, serving the process while nothing comes: every `interval_ms` or so `idle` is
  // called, and on Windows the thread's window messages are dispatched, so that a driver's
  // windows repaint between calls. A request that comes is read at once.
  std::size_t ReadServingIdle(void* data, std::size_t size, void (*idle)(), int interval_ms);
  // Writes all `size` bytes; false when the parent has gone.
  bool Write(const void* data, std::size_t size);
  long long Handle() const { return handle_; }

 private:
  long long handle_ = -1;
};

// In the child, before any driver is loaded and once `channel` is open: a driver's crash ends
// the process at once, with the crash's own code and no dialog to wait on, so that the parent
// can tell how it ended. (On Windows an unhandled exception ends it with the exception's code;
// POSIX systems do so with the signal already.) A crash in a thread other than the caller's is
// first told down the channel as the line "thread <ms> <ms>": the milliseconds since a driver
// call last returned and since Init last returned (-1: not yet).
void EndOnADriversCrash(const ChannelWriter& channel);

// The same for a two-way channel, where the child's own words on a crash in a thread are
// `note` (written as it is, from the crash's handler), so that they fit the channel's protocol.
void EndOnADriversCrash(const ChannelEnd& channel, const void* note, std::size_t size);

// Notes that a driver call returned (`init`: Init), for the account of a crash in a thread.
void NoteCallReturned(bool init);

}  // namespace quorvel::child
