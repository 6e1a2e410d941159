#include <windows.h>

#include <set>

#include "binary_image.h"
#include "driver_file.h"
#include "image_formats.h"
#include "win_handles.h"
#include "win_text.h"

namespace quorvel::check {

namespace {

// The system's message without its closing full stop, as the other reasons read.
std::string ErrorText(DWORD code) {
  std::string message = win32::SystemMessage(code);
  while (!message.empty() && message.back() == '.') message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

DriverFile ReadDriverFile(const std::string& path, std::uintmax_t largest) {
  DriverFile file;
  // The device namespace (\\.\pipe\NAME, \\.\COM1) holds no files: nothing there is opened.
  if (path.size() > 4 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
      (path[3] == '\\' || path[3] == '/')) {
    std::string name = path.substr(4, 5);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    file.outcome = DriverFile::Outcome::NotRegular;
    file.kind = name == "pipe\\" || name == "pipe/" ? "a named pipe" : "a device";
    return file;
  }
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    file.outcome = DriverFile::Outcome::NotRegular;
    file.kind = "a folder";
    return file;
  }
  // Opening a pipe or a device never waits; what it is shows once it is open.
  const win32::UniqueHandle file_handle(::CreateFileA(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const HANDLE handle = file_handle.get();
  if (!handle) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
      file.outcome = DriverFile::Outcome::Missing;
    } else if (error == ERROR_PIPE_BUSY) {
      file.outcome = DriverFile::Outcome::NotRegular;
      file.kind = "a named pipe";
    } else {
      file.reason = ErrorText(error);
    }
    return file;
  }
  const DWORD type = ::GetFileType(handle);
  LARGE_INTEGER size{};
  if (type != FILE_TYPE_DISK) {
    file.outcome = DriverFile::Outcome::NotRegular;
    file.kind = type == FILE_TYPE_PIPE ? "a named pipe" : "a device";
  } else if (!::GetFileSizeEx(handle, &size)) {
    file.reason = ErrorText(::GetLastError());
  } else if (file.size = static_cast<std::uintmax_t>(size.QuadPart); file.size > largest) {
    file.outcome = DriverFile::Outcome::TooLarge;
  } else {
    file.bytes.resize(static_cast<size_t>(file.size));
    size_t got = 0;
    while (got < file.bytes.size()) {
      DWORD n = 0;
      if (!::ReadFile(handle, file.bytes.data() + got, static_cast<DWORD>(file.bytes.size() - got),
                      &n, nullptr)) {
        file.reason = ErrorText(::GetLastError());
        break;
      }
      if (n == 0) break;  // it shrank while being read: what is there is the file
      got += n;
    }
    if (file.reason.empty()) {
      file.bytes.resize(got);
      file.size = got;
      file.outcome = DriverFile::Outcome::Read;
    }
  }
  return file;
}

// What a native driver is here: a 32-bit x86 DLL, the only kind QuorvelDemo.exe can load.
ImageFacts HostImage() {
  ImageFacts host;
  host.format = &kPeFormat;
  host.bits = 32;
  host.machine = 0x14C;
  host.library = true;
  return host;
}

namespace {

// How far down the imports are followed: a real chain is a few libraries long.
constexpr size_t kDeepestChain = 8;
// A library larger than this is not read for its own imports.
constexpr std::uintmax_t kLargestLibrary = 256u * 1024 * 1024;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

// The names the loader maps to the system's own libraries ("api-ms-win-crt-runtime-l1-1-0").
bool IsApiSet(const std::string& lower) {
  return lower.rfind("api-ms-", 0) == 0 || lower.rfind("ext-ms-", 0) == 0;
}

// Whether `path` is in the system's folders: their libraries' own imports are the system's.
bool InSystemFolder(const std::string& path) {
  char folder[MAX_PATH];
  const std::string lower = Lower(path);
  for (UINT(WINAPI * where)(LPSTR, UINT) : {&::GetSystemDirectoryA, &::GetWindowsDirectoryA}) {
    const UINT length = where(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH && lower.rfind(Lower(folder), 0) == 0) return true;
  }
  return false;
}

// Walks `imports` as the loader does for a library loaded by its path (the program's folder,
// the current one, the system's folders, PATH), each found library's own imports in turn;
// `chain` leads to them, and `seen` holds the names already looked up.
void Follow(const std::vector<std::string>& imports, std::vector<std::string>& chain,
            std::set<std::string>& seen, std::vector<std::vector<std::string>>& missing) {
  for (const std::string& name : imports) {
    const std::string lower = Lower(name);
    // An API set, a library already loaded (its own imports are too), or one looked up before.
    if (IsApiSet(lower) || ::GetModuleHandleA(name.c_str()) || !seen.insert(lower).second) {
      continue;
    }
    chain.push_back(name);
    char found[MAX_PATH];
    const DWORD length = ::SearchPathA(nullptr, name.c_str(), nullptr, MAX_PATH, found, nullptr);
    if (length > 0 && length < MAX_PATH) {
      if (chain.size() < kDeepestChain && !InSystemFolder(found)) {
        const DriverFile file = ReadDriverFile(found, kLargestLibrary);
        if (file.outcome == DriverFile::Outcome::Read) {
          Follow(ReadImage(file.bytes).imports, chain, seen, missing);
        }
      }
    } else if (const HMODULE data =
                   ::LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
      ::FreeLibrary(data);  // one the system provides itself
    } else {
      missing.push_back(chain);
    }
    chain.pop_back();
  }
}

}  // namespace

std::vector<std::vector<std::string>> MissingLibraries(const std::vector<std::string>& imports) {
  std::vector<std::vector<std::string>> missing;
  std::vector<std::string> chain;
  std::set<std::string> seen;
  Follow(imports, chain, seen, missing);
  return missing;
}

}  // namespace quorvel::check
