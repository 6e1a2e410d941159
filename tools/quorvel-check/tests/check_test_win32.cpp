// The checker on Windows: what its loader and the contract's stdcall convention make of the
// fixtures.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "check_test_support.h"
#include "win_text.h"

namespace quorvel::check {

std::vector<FixtureCase> SystemFixtures() {
  return {
      // The system's loader catches the exception and refuses the library (error 998).
      {"odd_crash_load", "loading",
       "the library's start-up code (DllMain, constructors) crashed as it was loaded",
       "the driver's start-up code (DllMain, constructors) fails"},
      // The loader says only "module not found": the import table says which.
      {"odd_missing_dependency", "loading",
       "it imports from odd_dependency.dll, which the system's loader cannot find",
       "put odd_dependency.dll beside the program that loads the driver"},
      // Through a DLL of ours that the loader finds: the chain of imports is named.
      {"odd_missing_indirect", "loading",
       "it imports from odd_link.dll, which imports from odd_dependency.dll, which the system's "
       "loader cannot find",
       "put odd_dependency.dll beside the program that loads the driver"},
      {"rec_cdecl", "contract run", "DISPLAYDLL_Init is not stdcall: it left 16 bytes on the stack",
       "the contract is stdcall: declare the entry points with __stdcall"},
      {"faulty_decorated", "entry points", "exported decorated as DISPLAYDLL_Init@16",
       "link with -Wl,--kill-at"},
      {"odd_wide_position", "contract run",
       "DISPLAYDLL_SetPosition removed 4 bytes more than its arguments from the stack",
       "declare each entry point with the contract's parameters and their widths"},
      // An exception below 0xC0000000 is still an exception, not an exit status.
      {"faulty_breakpoint_init", "contract run",
       "crashed in Init(16, 2, \"\") (call 3): the process ended by exception 0x80000003 "
       "(breakpoint)",
       "debug that entry point"},
  };
}

std::vector<FileCase> SystemFiles() {
  return {
      // Another system's driver is checked by that system's checker, not rebuilt for this one.
      {"Elf64", Elf64Library, "a Linux library",
       "check a Linux driver with the Linux quorvel-check"},
      // What the file is, and what it should be.
      {"Pe64", Pe64Library,
       "built as a PE 64-bit x86-64 DLL; this program can load only a PE 32-bit x86 DLL",
       "build it as a 32-bit x86 DLL"},
  };
}

std::string NativeName(const std::filesystem::path& path) {
  return win32::ToAnsi(path.wstring());
}

Outcome RunCheckerAlone(const std::vector<std::string>& arguments) {
  // The report goes to a file: a process the checker's child leaves running may hold a pipe.
  testing::TempDir dir;
  const std::filesystem::path report = dir.Path() / "report.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE output =
      ::CreateFileW(report.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return {-1, {}};
  std::wstring command = L"\"" + win32::FromAnsi(Checker()) + L"\"";
  for (const std::string& argument : arguments)
    command += L" \"" + win32::FromAnsi(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info);
  ::CloseHandle(output);
  if (!started) return {-1, {}};
  ::CloseHandle(info.hThread);
  Outcome outcome{-1, {}};
  DWORD code = 0;
  if (::WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0 &&
      ::GetExitCodeProcess(info.hProcess, &code)) {
    outcome.status = static_cast<int>(code);
  }
  ::CloseHandle(info.hProcess);
  std::ifstream file(report, std::ios::binary);
  for (char c : std::string(std::istreambuf_iterator<char>(file), {})) {
    if (c != '\r') outcome.output += c;
  }
  return outcome;
}

bool StillRuns(long long pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return runs;
}

void EndProcess(long long pid) {
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return;
  ::TerminateProcess(process, 1);
  ::CloseHandle(process);
}

NamedPipe::NamedPipe(const testing::TempDir&)
    : path_("\\\\.\\pipe\\quorvel-check-test-" + std::to_string(::GetCurrentProcessId())) {
  HANDLE pipe =
      ::CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  made_ = pipe != INVALID_HANDLE_VALUE;
  if (made_) handle_ = pipe;
}

NamedPipe::~NamedPipe() {
  if (handle_) ::CloseHandle(handle_);
}

}  // namespace quorvel::check
