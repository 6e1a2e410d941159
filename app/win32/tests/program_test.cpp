// The built QuorvelDemo.exe as a person starts it, looked at from outside as an automation tool
// would: it shows its window, lists the drivers beside it, and ends when its window is closed.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using quorvel::testing::DriverPath;

// Where the program keeps each control's name: a global atom in this window property.
constexpr wchar_t kNameProperty[] = L"Quorvel.Name";
constexpr DWORD kPatience = 20000;  // ms; a first wine start in a fresh display can be slow

std::wstring Wide(const std::string& ansi) {
  std::wstring wide(ansi.size(), L'\0');
  const int length = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                           wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(length));
  return wide;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

struct Search {
  DWORD process;
  std::wstring name;  // of a control, when searching children
  HWND found = nullptr;
};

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

BOOL CALLBACK FindNamedControl(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropW(child, kNameProperty)));
  wchar_t name[64] = {};
  if (!atom || !::GlobalGetAtomNameW(atom, name, 64) || search->name != name) return TRUE;
  search->found = child;
  return FALSE;
}

std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  const int length = ::GetWindowTextW(window, text, 256);
  return std::wstring(text, static_cast<size_t>(length));
}

// The version information Explorer shows for the program.
std::wstring VersionText(const std::wstring& file, const wchar_t* name) {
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
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(Program, CarriesItsVersionInformation) {
  const std::wstring program = ProgramFolder() + L"QuorvelDemo.exe";
  EXPECT_EQ(VersionText(program, L"ProductName"), L"Quorvel");
  EXPECT_EQ(VersionText(program, L"OriginalFilename"), L"QuorvelDemo.exe");
  EXPECT_EQ(VersionText(program, L"FileVersion"), QUORVEL_VERSION);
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
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr)) << ::GetLastError();
    Copy(ProgramFolder() + L"QuorvelDemo.exe", L"QuorvelDemo.exe");
    Copy(Wide(DriverPath("rec_full")), L"recorder.dll");
    Copy(Wide(DriverPath("rec_own_codes")), L"\u00e9t\u00e9.dll");
    Copy(Wide(DriverPath("rec_full")), L"notes.txt");
    ASSERT_TRUE(::CreateDirectoryW((folder_ + L"folder.dll").c_str(), nullptr));
  }

  void TearDown() override {
    for (const wchar_t* file :
         {L"QuorvelDemo.exe", L"recorder.dll", L"\u00e9t\u00e9.dll", L"notes.txt"}) {
      ::DeleteFileW((folder_ + file).c_str());
    }
    ::RemoveDirectoryW((folder_ + L"folder.dll").c_str());
    ::RemoveDirectoryW(folder_.c_str());
    ::RemoveDirectoryW(base_.c_str());
  }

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
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, temp,
                               &startup, &process))
      << ::GetLastError();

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
    const auto count = dll.found ? ::SendMessageW(dll.found, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[MAX_PATH] = {};
      ::SendMessageW(dll.found, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(item));
      items.emplace_back(item);
    }
    EXPECT_EQ(items, (std::vector<std::wstring>{L"recorder.dll", L"\u00e9t\u00e9.dll"}));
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
  if (exit_code == STILL_ACTIVE) ::TerminateProcess(process.hProcess, 99);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

// A plain folder, and one whose name lies outside ASCII (as a user folder often does).
INSTANTIATE_TEST_SUITE_P(Folders, ProgramInFolder,
                         ::testing::Values(L"plain", L"Jos\u00e9 Gonz\u00e1lez"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& param) {
                           return param.index == 0 ? std::string("Plain")
                                                   : std::string("OutsideAscii");
                         });

}  // namespace
