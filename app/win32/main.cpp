// QuorvelDemo for Windows: a test bench for character-display drivers.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "main_form.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/command_line.h"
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

// Says `text` where a command-line user reads it, or in a box when there is no such place.
void Tell(const std::string& text, bool error) {
  if (HANDLE stream = StandardStream(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) {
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
  ::MessageBoxW(nullptr, win32::FromAnsi(text).c_str(), win32::FromUtf8(app::kProgramName).c_str(),
                MB_OK | static_cast<UINT>(error ? MB_ICONERROR : MB_ICONINFORMATION));
}

int Fail(const std::string& message) {
  Tell(std::string(app::kProgramName) + ": " + message + "\n", true);
  return 1;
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
  const app::TCommandLine line = app::ParseCommandLine(Arguments());
  if (!line.Error.empty()) return Fail(line.Error + " See --help.");
  if (line.Help) {
    Tell(app::HelpText(), false);
    return 0;
  }
  if (line.Version) {
    Tell(app::VersionText() + "\n", false);
    return 0;
  }
  std::string driver_folder;
  if (!line.DriverDir.empty()) {
    std::string error;
    driver_folder = app::DriverFolder(line.DriverDir, error);
    if (driver_folder.empty()) return Fail(error);
  }
  std::unique_ptr<app::TCallJournal> journal;
  if (!line.LogFile.empty()) {
    if (line.LogFile == "-" && !ConnectStandardError()) {
      return Fail("There is no standard error to write the call journal to.");
    }
    std::string error;
    journal = app::TCallJournal::Open(line.LogFile, error);
    if (!journal) {
      return Fail("Could not write the call journal \"" + line.LogFile + "\": " + error);
    }
  }

  // Laid out for the screen's real resolution rather than stretched by the system.
  ::SetProcessDPIAware();
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);

  quorvel::win32::TMainForm MainForm(instance, {});
  if (!MainForm.Handle()) return 1;
  if (!driver_folder.empty()) MainForm.SetDriverFolder(driver_folder);
  MainForm.SetCallJournal(journal.get());
  ::ShowWindow(MainForm.Handle(), show);
  ::UpdateWindow(MainForm.Handle());

  // Closing the main window ends the program, whatever windows a driver keeps open.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (MainForm.PreTranslateMessage(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
