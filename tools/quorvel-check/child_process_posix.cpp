#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "child_process.h"

namespace quorvel::check {

struct ChildProcess::State {
  pid_t pid = -1;
  int output = -1;
  std::string pending;
  bool reaped = false;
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
                         std::string& error) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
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
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(pipe_ends[1]);
  state_->pid = pid;
  state_->output = pipe_ends[0];
  return true;
}

ChildProcess::Read ChildProcess::ReadLine(std::string& line, int timeout_ms) {
  for (;;) {
    const size_t end = state_->pending.find('\n');
    if (end != std::string::npos) {
      line = state_->pending.substr(0, end);
      state_->pending.erase(0, end + 1);
      return Read::Line;
    }
    pollfd watch{state_->output, POLLIN, 0};
    const int ready = ::poll(&watch, 1, timeout_ms);
    if (ready == 0) return Read::Timeout;
    if (ready < 0 && errno == EINTR) continue;
    char buffer[4096];
    const ssize_t got = ready > 0 ? ::read(state_->output, buffer, sizeof buffer) : -1;
    if (got <= 0) {
      if (state_->pending.empty()) return Read::End;
      line.swap(state_->pending);
      state_->pending.clear();
      return Read::Line;
    }
    state_->pending.append(buffer, static_cast<size_t>(got));
  }
}

void ChildProcess::Kill() {
  if (state_->pid > 0 && !state_->reaped) ::kill(-state_->pid, SIGKILL);
}

ChildProcess::Ending ChildProcess::Wait() {
  Ending ending;
  if (state_->pid <= 0 || state_->reaped) return ending;
  int status = 0;
  while (::waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
  }
  state_->reaped = true;
  ::kill(-state_->pid, SIGKILL);  // anything the driver left behind in the group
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

}  // namespace quorvel::check
