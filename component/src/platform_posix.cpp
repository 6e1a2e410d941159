#include "quorvel/platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace quorvel::platform {

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

LibraryHandle LoadLibraryFile(const std::string& path) {
  // dlopen searches the library path for a name without a slash; "./" pins it to the file.
  const std::string explicit_path = path.find('/') == std::string::npos ? "./" + path : path;
  return ::dlopen(explicit_path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindEntryPoint(LibraryHandle library, const char* name) {
  return library ? ::dlsym(library, name) : nullptr;
}

std::string ProgramPath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderPart(const std::string& path) {
  const size_t end = path.find_last_of('/');
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  const std::string base = folder.empty() ? "./" : folder.back() == '/' ? folder : folder + '/';
  DIR* listing = ::opendir(base.c_str());
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.starts_with('.')) continue;  // hidden, and the "." and ".." entries
    // FileExists follows links, so a link to a folder counts as a folder, as it would load.
    if (FileExists(base + name)) names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

}  // namespace quorvel::platform
