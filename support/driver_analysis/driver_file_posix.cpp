#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "binary_image.h"
#include "driver_file.h"
#include "elf_format.h"
#include "image_formats.h"

namespace quorvel::check {

namespace {

std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

}  // namespace

DriverFile ReadDriverFile(const std::string& path, std::uintmax_t largest) {
  DriverFile file;
  // The kind is settled before opening: opening a named pipe waits for a writer.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      file.outcome = DriverFile::Outcome::Missing;
    } else if (errno == ELOOP) {
      // Like a dangling link, it leads to no file: a finding, not the tool's trouble.
      file.outcome = DriverFile::Outcome::NotRegular;
      file.kind = "a loop of symbolic links";
    } else {
      file.reason = std::strerror(errno);
    }
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.outcome = DriverFile::Outcome::NotRegular;
    file.kind = Kind(info.st_mode);
    return file;
  }
  // Never blocking, in case something else took its place since; checked again once open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    file.reason = std::strerror(errno);
    return file;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file.outcome = DriverFile::Outcome::NotRegular;
    file.kind = Kind(info.st_mode);
    ::close(fd);
    return file;
  }
  file.size = static_cast<std::uintmax_t>(info.st_size);
  if (file.size > largest) {
    file.outcome = DriverFile::Outcome::TooLarge;
    ::close(fd);
    return file;
  }
  file.bytes.resize(static_cast<size_t>(file.size));
  size_t got = 0;
  while (got < file.bytes.size()) {
    const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.reason = std::strerror(errno);
      ::close(fd);
      return file;
    }
    if (n == 0) break;  // it shrank while being read: what is there is the file
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  file.bytes.resize(got);
  file.size = got;
  file.outcome = DriverFile::Outcome::Read;
  return file;
}

// What a native driver is here: an ELF library for the machine the checker runs on.
ImageFacts HostImage() {
  const elf::Target target = elf::HostTarget();
  ImageFacts host;
  host.format = &kElfFormat;
  host.bits = target.file_class == elf::kClass64 ? 64 : 32;
  host.machine = target.machine;
  host.library = true;
  return host;
}

std::vector<std::vector<std::string>> MissingLibraries(const std::vector<std::string>&) {
  return {};  // the loader's message names the missing library itself
}

}  // namespace quorvel::check
