#include "quorvel/platform.h"

#include <windows.h>

#include <vector>

#include "win_text.h"

namespace quorvel::platform {

namespace {

thread_local std::string g_load_error;

bool IsSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// LoadLibraryA walks the DLL search order for any relative name, and appends ".dll" to a name
// without an extension. A full path with a trailing "." for extension-less names loads exactly
// the file that was tested.
std::string ExactLoadPath(const std::string& path) {
  std::string full = path;
  const DWORD needed = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed != 0) {
    std::vector<char> buffer(needed);
    const DWORD length = ::GetFullPathNameA(path.c_str(), needed, buffer.data(), nullptr);
    if (length != 0 && length < needed) full.assign(buffer.data(), length);
  }
  size_t name_start = full.size();
  while (name_start > 0 && !IsSeparator(full[name_start - 1])) --name_start;
  if (full.find('.', name_start) == std::string::npos) full += '.';
  return full;
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

LibraryHandle LoadLibraryFile(const std::string& path) {
  // No "cannot load" dialog for a file that is not a library: the caller reports it.
  const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = ::LoadLibraryA(ExactLoadPath(path).c_str());
  const DWORD error = module ? 0 : ::GetLastError();
  ::SetErrorMode(previous);
  g_load_error.clear();
  if (!module) {
    // Some of the loader's messages name the file with an insert ("%1 is not a valid Win32
    // application"): it is filled with the file's name rather than shown as "%1".
    std::string message = win32::SystemMessage(error);
    for (size_t at = message.find("%1"); at != std::string::npos;
         at = message.find("%1", at + path.size())) {
      message.replace(at, 2, path);
    }
    g_load_error = message + " (error " + std::to_string(error) + ")";
  }
  return reinterpret_cast<LibraryHandle>(module);
}

std::string LastLoadError() {
  return g_load_error;
}

void UnloadLibrary(LibraryHandle library) {
  if (library) ::FreeLibrary(static_cast<HMODULE>(library));
}

void* FindEntryPoint(LibraryHandle library, const char* name) {
  if (!library) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

std::string ProgramPath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

char PathSeparator() {
  return '\\';
}

std::string FolderPart(const std::string& path) {
  const size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::vector<std::string> ListFiles(const std::string& folder) {
  // The ANSI listing: its names go to LoadLibraryA unchanged, so a name outside ASCII that the
  // code page holds is listed and loaded as the same bytes.
  std::string pattern = folder;
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += PathSeparator();
  pattern += '*';
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  constexpr DWORD kSkipped =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((found.dwFileAttributes & kSkipped) == 0) names.emplace_back(found.cFileName);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return names;
}

std::string FullPath(const std::string& path) {
  const std::string name = path.empty() ? "." : path;
  const DWORD needed = ::GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::vector<char> buffer(needed);
  const DWORD length = ::GetFullPathNameA(name.c_str(), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  return std::string(buffer.data(), length);
}

std::string FullFolderPath(const std::string& folder) {
  std::string full = FullPath(folder);
  if (!full.empty() && !IsSeparator(full.back())) full += PathSeparator();
  return full;
}

std::string FolderReadError(const std::string& folder) {
  std::string pattern = folder.empty() ? "." : folder;
  if (!IsSeparator(pattern.back())) pattern += PathSeparator();
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // An empty folder lists no file, which is no fault.
    return error == ERROR_FILE_NOT_FOUND ? std::string() : win32::SystemMessage(error);
  }
  ::FindClose(search);
  return {};
}

std::string NativeToUtf8(const std::string& text) {
  return win32::AnsiToUtf8(text);
}

}  // namespace quorvel::platform
