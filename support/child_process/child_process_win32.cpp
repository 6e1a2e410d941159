#include <windows.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "child/child_process.h"
#include "win_handles.h"
#include "win_text.h"

namespace quorvel::child {

namespace {

// One argument as the C runtime splits a command line back into arguments.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// The exception codes a crashing driver commonly ends the process with; empty for a code that
// is none of them.
std::string ExceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_GUARD_PAGE:
      return "guard page";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "datatype misalignment";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    case EXCEPTION_SINGLE_STEP:
      return "single step";
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:
      return "noncontinuable exception";
    case EXCEPTION_INVALID_DISPOSITION:
      return "invalid disposition";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "array bounds exceeded";
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
      return "floating-point exception";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case 0xC0000374:
      return "heap corruption";
    case 0xC0000409:
      return "stack buffer overrun or fast fail";
    case 0xE06D7363:
      return "C++ exception not caught";
    default:
      return code >= 0xC0000000u ? "exception" : "";
  }
}

}  // namespace

struct ChildProcess::State {
  // The two-way channel's end here: a named pipe in overlapped mode, so that no read or write
  // waits longer than its caller allows.
  win32::UniqueHandle channel;
  win32::UniqueHandle read_event;
  win32::UniqueHandle write_event;
  OVERLAPPED reading{};
  bool read_pending = false;
  char read_buffer[65536];
  std::string unread;
  win32::UniqueHandle process;
  win32::UniqueHandle job;
  win32::UniqueHandle output;
  win32::UniqueHandle printed_pipe;  // the child's standard output and error, with an own channel
  Printed printed;
  std::string pending;
  size_t scanned = 0;  // bytes of `pending` known to hold no line break: a long line is read once
  bool reaped = false;

  // Takes what the child printed so far, without waiting, and passes it on.
  void DrainPrinted() {
    for (;;) {
      DWORD available = 0;
      if (!printed_pipe ||
          !::PeekNamedPipe(printed_pipe.get(), nullptr, 0, nullptr, &available, nullptr) ||
          available == 0) {
        return;
      }
      char buffer[4096];
      DWORD got = 0;
      if (!::ReadFile(printed_pipe.get(), buffer,
                      sizeof buffer < available ? sizeof buffer : available, &got, nullptr) ||
          got == 0) {
        return;
      }
      printed.Keep(buffer, got);
      DWORD written = 0;
      // Nowhere to pass it on is no loss: it is kept all the same.
      ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), buffer, got, &written, nullptr);
    }
  }
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

ChildProcess::~ChildProcess() {
  if (state_->process && !state_->reaped) {
    Kill();
    Wait();
  }
  if (state_->read_pending) {
    ::CancelIo(state_->channel.get());
    DWORD got = 0;
    ::GetOverlappedResult(state_->channel.get(), &state_->reading, &got, TRUE);
  }
}

namespace {

// A duplex pipe: the server end here, overlapped; the client end for the child, inheritable.
bool MakeTwoWayPipe(win32::UniqueHandle& server, win32::UniqueHandle& client, std::string& error) {
  static LONG made = 0;
  const std::wstring name = L"\\\\.\\pipe\\quorvel-" + std::to_wstring(::GetCurrentProcessId()) +
                            L"-" + std::to_wstring(::InterlockedIncrement(&made)) + L"-" +
                            std::to_wstring(::GetTickCount64());
  server = win32::UniqueHandle(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 20,
      1 << 20, 0, nullptr));
  if (!server) {
    error = "could not make a pipe (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE raw = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                             0, nullptr);
  if (raw == INVALID_HANDLE_VALUE) {
    error = "could not open a pipe (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  client = win32::UniqueHandle(raw);
  return true;
}

}  // namespace

const ChildProcess::Printed& ChildProcess::Output() const {
  return state_->printed;
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         std::string& error, Lines lines) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win32::UniqueHandle read_end;
  win32::UniqueHandle write_end;
  if (lines == Lines::TwoWay) {
    if (!MakeTwoWayPipe(read_end, write_end, error)) return false;
    state_->read_event = win32::UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    state_->write_event = win32::UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  } else {
    HANDLE read_raw = nullptr;
    HANDLE write_raw = nullptr;
    if (!::CreatePipe(&read_raw, &write_raw, &inherit, 0)) {
      error = "could not make a pipe (error " + std::to_string(::GetLastError()) + ")";
      return false;
    }
    read_end = win32::UniqueHandle(read_raw);
    write_end = win32::UniqueHandle(write_raw);
    ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  }
  // With an own channel, what the child prints comes through a pipe of its own too.
  win32::UniqueHandle printed_read;
  win32::UniqueHandle printed_write;
  if (lines == Lines::OwnChannel) {
    HANDLE printed_read_raw = nullptr;
    HANDLE printed_write_raw = nullptr;
    // Room for a chatty driver's lines between two reads.
    if (!::CreatePipe(&printed_read_raw, &printed_write_raw, &inherit, 64 * 1024)) {
      error = "could not make a pipe (error " + std::to_string(::GetLastError()) + ")";
      return false;
    }
    printed_read = win32::UniqueHandle(printed_read_raw);
    printed_write = win32::UniqueHandle(printed_write_raw);
    ::SetHandleInformation(printed_read.get(), HANDLE_FLAG_INHERIT, 0);
  }
  std::wstring command = Quoted(win32::FromAnsi(program));
  for (const std::string& argument : arguments) command += L" " + Quoted(win32::FromAnsi(argument));
  if (lines != Lines::StandardOutput) {
    // The handle's value is the same in the child, which inherits it.
    command += L" --channel " + std::to_wstring(static_cast<unsigned long long>(
                                    reinterpret_cast<std::uintptr_t>(write_end.get())));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = lines == Lines::OwnChannel ? printed_write.get() : write_end.get();
  startup.hStdError =
      lines == Lines::OwnChannel ? printed_write.get() : ::GetStdHandle(STD_ERROR_HANDLE);
  if (lines == Lines::TwoWay) {
    // Two ways: the child's standard streams are this process's (none for a program without a
    // console), and it opens no console window of its own.
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  }
  PROCESS_INFORMATION info{};
  // Under wine the first window on a display starts the system's desktop process (explorer.exe)
  // from the process that makes it: asked for here first, it is not counted as the driver's.
  ::GetDesktopWindow();
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  const DWORD flags = CREATE_SUSPENDED | (lines == Lines::TwoWay ? CREATE_NO_WINDOW : 0);
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup, &info);
  const DWORD start_error = started ? 0 : ::GetLastError();
  write_end.reset();
  printed_write.reset();
  if (!started) {
    error = "could not start itself (error " + std::to_string(start_error) + ")";
    return false;
  }
  state_->process = win32::UniqueHandle(info.hProcess);
  const win32::UniqueHandle thread(info.hThread);
  state_->job = win32::UniqueHandle(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(state_->job.get(), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  ::AssignProcessToJobObject(state_->job.get(), state_->process.get());
  ::ResumeThread(thread.get());
  if (lines == Lines::TwoWay) {
    state_->channel = std::move(read_end);
  } else {
    state_->output = std::move(read_end);
  }
  state_->printed_pipe = std::move(printed_read);
  return true;
}

ChildProcess::Io ChildProcess::Send(const void* data, size_t size, size_t& sent, int timeout_ms) {
  const auto* bytes = static_cast<const char*>(data);
  while (sent < size) {
    OVERLAPPED writing{};
    writing.hEvent = state_->write_event.get();
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - sent, 1 << 20));
    if (!::WriteFile(state_->channel.get(), bytes + sent, chunk, &n, &writing)) {
      if (::GetLastError() != ERROR_IO_PENDING) return Io::End;
      if (::WaitForSingleObject(writing.hEvent, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
        // Not taken in time: the write is called off, and what it moved stays counted.
        ::CancelIo(state_->channel.get());
        ::GetOverlappedResult(state_->channel.get(), &writing, &n, TRUE);
        sent += n;
        return Io::Timeout;
      }
      if (!::GetOverlappedResult(state_->channel.get(), &writing, &n, FALSE)) return Io::End;
    }
    sent += n;
  }
  return Io::Done;
}

ChildProcess::Io ChildProcess::Receive(void* data, size_t size, size_t& got, int timeout_ms) {
  got = 0;
  // One read stays pending between calls, into the state's buffer, so that a timeout loses
  // nothing; what a caller had no room for is kept for the next.
  if (state_->unread.empty()) {
    DWORD n = 0;
    if (!state_->read_pending) {
      state_->reading = OVERLAPPED{};
      state_->reading.hEvent = state_->read_event.get();
      ::ResetEvent(state_->read_event.get());
      if (!::ReadFile(state_->channel.get(), state_->read_buffer, sizeof state_->read_buffer, &n,
                      &state_->reading)) {
        if (::GetLastError() != ERROR_IO_PENDING) return Io::End;
        state_->read_pending = true;
      }
    }
    if (state_->read_pending) {
      if (::WaitForSingleObject(state_->read_event.get(), static_cast<DWORD>(timeout_ms)) !=
          WAIT_OBJECT_0) {
        return Io::Timeout;
      }
      state_->read_pending = false;
      if (!::GetOverlappedResult(state_->channel.get(), &state_->reading, &n, FALSE))
        return Io::End;
    }
    if (n == 0) return Io::End;
    state_->unread.assign(state_->read_buffer, n);
  }
  got = std::min(size, state_->unread.size());
  std::memcpy(data, state_->unread.data(), got);
  state_->unread.erase(0, got);
  return Io::Done;
}

bool ChildProcess::Running() {
  return state_->process && !state_->reaped &&
         ::WaitForSingleObject(state_->process.get(), 0) == WAIT_TIMEOUT;
}

ChildProcess::Read ChildProcess::ReadLine(std::string& line, int timeout_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    // What the child prints is taken as it comes: a child that fills that pipe would stop.
    state_->DrainPrinted();
    const size_t end = state_->pending.find('\n', state_->scanned);
    if (end != std::string::npos) {
      line = state_->pending.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      state_->pending.erase(0, end + 1);
      state_->scanned = 0;
      return Read::Line;
    }
    state_->scanned = state_->pending.size();
    DWORD available = 0;
    if (!::PeekNamedPipe(state_->output.get(), nullptr, 0, nullptr, &available, nullptr)) {
      if (state_->pending.empty()) return Read::End;  // the child closed its end
      line.swap(state_->pending);
      state_->pending.clear();
      state_->scanned = 0;
      return Read::Line;
    }
    if (available == 0) {
      // A process that inherited the pipe may hold it open after the child has died.
      if (::WaitForSingleObject(state_->process.get(), 0) == WAIT_OBJECT_0 &&
          ::PeekNamedPipe(state_->output.get(), nullptr, 0, nullptr, &available, nullptr) &&
          available == 0) {
        if (state_->pending.empty()) return Read::End;
        line.swap(state_->pending);
        state_->pending.clear();
        state_->scanned = 0;
        return Read::Line;
      }
      if (::GetTickCount64() >= deadline) return Read::Timeout;
      ::Sleep(1);
      continue;
    }
    char buffer[65536];
    DWORD got = 0;
    if (!::ReadFile(state_->output.get(), buffer,
                    sizeof buffer < available ? sizeof buffer : available, &got, nullptr) ||
        got == 0) {
      continue;
    }
    state_->pending.append(buffer, got);
  }
}

void ChildProcess::Kill() {
  if (state_->job && !state_->reaped) ::TerminateJobObject(state_->job.get(), 1);
}

void ChildProcess::HoldDescendants() {
  // The job the child runs in holds whatever it starts, detached or not.
}

int ChildProcess::EndLeftovers() {
  if (!state_->job || !state_->reaped) return 0;
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  auto running = [&] {
    return ::QueryInformationJobObject(state_->job.get(), JobObjectBasicAccountingInformation,
                                       &accounting, sizeof accounting, nullptr)
               ? static_cast<int>(accounting.ActiveProcesses)
               : 0;
  };
  const int left = running();
  if (left == 0) return 0;
  ::TerminateJobObject(state_->job.get(), 1);
  // Ended, not only told to end: they are gone when this returns.
  for (int waited = 0; waited < 5000 && running() > 0; waited += 10) ::Sleep(10);
  return left;
}

bool ChildProcess::WaitFor(int timeout_ms) {
  if (!state_->process || state_->reaped) return true;
  // In short waits, taking what it prints between them: it cannot stop on a full pipe.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    state_->DrainPrinted();
    const ULONGLONG now = ::GetTickCount64();
    const DWORD slice =
        now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(10, deadline - now));
    if (::WaitForSingleObject(state_->process.get(), slice) != WAIT_TIMEOUT) {
      state_->DrainPrinted();
      return true;
    }
    if (now >= deadline) return false;
  }
}

ChildProcess::Ending ChildProcess::Wait() {
  Ending ending;
  if (!state_->process) return ending;
  while (!state_->reaped && !WaitFor(50)) {
  }
  state_->reaped = true;
  DWORD code = 0;
  ::GetExitCodeProcess(state_->process.get(), &code);
  // A crash ends the child with the exception's code (EndOnADriversCrash): a known code, or any
  // from 0xC0000000 on, is told as that exception rather than as an exit status.
  const std::string exception = ExceptionName(code);
  if (!exception.empty()) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    ending.how = std::string("ended by exception ") + hex + " (" + exception + ")";
  } else {
    ending.normal = code == 0;
    ending.status = static_cast<int>(code);
    ending.how = "exited with status " + std::to_string(code);
  }
  return ending;
}

namespace {
// The pipe a channel's ID names, kept from the processes the driver starts, so that only this
// process uses the channel; -1 when the ID names no pipe this process holds.
long long OpenChannel(const std::string& id) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (error != std::errc() || end != id.data() + id.size() || value == 0) return -1;
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
  if (::GetFileType(handle) != FILE_TYPE_PIPE) return -1;
  ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  return static_cast<long long>(value);
}
}  // namespace

bool ChannelWriter::Open(const std::string& id) {
  handle_ = OpenChannel(id);
  return handle_ >= 0;
}

void ChannelWriter::WriteLine(const std::string& line) {
  if (handle_ < 0) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle_));
  const std::string whole = line + "\n";
  size_t written = 0;
  while (written < whole.size()) {
    DWORD n = 0;
    if (!::WriteFile(handle, whole.data() + written, static_cast<DWORD>(whole.size() - written), &n,
                     nullptr) ||
        n == 0) {
      // Closed under the child, or nobody to tell any more: it goes no further, and its status
      // says why (the driver's own exit would leave another).
      ::TerminateProcess(::GetCurrentProcess(), kChannelLostStatus);
    }
    written += n;
  }
}

bool ChannelEnd::Open(const std::string& id) {
  handle_ = OpenChannel(id);
  return handle_ >= 0;
}

size_t ChannelEnd::Read(void* data, size_t size) {
  DWORD got = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle_));
  if (!::ReadFile(handle, data, static_cast<DWORD>(std::min<size_t>(size, 1 << 20)), &got,
                  nullptr)) {
    return 0;
  }
  return got;
}

size_t ChannelEnd::ReadServingIdle(void* data, size_t size, void (*idle)(), int interval_ms) {
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle_));
  // A pipe cannot be waited on beside the message queue, so it is looked at: often while
  // requests follow one another (a call sent right after an answer), then, once idle, between
  // waits on the thread's messages.
  using Clock = std::chrono::steady_clock;
  const auto spin_until = Clock::now() + std::chrono::milliseconds(2);
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return 0;
    if (available > 0) return Read(data, std::min<size_t>(size, available));
    if (Clock::now() < spin_until) {
      ::SwitchToThread();
      continue;
    }
    const auto idle_until = Clock::now() + std::chrono::milliseconds(interval_ms);
    while (Clock::now() < idle_until) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
      for (MSG message; ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
      if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return 0;
      if (available > 0) return Read(data, std::min<size_t>(size, available));
    }
    if (idle) idle();
  }
}

bool ChannelEnd::Write(const void* data, size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle_));
  const auto* bytes = static_cast<const char*>(data);
  for (size_t sent = 0; sent < size;) {
    DWORD n = 0;
    if (!::WriteFile(handle, bytes + sent,
                     static_cast<DWORD>(std::min<size_t>(size - sent, 1 << 20)), &n, nullptr) ||
        n == 0) {
      return false;
    }
    sent += n;
  }
  return true;
}

namespace {

HANDLE crash_channel = nullptr;
// What a crash in another thread tells down a two-way channel, as the host's protocol words it;
// null: the checker's line.
const void* crash_note = nullptr;
size_t crash_note_size = 0;
DWORD main_thread = 0;
std::atomic<long long> last_return_ms{-1};
std::atomic<long long> last_init_ms{-1};

long long MillisecondsSince(long long then_ms, long long now_ms) {
  return then_ms < 0 ? -1 : now_ms - then_ms;
}

LONG WINAPI EndWithTheException(EXCEPTION_POINTERS* exception) {
  if (crash_note && crash_channel && ::GetCurrentThreadId() != main_thread) {
    DWORD written = 0;
    ::WriteFile(crash_channel, crash_note, static_cast<DWORD>(crash_note_size), &written, nullptr);
  } else if (crash_channel && ::GetCurrentThreadId() != main_thread) {
    // Another thread's crash, told before the process ends: the parent cannot tell it apart.
    const auto now = static_cast<long long>(::GetTickCount64());
    char line[80];
    const int length = std::snprintf(line, sizeof line, "thread %lld %lld\n",
                                     MillisecondsSince(last_return_ms.load(), now),
                                     MillisecondsSince(last_init_ms.load(), now));
    DWORD written = 0;
    if (length > 0) ::WriteFile(crash_channel, line, static_cast<DWORD>(length), &written, nullptr);
  }
  std::fflush(stdout);
  ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndOnADriversCrash(const ChannelWriter& channel) {
  crash_channel = channel.Handle() < 0
                      ? nullptr
                      : reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(channel.Handle()));
  main_thread = ::GetCurrentThreadId();
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(EndWithTheException);
}

void EndOnADriversCrash(const ChannelEnd& channel, const void* note, size_t size) {
  crash_note = note;
  crash_note_size = size;
  ChannelWriter writer;  // only its handle is taken
  if (channel.Handle() >= 0) writer.Open(std::to_string(channel.Handle()));
  EndOnADriversCrash(writer);
}

void NoteCallReturned(bool init) {
  const auto now = static_cast<long long>(::GetTickCount64());
  last_return_ms.store(now);
  if (init) last_init_ms.store(now);
}

}  // namespace quorvel::child
