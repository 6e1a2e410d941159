#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "child/child_process.h"

namespace quorvel::child {

namespace {

// The descriptor an own channel has in the child: the first after the standard three.
constexpr int kChannelFd = 3;

long long MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The child being run, for the signal handlers: nothing of a run outlives the tool, also when
// it is interrupted (Ctrl-C) or told to end.
volatile sig_atomic_t running_child = 0;

extern "C" void EndChildAndSelf(int signal_number) {
  if (running_child > 0) ::kill(-static_cast<pid_t>(running_child), SIGKILL);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void EndChildOnSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action {};
    action.sa_handler = EndChildAndSelf;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Standard streams the tool was started without (closed, not redirected) are opened on
// /dev/null first, so that the pipe below cannot take their numbers and a driver's output
// cannot reach the report through them.
void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", O_RDWR);
  }
}

}  // namespace

struct ChildProcess::State {
  pid_t pid = -1;
  int output = -1;
  int printed_fd = -1;  // the child's standard output and error, with an own channel
  Printed printed;
  std::string pending;
  size_t scanned = 0;  // bytes of `pending` known to hold no line break: a long line is read once
  bool reaped = false;
  int status = 0;        // as waitpid gave it, once reaped
  bool holding = false;  // descendants are ended by EndLeftovers, not with the group
  // Children this process had before the child was started (a shell may give it one, such as
  // the `tee` of a process substitution): none of them is the driver's to end.
  std::set<pid_t> earlier_children;
  bool ended_leftovers = false;

  // Takes what the child printed so far, without waiting, and passes it on.
  void DrainPrinted() {
    while (printed_fd >= 0) {
      char buffer[4096];
      const ssize_t got = ::read(printed_fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return;  // nothing more for now
      if (got == 0) {
        ::close(printed_fd);
        printed_fd = -1;
        return;
      }
      printed.Keep(buffer, static_cast<size_t>(got));
      for (ssize_t done = 0; done < got;) {
        const ssize_t n = ::write(STDERR_FILENO, buffer + done, static_cast<size_t>(got - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // nowhere to pass it on: it is kept all the same
        done += n;
      }
    }
  }
};

namespace {

// This process's own children, from /proc: those still running, and those that have ended and
// wait to be reaped.
void ChildrenOfThisProcess(std::vector<pid_t>& running, std::vector<pid_t>& ended) {
  const pid_t self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (!proc) return;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (!file) continue;
    char text[1024] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // "pid (name) state parent ...": the name may hold anything, so the last ')' ends it.
    const char* name_end = std::strrchr(text, ')');
    if (!name_end || name_end + 4 > text + got) continue;
    if (std::atol(name_end + 4) != self) continue;
    (name_end[2] == 'Z' ? ended : running).push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
}

}  // namespace

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() {
  if (state_->pid > 0 && !state_->reaped) {
    Kill();
    Wait();
  }
  if (state_->holding && !state_->ended_leftovers) EndLeftovers();
  if (state_->output >= 0) ::close(state_->output);
  if (state_->printed_fd >= 0) ::close(state_->printed_fd);
}

const ChildProcess::Printed& ChildProcess::Output() const {
  return state_->printed;
}

void ChildProcess::HoldDescendants() {
  // Orphans of the child's line come back here rather than to the system's first process.
  state_->holding = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  std::vector<pid_t> running;
  std::vector<pid_t> ended;
  ChildrenOfThisProcess(running, ended);
  state_->earlier_children.insert(running.begin(), running.end());
  state_->earlier_children.insert(ended.begin(), ended.end());
}

int ChildProcess::EndLeftovers() {
  if (!state_->holding || state_->pid <= 0 || !state_->reaped) return 0;
  state_->ended_leftovers = true;
  // Each round ends this process's children; their own children then come back here, for the
  // next round, until none is left.
  std::set<pid_t> ended_ones;
  for (int round = 0; round < 100; ++round) {
    std::vector<pid_t> running;
    std::vector<pid_t> ended;
    ChildrenOfThisProcess(running, ended);
    std::erase_if(running, [this](pid_t pid) { return state_->earlier_children.count(pid) > 0; });
    std::erase_if(ended, [this](pid_t pid) { return state_->earlier_children.count(pid) > 0; });
    for (pid_t pid : ended) ::waitpid(pid, nullptr, WNOHANG);
    if (running.empty()) break;
    for (pid_t pid : running) {
      ::kill(pid, SIGKILL);
      ended_ones.insert(pid);
    }
    for (pid_t pid : running) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  return static_cast<int>(ended_ones.size());
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         std::string& error, Lines lines) {
  OpenMissingStandardStreams();
  EndChildOnSignals();
  int pipe_ends[2];
  // Two ways: a socket pair, whose writes can be told not to raise SIGPIPE on a closed end.
  const int made = lines == Lines::TwoWay
                       ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_ends)
                       : ::pipe2(pipe_ends, O_CLOEXEC);
  if (made != 0) {
    error = std::strerror(errno);
    return false;
  }
  // With an own channel, what the child prints comes through a pipe of its own too.
  int printed_ends[2] = {-1, -1};
  if (lines == Lines::OwnChannel && ::pipe2(printed_ends, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return false;
  }
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
  if (lines != Lines::StandardOutput) {
    words.push_back("--channel");
    words.push_back(std::to_string(kChannelFd));
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    for (int fd : {pipe_ends[0], pipe_ends[1], printed_ends[0], printed_ends[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  if (pid == 0) {
    // A process group of its own, so that ending it ends whatever the driver started too.
    ::setpgid(0, 0);
    if (lines == Lines::TwoWay) {
      // A host never outlives its parent: killed when the parent goes, also if it went already.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(kChannelLostStatus);
    }
    ::close(pipe_ends[0]);
    const int target = lines == Lines::StandardOutput ? STDOUT_FILENO : kChannelFd;
    if (lines == Lines::OwnChannel) {
      // dup2 leaves close-on-exec off on both copies; the pipe's own descriptor closes at exec.
      ::dup2(printed_ends[1], STDOUT_FILENO);
      ::dup2(printed_ends[1], STDERR_FILENO);
    }
    // dup2 leaves out close-on-exec; a descriptor already in place keeps it, so it is cleared.
    if (pipe_ends[1] == target) {
      ::fcntl(target, F_SETFD, 0);
    } else {
      ::dup2(pipe_ends[1], target);
      ::close(pipe_ends[1]);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  running_child = pid;
  ::close(pipe_ends[1]);
  state_->pid = pid;
  state_->output = pipe_ends[0];
  if (printed_ends[1] >= 0) {
    ::close(printed_ends[1]);
    ::fcntl(printed_ends[0], F_SETFL, ::fcntl(printed_ends[0], F_GETFL) | O_NONBLOCK);
    state_->printed_fd = printed_ends[0];
  }
  return true;
}

ChildProcess::Io ChildProcess::Send(const void* data, size_t size, size_t& sent, int timeout_ms) {
  const auto* bytes = static_cast<const char*>(data);
  while (sent < size) {
    const ssize_t n =
        ::send(state_->output, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Io::End;
    pollfd watch{state_->output, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Io::Timeout;
    if ((watch.revents & (POLLERR | POLLHUP)) != 0) return Io::End;
  }
  return Io::Done;
}

ChildProcess::Io ChildProcess::Receive(void* data, size_t size, size_t& got, int timeout_ms) {
  got = 0;
  // An answer usually comes within microseconds: looked for a little while before sleeping on
  // it, as a sleep and a wake-up cost more than the answer's own way.
  constexpr long long kSpinNs = 30000;
  const long long spin_until = timeout_ms > 0 ? MonotonicNs() + kSpinNs : 0;
  for (;;) {
    const ssize_t n = ::recv(state_->output, data, size, MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Io::Done;
    }
    if (n == 0) return Io::End;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Io::End;
    if (spin_until != 0 && MonotonicNs() < spin_until) {
      ::sched_yield();
      continue;
    }
    pollfd watch{state_->output, POLLIN, 0};
    const int ready = ::poll(&watch, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Io::Timeout;
    timeout_ms = 0;  // what has come is taken; a second wait would be the caller's
  }
}

bool ChildProcess::Running() {
  return !WaitFor(0);
}

ChildProcess::Read ChildProcess::ReadLine(std::string& line, int timeout_ms) {
  // A process the driver forked may hold the pipe open after the child has died: the child is
  // looked at between short waits, and its death ends the lines once what it wrote is read.
  constexpr int kSlice = 20;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const size_t end = state_->pending.find('\n', state_->scanned);
    if (end != std::string::npos) {
      line = state_->pending.substr(0, end);
      state_->pending.erase(0, end + 1);
      state_->scanned = 0;
      return Read::Line;
    }
    state_->scanned = state_->pending.size();
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long elapsed_ms =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    const bool dead = state_->reaped || WaitFor(0);
    const int wait =
        dead ? 0 : static_cast<int>(std::min<long long>(kSlice, timeout_ms - elapsed_ms));
    if (!dead && wait <= 0) return Read::Timeout;
    // What the child prints is taken as it comes: a child that fills that pipe would stop.
    pollfd watch[2] = {{state_->output, POLLIN, 0}, {state_->printed_fd, POLLIN, 0}};
    const int ready = ::poll(watch, 2, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (watch[1].revents != 0 || dead) state_->DrainPrinted();
    if (watch[0].revents == 0 && !dead) continue;
    char buffer[65536];
    const ssize_t got = watch[0].revents != 0 ? ::read(state_->output, buffer, sizeof buffer) : -1;
    if (got <= 0) {
      if (state_->pending.empty()) return Read::End;
      line.swap(state_->pending);
      state_->pending.clear();
      state_->scanned = 0;
      return Read::Line;
    }
    state_->pending.append(buffer, static_cast<size_t>(got));
  }
}

void ChildProcess::Kill() {
  if (state_->pid > 0 && !state_->reaped) ::kill(-state_->pid, SIGKILL);
}

namespace {

ChildProcess::Ending Described(int status) {
  ChildProcess::Ending ending;
  if (WIFEXITED(status)) {
    ending.normal = WEXITSTATUS(status) == 0;
    ending.status = WEXITSTATUS(status);
    ending.how = "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    ending.how = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                 ::strsignal(WTERMSIG(status)) + ")";
  }
  return ending;
}

}  // namespace

bool ChildProcess::WaitFor(int timeout_ms) {
  if (state_->pid <= 0 || state_->reaped) return true;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    state_->DrainPrinted();
    int status = 0;
    const pid_t done = ::waitpid(state_->pid, &status, WNOHANG);
    if (done == state_->pid) {
      state_->DrainPrinted();
      state_->reaped = true;
      if (running_child == state_->pid) running_child = 0;
      state_->status = status;
      // Anything the driver left behind in the group (when held, EndLeftovers counts them).
      if (!state_->holding) ::kill(-state_->pid, SIGKILL);
      return true;
    }
    if (done < 0 && errno != EINTR) return true;  // not ours to wait for any more
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long elapsed_ms =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed_ms >= timeout_ms) return false;
    ::usleep(2000);
  }
}

ChildProcess::Ending ChildProcess::Wait() {
  if (state_->pid <= 0) return {};
  // While it ends, what it prints is taken, so that it cannot stop on a full pipe.
  while (!state_->reaped && state_->printed_fd >= 0 && !WaitFor(50)) {
  }
  if (!state_->reaped) {
    int status = 0;
    while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    state_->DrainPrinted();
    state_->reaped = true;
    if (running_child == state_->pid) running_child = 0;
    state_->status = status;
    // Anything the driver left behind in the group (when held, EndLeftovers counts them).
    if (!state_->holding) ::kill(-state_->pid, SIGKILL);
  }
  return Described(state_->status);
}

namespace {
// The descriptor a channel's ID names, kept from the processes the driver starts, so that only
// this process uses the channel; -1 when the ID names none this process holds.
int OpenChannel(const std::string& id) {
  int fd = -1;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), fd);
  if (error != std::errc() || end != id.data() + id.size() || fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0) return -1;
  ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  return fd;
}
}  // namespace

bool ChannelWriter::Open(const std::string& id) {
  const int fd = OpenChannel(id);
  if (fd < 0) return false;
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) return false;
  identity_[0] = facts.st_dev;
  identity_[1] = facts.st_ino;
  owner_ = ::getpid();
  handle_ = fd;
  return true;
}

void ChannelWriter::WriteLine(const std::string& line) {
  if (handle_ < 0) return;
  if (::getpid() != owner_) {
    // A copy the driver forked, going on in this program's code: none of its lines are the
    // child's, nor is its exit; it ends here, before it can run the driver's calls a second time.
    static const char note[] =
        "quorvel-check: a copy of the child process, forked by the driver without exec, went on "
        "in the checker's code; it was ended\n";
    if (::write(STDERR_FILENO, note, sizeof note - 1) < 0) {
      // Nowhere to say it: it ends all the same.
    }
    ::_exit(kChannelLostStatus);
  }
  // A channel closed or taken over under the child: it goes no further, and its status says why
  // (the driver's own exit would leave another).
  struct stat facts {};
  if (::fstat(static_cast<int>(handle_), &facts) != 0 || facts.st_dev != identity_[0] ||
      facts.st_ino != identity_[1]) {
    ::_exit(kChannelLostStatus);
  }
  const std::string whole = line + "\n";
  size_t written = 0;
  while (written < whole.size()) {
    const ssize_t n =
        ::write(static_cast<int>(handle_), whole.data() + written, whole.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(kChannelLostStatus);  // nobody to tell any more
    written += static_cast<size_t>(n);
  }
}

bool ChannelEnd::Open(const std::string& id) {
  const int fd = OpenChannel(id);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

size_t ChannelEnd::Read(void* data, size_t size) {
  // The next request often follows at once: looked for a little while before sleeping on it.
  const long long spin_until = MonotonicNs() + 30000;
  for (;;) {
    const bool spinning = MonotonicNs() < spin_until;
    const ssize_t n = ::recv(static_cast<int>(handle_), data, size, spinning ? MSG_DONTWAIT : 0);
    if (n < 0 && (errno == EINTR || (spinning && (errno == EAGAIN || errno == EWOULDBLOCK)))) {
      if (spinning) ::sched_yield();
      continue;
    }
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

size_t ChannelEnd::ReadServingIdle(void* data, size_t size, void (*idle)(), int interval_ms) {
  const int fd = static_cast<int>(handle_);
  // A request that follows at once is read as Read reads it, with no idle work in between.
  const long long spin_until = MonotonicNs() + 30000;
  for (;;) {
    const ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return 0;
    if (MonotonicNs() < spin_until) {
      ::sched_yield();
      continue;
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, interval_ms);
    if (polled == 0 && idle) idle();
  }
}

bool ChannelEnd::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  for (size_t sent = 0; sent < size;) {
    const ssize_t n = ::send(static_cast<int>(handle_), bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

namespace {

int crash_channel = -1;
// What a crash in another thread tells down a two-way channel, as the host's protocol words it;
// null: the checker's line.
const void* crash_note = nullptr;
size_t crash_note_size = 0;
pid_t crash_owner = 0;  // a forked copy tells nothing down the channel
pid_t main_thread = 0;
std::atomic<long long> last_return_ns{-1};
std::atomic<long long> last_init_ns{-1};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
struct sigaction previous_actions[std::size(kCrashSignals)];

long long NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Appends `value` in decimal, as a signal handler may: no allocation.
char* Decimal(char* out, long long value) {
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

long long MillisecondsSince(long long then_ns, long long now_ns) {
  return then_ns < 0 ? -1 : (now_ns - then_ns) / 1000000;
}

extern "C" void TellACrashInAThread(int signal_number) {
  if (crash_note && crash_channel >= 0 && ::getpid() == crash_owner && ::gettid() != main_thread) {
    if (::send(crash_channel, crash_note, crash_note_size, MSG_NOSIGNAL) < 0) {
      // Nobody to tell: the process ends all the same.
    }
  } else if (crash_channel >= 0 && ::getpid() == crash_owner && ::gettid() != main_thread) {
    const long long now = NowNs();
    char line[80] = "thread ";
    char* end = line + 7;
    end = Decimal(end, MillisecondsSince(last_return_ns.load(), now));
    *end++ = ' ';
    end = Decimal(end, MillisecondsSince(last_init_ns.load(), now));
    *end++ = '\n';
    if (::write(crash_channel, line, static_cast<size_t>(end - line)) < 0) {
      // Nobody to tell: the process ends all the same.
    }
  }
  // The crash goes on as it would have: the previous action (the default ends the process). A
  // host ends by the signal itself, whatever else would have taken it (a sanitizer's report),
  // so that its parent tells the crash as it was.
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] != signal_number) continue;
    if (crash_note) {
      ::signal(signal_number, SIG_DFL);
    } else {
      ::sigaction(signal_number, &previous_actions[i], nullptr);
    }
  }
  ::raise(signal_number);
}

}  // namespace

void EndOnADriversCrash(const ChannelWriter& channel) {
  // A crash's signal ends the process by default, and the parent reads the signal; one in
  // another thread is told first, as the parent cannot tell it from one in a call.
  crash_channel = static_cast<int>(channel.Handle());
  crash_owner = ::getpid();
  main_thread = ::gettid();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = TellACrashInAThread;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(kCrashSignals[i], &action, &previous_actions[i]);
  }
}

void EndOnADriversCrash(const ChannelEnd& channel, const void* note, size_t size) {
  crash_note = note;
  crash_note_size = size;
  ChannelWriter writer;  // only its handle is taken
  if (channel.Handle() >= 0) writer.Open(std::to_string(channel.Handle()));
  EndOnADriversCrash(writer);
}

void NoteCallReturned(bool init) {
  const long long now = NowNs();
  last_return_ns.store(now);
  if (init) last_init_ns.store(now);
}

}  // namespace quorvel::child
