#include "quorvel/platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "elf_check.h"

namespace quorvel::platform {

namespace {

thread_local std::string g_load_error;

std::string Reason(elf::Verdict verdict) {
  switch (verdict) {
    case elf::Verdict::NotElf:
      return "not an ELF file";
    case elf::Verdict::WrongTarget:
      return "an ELF file of another class, byte order or machine than this program, or not a "
             "shared library";
    case elf::Verdict::Malformed:
      return "ELF headers with values the format does not allow";
    case elf::Verdict::PastEnd:
      return "the file ends before its headers or loadable segments do (cut short?)";
    case elf::Verdict::Loadable:
    case elf::Verdict::NeedMore:
    case elf::Verdict::NeedTable:
      break;
  }
  return {};
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// `size` bytes of the file from `offset`; false when it holds fewer (it changed since it was
// measured) or cannot be read.
bool ReadPart(int fd, std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& part) {
  part.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < part.size()) {
    const ssize_t got =
        ::pread(fd, part.data() + done, part.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The loader maps a library's segments as its headers describe them, and the process dies on
// the first touch of a part that lies past the end of a cut-short file. Only a regular file
// whose headers pass the check goes to the loader. Opened without blocking, so that a named
// pipe cannot hold the program up.
bool LoaderMayTake(const std::string& path) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    g_load_error = std::system_category().message(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    g_load_error = "not a regular file";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);

  // The headers of any real library lie in its first page; a table elsewhere is read where it
  // lies, and only it.
  constexpr std::uint64_t kFirstRead = 4096;
  std::vector<std::uint8_t> head;
  std::vector<std::uint8_t> table;
  elf::Result result{elf::Verdict::NeedMore, std::min(size, kFirstRead)};
  for (;;) {
    bool read = true;
    if (result.verdict == elf::Verdict::NeedMore) {
      // Always more than was read, and within the file.
      read = ReadPart(file.get(), 0, result.head_needed, head);
    } else if (result.verdict == elf::Verdict::NeedTable) {
      read = ReadPart(file.get(), result.table_offset, result.table_size, table);
    } else {
      g_load_error = Reason(result.verdict);
      return result.verdict == elf::Verdict::Loadable;
    }
    if (!read) {
      g_load_error = "the file could not be read whole";
      return false;
    }
    result = elf::Check(head, size, elf::HostTarget(), table);
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

LibraryHandle LoadLibraryFile(const std::string& path) {
  // The loader hands back an already-loaded library for the name it was opened with, and a
  // relative name such as "./x.dll" is the same name in every folder. Made absolute (current
  // folder plus name, links left as they are), the name means the one file tested for; and a
  // name with a slash is never looked for along the library search path.
  std::string full_path = path;
  if (path.empty() || path.front() != '/') {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (error) {
      g_load_error = error.message();
      return nullptr;
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    full_path = folder + path;
  }
  g_load_error.clear();
  if (!LoaderMayTake(full_path)) return nullptr;
  LibraryHandle library = ::dlopen(full_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = ::dlerror();
    g_load_error = reason ? reason : "the loader refused it";
  }
  return library;
}

std::string LastLoadError() {
  return g_load_error;
}

void UnloadLibrary(LibraryHandle library) {
  if (library) ::dlclose(library);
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

char PathSeparator() {
  return '/';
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

std::string FullPath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  if (error) return {};
  if (current.empty() || current.back() != '/') current += '/';
  return current + path;
}

std::string FullFolderPath(const std::string& folder) {
  std::string full = FullPath(folder);
  if (!full.empty() && full.back() != '/') full += '/';
  return full;
}

std::string FolderReadError(const std::string& folder) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return std::generic_category().message(errno);
  ::closedir(listing);
  return {};
}

std::string NativeToUtf8(const std::string& text) {
  return text;
}

}  // namespace quorvel::platform
