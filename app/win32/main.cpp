// QuorvelDemo for Windows: a test bench for character-display drivers.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "main_form.h"
#include "owner_window.h"
#include "quorvel/app/start_up.h"
#include "quorvel/platform.h"
#include "win_text.h"

namespace {

using namespace quorvel;

// The arguments after the program's name, in the ANSI code page the component's paths use.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words && i < count; ++i) arguments.push_back(win32::ToAnsi(words[i]));
  ::LocalFree(words);
  return arguments;
}

// A handle to write to the standard stream `which`: the one the program was given (redirected,
// or under wine the terminal's), else the console of the command that started it. Null when
// there is neither, as for a program started from the desktop.
HANDLE StandardStream(DWORD which) {
  HANDLE stream = ::GetStdHandle(which);
  if (stream && stream != INVALID_HANDLE_VALUE) return stream;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) {
    return nullptr;  // ERROR_ACCESS_DENIED: attached already
  }
  stream = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  return stream == INVALID_HANDLE_VALUE ? nullptr : stream;
}

// Says `text` where a command-line user reads it; an error where there is no such place in a
// box, a warning nowhere.
void Tell(const std::string& text, app::TTellKind kind) {
  const bool to_error = kind != app::TTellKind::Output;
  if (HANDLE stream = StandardStream(to_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) {
    DWORD written = 0;
    DWORD mode = 0;
    if (::GetConsoleMode(stream, &mode)) {
      // A console reads bytes in its own code page, not the ANSI one: it is given characters.
      const std::wstring wide = win32::FromAnsi(text);
      ::WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
      ::WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    return;
  }
  if (kind == app::TTellKind::Warning) return;
  ::MessageBoxW(nullptr, win32::FromAnsi(text).c_str(), win32::FromUtf8(app::kProgramName).c_str(),
                MB_OK | static_cast<UINT>(to_error ? MB_ICONERROR : MB_ICONINFORMATION));
}

// "-" journals to standard error: bound to the console of the starting command where the
// program was given none.
bool ConnectStandardError() {
  HANDLE stream = StandardStream(STD_ERROR_HANDLE);
  if (!stream) return false;
  if (stream == ::GetStdHandle(STD_ERROR_HANDLE)) return true;
  ::CloseHandle(stream);  // the console's; the C library opens its own
  return std::freopen("CONOUT$", "w", stderr) != nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const app::TStartUp start =
      app::StartUp(Arguments(), {.Tell = Tell,
                                 .ConnectStandardError = ConnectStandardError,
                                 .DefaultDriverFolder = platform::ProgramFolder(),
                                 .ToolkitOptions = {}});
  if (start.ExitStatus >= 0) return start.ExitStatus;

  // Laid out for the screen's real resolution rather than stretched by the system.
  ::SetProcessDPIAware();
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);

  quorvel::win32::TMainForm MainForm(instance, {});
  if (!MainForm.Handle()) return 1;
  MainForm.SetDriverFolder(start.DriverFolder);
  MainForm.SetCallJournal(start.Journal.get());
  MainForm.SetReplayJournal(start.Replay ? &*start.Replay : nullptr);
  MainForm.SetHostProgram(start.HostProgram);
  MainForm.SetCallTimeout(start.CallTimeout);
  ::ShowWindow(MainForm.Handle(), show);
  ::UpdateWindow(MainForm.Handle());
  // A driver bound in a process of its own opens beside this window: the processes the program
  // starts inherit its HWND.
  ::SetEnvironmentVariableA(
      owner_window::kVariable,
      owner_window::Format(reinterpret_cast<std::uintptr_t>(MainForm.Handle())).c_str());

  // Closing the main window ends the program, whatever windows a driver keeps open.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (MainForm.PreTranslateMessage(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
