// The built QuorvelDemo.exe as a person starts it, looked at from outside as an automation tool
// would: it shows its window, lists the drivers beside it, and ends when its window is closed.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "quorvel/app/command_line.h"
#include "test_support.h"
#include "typical_run.h"
#include "win_text.h"

namespace {

using quorvel::testing::DriverPath;
using quorvel::win32::FromAnsi;
using quorvel::win32::ToAnsi;

// Where the program keeps each control's name: a global atom in this window property.
constexpr wchar_t kNameProperty[] = L"Quorvel.Name";
// Every wait below is bounded by this: the window poll, each process's end, and, halved, each
// click made with SendMessageTimeoutW.
constexpr DWORD kPatience = 20000;  // ms; a first wine start in a fresh display can be slow

// Returns the folder of the running test executable with its trailing backslash kept, so callers
// append a file name directly. If no backslash is found, npos + 1 wraps to 0 and the result is
// empty.
std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Shared state passed to EnumWindows or EnumChildWindows as the LPARAM. A callback that matches
// fills found and returns FALSE to stop the enumeration, so found stays nullptr when nothing
// matched.
struct Search {
  DWORD process;
  std::wstring name;  // of a control, when searching children
  HWND found = nullptr;
};

// Takes the first top-level window that belongs to the process, has class TMainForm and is
// visible. A longer class name is cut to 31 characters in cls and so cannot match.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t cls[32] = {};
  ::GetClassNameW(window, cls, 32);
  if (owner != search->process || std::wstring(cls) != L"TMainForm" || !::IsWindowVisible(window)) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// Matches a child by the name stored as an atom in its window property. A child without the
// property, or whose atom name cannot be read into 64 characters, is skipped, and the process
// field is not looked at here.
BOOL CALLBACK FindNamedControl(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  // The property holds the atom value itself, not a pointer, so the handle is cast back to a
  // 16-bit ATOM.
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropW(child, kNameProperty)));
  wchar_t name[64] = {};
  if (!atom || !::GlobalGetAtomNameW(atom, name, 64) || search->name != name) return TRUE;
  search->found = child;
  return FALSE;
}

// A title longer than 255 characters comes back cut, and a failed read gives an empty string.
std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  const int length = ::GetWindowTextW(window, text, 256);
  return std::wstring(text, static_cast<size_t>(length));
}

// The version information Explorer shows for the program.
std::wstring VersionText(const std::wstring& file, const wchar_t* name) {
  // The first call gives the size of the version block, or 0 when the file has none or cannot be
  // read; the string is then looked up in the block's StringFileInfo table.
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  std::vector<char> data(size);
  if (!size || !::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return {};
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
    return {};
  }
  // The length reported for a string counts its terminating null, which is dropped here; a length
  // of 0 gives an empty string.
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

// What a run of the program wrote and how it ended.
struct Captured {
  // 99 stays when the program could not be started. It is also the code given to a run that
  // overstays, so neither reads as the 0 or 2 the cases expect.
  DWORD exit_code = 99;
  std::string out;
  std::string err;
};

// Reads until ReadFile fails or returns 0 bytes. That happens once every write handle of the pipe
// is closed, which is why the parent closes its own write ends before reading.
std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  return text;
}

// Runs the program with `arguments`, its standard output and error each into a pipe.
Captured RunCaptured(const std::wstring& arguments) {
  Captured result;
  // The pipes are made inheritable so the child can receive the write ends. The two read ends are
  // then marked non-inheritable, so only the write ends pass to the child.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!::CreatePipe(&out_read, &out_write, &inherit, 0) ||
      !::CreatePipe(&err_read, &err_write, &inherit, 0)) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Only output and error are redirected; the standard input handle stays null.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  // The program path is quoted so a folder with spaces stays one argument; the arguments follow as
  // given.
  std::wstring command = L"\"" + ProgramFolder() + L"QuorvelDemo.exe\" " + arguments;
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  // The parent's write ends are already closed here, whether or not the start succeeded. Left
  // open, they would keep ReadAll from ever seeing the pipe's end.
  if (started) {
    result.out = ReadAll(out_read);  // ends when the program's end closes the pipe
    // Standard error is read only after standard output has ended.
    result.err = ReadAll(err_read);
    // A program still running after kPatience ms is ended with code 99, which GetExitCodeProcess
    // then reports.
    if (::WaitForSingleObject(process.hProcess, kPatience) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 99);
    }
    ::GetExitCodeProcess(process.hProcess, &result.exit_code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  } else {
    // The exit code stays 99 and both outputs stay empty.
    ADD_FAILURE() << "could not start the program: " << ::GetLastError();
  }
  ::CloseHandle(out_read);
  ::CloseHandle(err_read);
  return result;
}

// name becomes the test's suffix, out_starts is compared with the start of standard output, and
// err with all of standard error.
struct CommandLineCase {
  const char* name;
  const wchar_t* arguments;
  DWORD exit_code;
  const char* out_starts;  // what standard output starts with
  const char* err;         // all of standard error
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Answered without a window, on the streams the starting command gave.
TEST_P(CommandLine, AnswersOnTheStandardStreams) {
  const CommandLineCase& c = GetParam();
  const Captured run = RunCaptured(c.arguments);
  EXPECT_EQ(run.exit_code, c.exit_code);
  // Only the first size(out_starts) bytes are compared, so an empty out_starts checks nothing
  // about standard output.
  EXPECT_EQ(run.out.substr(0, std::string(c.out_starts).size()), c.out_starts) << run.out;
  EXPECT_EQ(run.err, c.err);
}

// Answered requests end with 0, and every rejected command line ends with 2 and writes nothing to
// standard output. The lambda turns each case's name into the test's name, e.g.
// Cases/CommandLine.Version.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{"Version", L"--version", 0, "QuorvelDemo " QUORVEL_VERSION_TEXT "\n", ""},
        CommandLineCase{"Help", L"--help", 0,
                        "Usage: QuorvelDemo [options]\nA test bench for character-display "
                        "drivers.\n\nOptions:\n  --log FILE",
                        ""},
        CommandLineCase{"UnknownOption", L"--logfile x", 2, "",
                        "QuorvelDemo: Unknown option \"--logfile\". See --help.\n"},
        CommandLineCase{"MissingFolder", L"--driver-dir C:\\no\\such\\folder", 2, "",
                        "QuorvelDemo: No such folder: \"C:\\no\\such\\folder\".\n"},
        CommandLineCase{"MissingValue", L"--driver-dir", 2, "",
                        "QuorvelDemo: Missing value for \"--driver-dir\". See --help.\n"},
        CommandLineCase{"CallTimeoutOfNothing", L"--in-process --call-timeout 0", 2, "",
                        "QuorvelDemo: Bad value \"0\" for \"--call-timeout\": a time in whole "
                        "milliseconds, from 1 to 2147483647. See --help.\n"},
        CommandLineCase{"UnwritableJournal", L"--log C:\\no\\such\\folder\\calls.log", 2, "",
                        "QuorvelDemo: Could not write the call journal "
                        "\"C:\\no\\such\\folder\\calls.log\": No such file or directory\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// The same help as the Linux program's and the README's, line for line.
TEST(Program, HelpIsTheSharedText) {
  const Captured run = RunCaptured(L"--help");
  EXPECT_EQ(run.exit_code, 0u);
  // The whole output is compared, not a prefix, against the text the shared command-line code
  // builds.
  EXPECT_EQ(run.out, quorvel::app::HelpText());
}

// Reads the built program's version resource and its embedded manifest without running it.
TEST(Program, CarriesItsVersionInformation) {
  const std::wstring program = ProgramFolder() + L"QuorvelDemo.exe";
  EXPECT_EQ(VersionText(program, L"ProductName"), L"Quorvel");
  EXPECT_EQ(VersionText(program, L"OriginalFilename"), L"QuorvelDemo.exe");
  EXPECT_EQ(VersionText(program, L"FileVersion"), QUORVEL_VERSION);

  // Its manifest: DPI-aware, and run as the user who starts it (no file virtualisation).
  HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // LOAD_LIBRARY_AS_DATAFILE maps the image for its resources only, so none of its code runs.
  ASSERT_NE(image, nullptr);
  HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // manifest
  ASSERT_NE(found, nullptr);
  // The manifest is taken as raw bytes of the resource's size and searched for two exact
  // substrings. The second substring needs level="asInvoker" written directly after the element
  // name.
  const auto* bytes = static_cast<const char*>(::LockResource(::LoadResource(image, found)));
  const std::string manifest(bytes, ::SizeofResource(image, found));
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos);
  ::FreeLibrary(image);
}

// Polls every 100 ms, with the first look after the first sleep, until the window appears or about
// kPatience ms pass. Returns nullptr on timeout.
HWND WaitForMainWindow(DWORD process) {
  Search main{process, L""};
  for (DWORD waited = 0; !main.found && waited < kPatience; waited += 100) {
    ::Sleep(100);
    ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&main));
  }
  return main.found;
}

// Returns nullptr when no child of main carries the name; the callers below pass the result on to
// SendMessageW unchecked.
HWND Control(HWND main, DWORD process, const wchar_t* name) {
  Search control{process, name};
  ::EnumChildWindows(main, FindNamedControl, reinterpret_cast<LPARAM>(&control));
  return control.found;
}

// The command a driver author runs: their own folder of drivers, every call journaled, and a
// typical run made through the window's controls.
TEST(Program, JournalsATypicalRunWithDriversFromAnotherFolder) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The per-process name keeps parallel runs apart. CreateDirectoryW fails if the folder already
  // exists, which stops the test.
  const std::wstring folder =
      std::wstring(temp) + L"quorvel-journal-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
  const std::wstring driver = folder + L"recorder.dll";
  const std::wstring journal = folder + L"calls.log";
  // The journal expected below holds the bind lines for this copy's path, not for the original
  // driver's.
  ASSERT_TRUE(::CopyFileW(FromAnsi(DriverPath("rec_full")).c_str(), driver.c_str(), FALSE));

  // The folder is passed without its trailing backslash, since a backslash before the closing
  // quote would escape the quote when the command line is parsed.
  std::wstring command = L"\"" + ProgramFolder() + L"QuorvelDemo.exe\" --driver-dir \"" +
                         folder.substr(0, folder.size() - 1) + L"\" --log \"" + journal + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handles are inherited and nothing is captured; the test works only through the window and
  // the journal file.
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
      << ::GetLastError();
  const DWORD id = process.dwProcessId;
  // Each SendMessageW returns only once the window has handled it, so the steps happen in this
  // order. WM_CLOSE is posted last.
  if (HWND main = WaitForMainWindow(id)) {
    HWND dll = Control(main, id, L"dll");
    ASSERT_NE(dll, nullptr);
    // Exactly one driver must be listed, the copied recorder. CB_SETCURSEL sends no CBN_SELCHANGE
    // to the parent, so the notification is sent to main by hand, as a user's pick would send it.
    EXPECT_EQ(::SendMessageW(dll, CB_GETCOUNT, 0, 0), 1);
    ::SendMessageW(dll, CB_SETCURSEL, 0, 0);
    ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(dll), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dll));
    ::SendMessageW(Control(main, id, L"Button1"), BM_CLICK, 0, 0);
    ::SendMessageW(Control(main, id, L"Txt"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Hi"));
    ::SendMessageW(Control(main, id, L"Button2"), BM_CLICK, 0, 0);
    ::SendMessageW(Control(main, id, L"Button4"), BM_CLICK, 0, 0);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
  } else {
    // Ending the process lets the wait below return, so the test still cleans up.
    ADD_FAILURE() << "no window appeared";
    ::TerminateProcess(process.hProcess, 99);
  }
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, kPatience), WAIT_OBJECT_0);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  // The expected journal is the bind and init lines for the copy, then the three calls in order;
  // the written text appears padded with spaces to a fixed width.
  std::vector<std::string> expected = quorvel::testing::BindAndInitJournal(ToAnsi(driver));
  for (const char* line : {"SetPosition(1, 1)", "Write(\"Hi              \")", "Done()"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(quorvel::testing::JournalCalls(ToAnsi(journal)), expected);

  ::DeleteFileW(journal.c_str());
  ::DeleteFileW(driver.c_str());
  ::RemoveDirectoryW(folder.c_str());
}

// A click answered by a modal box (the window's "Error while initialization!") never returns
// to a plain SendMessage: a bounded wait tells it.
bool Click(HWND button) {
  // A null button gives false without sending anything. Otherwise a zero return means no answer
  // came within kPatience / 2 ms (10 s), or the send failed.
  DWORD_PTR ignored = 0;
  return button &&
         ::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, kPatience / 2, &ignored) != 0;
}

// The Windows serial board driver beside the program, driven through the window: chosen in the
// list, Init on the COM port that QUORVEL_SERIAL_LCD_COM names, Write, Done. The test command
// runs it with that port mapped onto an emulated board
// (tools/serial-lcd-emulator/tests/emulator_run.sh), which then compares the board's screen and
// settings; here, the journal of the calls the window made.
TEST(Program, DrivesASerialBoardThroughTheWindow) {
  const char* port = std::getenv("QUORVEL_SERIAL_LCD_COM");
  // The test is skipped unless the environment names a non-empty port.
  if (!port || !*port) GTEST_SKIP() << "no board: QUORVEL_SERIAL_LCD_COM names no COM port";
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring journal =
      std::wstring(temp) + L"quorvel-serial-" + std::to_wstring(::GetCurrentProcessId()) + L".log";
  // No --driver-dir is given, so the list shows the drivers beside the program.
  std::wstring command = L"\"" + ProgramFolder() + L"QuorvelDemo.exe\" --log \"" + journal + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
      << ::GetLastError();
  const DWORD id = process.dwProcessId;
  // The same string is passed in eparams and reappears in the expected Init line, e.g. port=COM3
  // gives Init(20, 4, "port=COM3;baud=19200") = 1.
  const std::string parameters = std::string("port=") + port + ";baud=19200";
  bool opened = false;
  HWND main = WaitForMainWindow(id);
  // Each step is guarded on the one before, so a missing window or list leaves item at CB_ERR and
  // leads to a single failure message.
  HWND dll = main ? Control(main, id, L"dll") : nullptr;
  // Index -1 searches the whole list from its start.
  const LRESULT item = dll ? ::SendMessageW(dll, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(L"serial_lcd.dll"))
                           : CB_ERR;
  if (item != CB_ERR) {
    ::SendMessageW(dll, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(dll), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dll));
    // Each field is looked up again by name before its text is set.
    const auto set = [&](const wchar_t* name, const std::wstring& text) {
      ::SendMessageW(Control(main, id, name), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(text.c_str()));
    };
    set(L"eSizex", L"20");
    set(L"esizey", L"4");
    set(L"eparams", FromAnsi(parameters));
    // opened is true only if the Init click was answered within the limit.
    opened = Click(Control(main, id, L"Button1"));
    if (opened) {
      set(L"Txt", L"Serial board\r\nfrom the window");
      Click(Control(main, id, L"Button2"));
      Click(Control(main, id, L"Button4"));  // Done, which also closes the window
    } else {
      ADD_FAILURE() << "Init did not return: the window shows an error";
    }
  } else {
    ADD_FAILURE() << (main ? "serial_lcd.dll is not listed beside the program"
                           : "no window appeared");
  }
  // If Init did not return, the process is ended at once without waiting; otherwise it gets
  // kPatience ms to end after Done. Either forced end gives code 99, which fails the check below.
  if (!opened || ::WaitForSingleObject(process.hProcess, kPatience) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
  }
  // 1 stays if GetExitCodeProcess fails.
  DWORD exit_code = 1;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  EXPECT_EQ(exit_code, 0u);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  const std::vector<std::string> calls = quorvel::testing::JournalCalls(ToAnsi(journal));
  const auto has = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  // Only the presence of Init and the two writes is checked, not their order; Done must be the
  // last call.
  EXPECT_TRUE(has("Init(20, 4, \"" + parameters + "\") = 1"));
  EXPECT_TRUE(has("Write(\"Serial board        \")"));
  EXPECT_TRUE(has("Write(\"from the window     \")"));
  // An empty journal is compared as an empty string, which fails instead of reading past the end.
  EXPECT_EQ(calls.empty() ? std::string() : calls.back(), "Done()");
  ::DeleteFileW(journal.c_str());
}

// A folder of its own holding a copy of the program and what a person put beside it.
class ProgramInFolder : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    base_ = std::wstring(temp) + L"quorvel-program-" + std::to_wstring(::GetCurrentProcessId());
    folder_ = base_ + L"\\" + GetParam() + L"\\";
    ::CreateDirectoryW(base_.c_str(), nullptr);
    // The base folder's creation is not checked; this folder's creation is.
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr)) << ::GetLastError();
    Copy(ProgramFolder() + L"QuorvelDemo.exe", L"QuorvelDemo.exe");
    Copy(FromAnsi(DriverPath("rec_full")), L"recorder.dll");
    Copy(FromAnsi(DriverPath("rec_own_codes")), L"\u00e9t\u00e9.dll");
    Copy(FromAnsi(DriverPath("rec_full")), L"notes.txt");
    ASSERT_TRUE(::CreateDirectoryW((folder_ + L"folder.dll").c_str(), nullptr));
  }

  // Removes the files, then the folder.dll directory, then both folders. RemoveDirectoryW fails on
  // a folder that is not empty, so any file left behind keeps its folders.
  void TearDown() override {
    for (const wchar_t* file :
         {L"QuorvelDemo.exe", L"recorder.dll", L"\u00e9t\u00e9.dll", L"notes.txt"}) {
      ::DeleteFileW((folder_ + file).c_str());
    }
    ::RemoveDirectoryW((folder_ + L"folder.dll").c_str());
    ::RemoveDirectoryW(folder_.c_str());
    ::RemoveDirectoryW(base_.c_str());
  }

  // ASSERT_TRUE here returns only from this helper, so SetUp goes on after a failed copy, which is
  // still reported.
  void Copy(const std::wstring& from, const wchar_t* to) {
    ASSERT_TRUE(::CopyFileW(from.c_str(), (folder_ + to).c_str(), FALSE)) << ::GetLastError();
  }

  std::wstring base_;
  std::wstring folder_;
};

TEST_P(ProgramInFolder, ShowsItsWindowListsTheDriversBesideItAndEndsWhenClosed) {
  // Started from another current folder: the program looks beside itself, not where it runs.
  std::wstring command = L"\"" + folder_ + L"QuorvelDemo.exe\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The current folder is set to the temp path, away from folder_.
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, temp,
                               &startup, &process))
      << ::GetLastError();

  // The same polling as WaitForMainWindow.
  Search main{process.dwProcessId, L""};
  for (DWORD waited = 0; !main.found && waited < kPatience; waited += 100) {
    ::Sleep(100);
    ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&main));
  }
  if (main.found) {
    EXPECT_EQ(WindowText(main.found), L"Quorvel Demo");
    Search dll{process.dwProcessId, L"dll"};
    ::EnumChildWindows(main.found, FindNamedControl, reinterpret_cast<LPARAM>(&dll));
    EXPECT_NE(dll.found, nullptr);
    std::vector<std::wstring> items;
    // With no list found, the count is 0 and no items are read.
    const auto count = dll.found ? ::SendMessageW(dll.found, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[MAX_PATH] = {};
      ::SendMessageW(dll.found, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item));
      items.emplace_back(item);
    }
    // The list must hold exactly these two names, in this order; notes.txt, the folder.dll
    // directory and the program itself are left out.
    EXPECT_EQ(items, (std::vector<std::wstring>{L"recorder.dll", L"\u00e9t\u00e9.dll"}));
    // Nothing is selected at start.
    EXPECT_EQ(::SendMessageW(dll.found, CB_GETCURSEL, 0, 0), CB_ERR);
    ::PostMessageW(main.found, WM_CLOSE, 0, 0);
  } else {
    ADD_FAILURE() << "no window appeared";
    ::TerminateProcess(process.hProcess, 99);
  }

  EXPECT_EQ(::WaitForSingleObject(process.hProcess, kPatience), WAIT_OBJECT_0);
  DWORD exit_code = 1;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  EXPECT_EQ(exit_code, 0u);
  // A program still running after the timed-out wait is ended here, so its copy is no longer in
  // use when TearDown deletes it.
  if (exit_code == STILL_ACTIVE) ::TerminateProcess(process.hProcess, 99);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

// A plain folder, and one whose name lies outside ASCII (as a user folder often does).
INSTANTIATE_TEST_SUITE_P(Folders, ProgramInFolder,
                         ::testing::Values(L"plain", L"Jos\u00e9 Gonz\u00e1lez"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& param) {
                           // Test names must be ASCII identifiers, so the parameter's text is not
                           // used; its index picks Plain or OutsideAscii.
                           return param.index == 0 ? std::string("Plain")
                                                   : std::string("OutsideAscii");
                         });

}  // namespace
