#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>

#include "child_process.h"

namespace quorvel::check {

namespace {

// The descriptor an own channel has in the child: the first after the standard three.
constexpr int kChannelFd = 3;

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
  std::string pending;
  size_t scanned = 0;  // bytes of `pending` known to hold no line break: a long line is read once
  bool reaped = false;
  int status = 0;  // as waitpid gave it, once reaped
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() {
  if (state_->pid > 0 && !state_->reaped) {
    Kill();
    Wait();
  }
  if (state_->output >= 0) ::close(state_->output);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         std::string& error, Lines lines) {
  OpenMissingStandardStreams();
  EndChildOnSignals();
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
  if (lines == Lines::OwnChannel) {
    words.push_back("--channel");
    words.push_back(std::to_string(kChannelFd));
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return false;
  }
  if (pid == 0) {
    // A process group of its own, so that ending it ends whatever the driver started too.
    ::setpgid(0, 0);
    ::close(pipe_ends[0]);
    const int target = lines == Lines::OwnChannel ? kChannelFd : STDOUT_FILENO;
    if (lines == Lines::OwnChannel) ::dup2(STDERR_FILENO, STDOUT_FILENO);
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
  return true;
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
    pollfd watch{state_->output, POLLIN, 0};
    const int ready = ::poll(&watch, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && !dead) continue;
    char buffer[65536];
    const ssize_t got = ready > 0 ? ::read(state_->output, buffer, sizeof buffer) : -1;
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
    int status = 0;
    const pid_t done = ::waitpid(state_->pid, &status, WNOHANG);
    if (done == state_->pid) {
      state_->reaped = true;
      if (running_child == state_->pid) running_child = 0;
      state_->status = status;
      ::kill(-state_->pid, SIGKILL);  // anything the driver left behind in the group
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
  if (!state_->reaped) {
    int status = 0;
    while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    state_->reaped = true;
    if (running_child == state_->pid) running_child = 0;
    state_->status = status;
    ::kill(-state_->pid, SIGKILL);  // anything the driver left behind in the group
  }
  return Described(state_->status);
}

bool ChannelWriter::Open(const std::string& id) {
  int fd = -1;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), fd);
  if (error != std::errc() || end != id.data() + id.size() || fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0) return false;
  // Processes the driver starts do not get it: only this process can write a line.
  ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  handle_ = fd;
  return true;
}

void ChannelWriter::WriteLine(const std::string& line) {
  if (handle_ < 0) return;
  const std::string whole = line + "\n";
  size_t written = 0;
  while (written < whole.size()) {
    const ssize_t n =
        ::write(static_cast<int>(handle_), whole.data() + written, whole.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the parent is gone: nobody to tell
    written += static_cast<size_t>(n);
  }
}

namespace {

int crash_channel = -1;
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
  if (crash_channel >= 0 && ::gettid() != main_thread) {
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
  // The crash goes on as it would have: the previous action (the default ends the process).
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number)
      ::sigaction(signal_number, &previous_actions[i], nullptr);
  }
  ::raise(signal_number);
}

}  // namespace

void EndOnADriversCrash(const ChannelWriter& channel) {
  // A crash's signal ends the process by default, and the parent reads the signal; one in
  // another thread is told first, as the parent cannot tell it from one in a call.
  crash_channel = static_cast<int>(channel.Handle());
  main_thread = ::gettid();
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = TellACrashInAThread;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(kCrashSignals[i], &action, &previous_actions[i]);
  }
}

void NoteCallReturned(bool init) {
  const long long now = NowNs();
  last_return_ns.store(now);
  if (init) last_init_ns.store(now);
}

}  // namespace quorvel::check
