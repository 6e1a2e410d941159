#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "native_test_support.h"

namespace quorvel::testing {

namespace {

void PutLittleEndian16(std::string& bytes, size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

// A driver's first page whose program header table is said to lie at the end of a sparse
// 64 GB file, with one loadable segment there that reaches past the end: refused after reading
// the table where it lies, not the 64 GB before it.
std::string HugeFileWithItsTableAtTheEnd(const TempDir& dir) {
  constexpr std::uint64_t kSize = 64ull << 30;
  constexpr std::uint64_t kTableAt = kSize - 56;
  auto put64 = [](std::string& bytes, size_t at, std::uint64_t value) {
    for (size_t i = 0; i < 8; ++i) bytes.at(at + i) = static_cast<char>(value >> (8 * i));
  };
  std::string bytes;
  {
    std::ifstream original(DriverPath("rec_stripped"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(original), std::istreambuf_iterator<char>());
  }
  bytes.resize(4096);
  put64(bytes, 32, kTableAt);       // e_phoff
  PutLittleEndian16(bytes, 56, 1);  // e_phnum
  std::string entry(56, '\0');
  entry[0] = 1;               // PT_LOAD
  put64(entry, 8, kTableAt);  // p_offset
  put64(entry, 32, 4096);     // p_filesz: past the end
  const std::string path = dir.WriteFile("huge.dll", bytes);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(kTableAt));
  file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
  return path;
}

std::string NamedPipe(const TempDir& dir) {
  const auto pipe = dir.Path() / "pipe.dll";
  ::mkfifo(pipe.c_str(), 0600);
  return pipe.string();
}

}  // namespace

std::string_view TextLineEnd() {
  return "\n";
}

std::string NativeName(const std::filesystem::path& path) {
  return path.string();
}

void WriteHiddenDriverFiles(const std::filesystem::path& folder) {
  std::ofstream(folder / ".hidden.dll") << "x";
}

void RemoveFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

const char* SystemLibraryName() {
  return "libc.so.6";
}

std::vector<std::pair<std::string, std::string>> FolderPartCases() {
  return {{"/opt/quorvel/bin/QuorvelDemo", "/opt/quorvel/bin/"}};
}

// An AArch64 machine; the 32-bit class.
void ClaimForeignMachine(std::string& library) {
  PutLittleEndian16(library, 18, 183);
}
void ClaimForeignClass(std::string& library) {
  library.at(4) = 1;
}

std::vector<UnloadableFile> SystemOnlyUnloadableFiles() {
  std::vector<UnloadableFile> files;
  // A 64 GB file is only sparse enough to make where files have 64-bit sizes.
  if (sizeof(void*) == 8) {
    files.push_back(
        {"headers placing their table at the end of a huge file", HugeFileWithItsTableAtTheEnd});
  }
  files.push_back({"named pipe", NamedPipe});
  return files;
}

std::string HostProgramPath() {
  return platform::ProgramFolder() + "quorvel-host";
}

HostEndWords EndWords() {
  return {"killed by signal 11 (Segmentation fault)", "killed by signal 6 (Aborted)",
          "killed by signal 11 (Segmentation fault)", true};
}

}  // namespace quorvel::testing
