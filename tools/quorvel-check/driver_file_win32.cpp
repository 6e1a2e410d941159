#include <windows.h>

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

std::vector<std::string> MissingLibraries(const std::vector<std::string>& imports) {
  std::vector<std::string> missing;
  for (const std::string& name : imports) {
    // Already loaded, on the search path the loader walks for a dependency (the program's
    // folder, the current one, the system's folders, PATH), or one the system provides itself.
    if (::GetModuleHandleA(name.c_str())) continue;
    char found[MAX_PATH];
    if (::SearchPathA(nullptr, name.c_str(), nullptr, MAX_PATH, found, nullptr) > 0) continue;
    if (const HMODULE data = ::LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
      ::FreeLibrary(data);
      continue;
    }
    missing.push_back(name);
  }
  return missing;
}

}  // namespace quorvel::check
