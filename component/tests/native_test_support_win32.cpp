#include <windows.h>

#include <cstdint>
#include <fstream>

#include "native_test_support.h"
#include "win_text.h"

namespace quorvel::testing {

namespace {

void PutLittleEndian16(std::string& bytes, size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

size_t PeHeaderAt(const std::string& bytes) {
  size_t at = 0;
  for (size_t i = 0; i < 4; ++i)
    at |= static_cast<size_t>(static_cast<unsigned char>(bytes.at(0x3C + i))) << (8 * i);
  return at;
}

}  // namespace

std::string_view TextLineEnd() {
  return "\r\n";
}

std::string NativeName(const std::filesystem::path& path) {
  return win32::ToAnsi(path.wstring());
}

void WriteHiddenDriverFiles(const std::filesystem::path& folder) {
  const std::pair<const char*, DWORD> files[] = {{"hidden.dll", FILE_ATTRIBUTE_HIDDEN},
                                                 {"system.dll", FILE_ATTRIBUTE_SYSTEM}};
  for (const auto& [name, attribute] : files) {
    const std::string path = (folder / name).string();
    std::ofstream(path) << "x";
    ::SetFileAttributesA(path.c_str(), attribute);
  }
}

void RemoveFolder(const std::filesystem::path& folder) {
  // Hidden and system files must be plain again before they can be removed.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(folder, ignored);
}

const char* SystemLibraryName() {
  return "kernel32.dll";
}

std::vector<std::pair<std::string, std::string>> FolderPartCases() {
  return {{"C:\\Tools\\Quorvel\\QuorvelDemo.exe", "C:\\Tools\\Quorvel\\"},
          {"C:QuorvelDemo.exe", "C:"}};
}

// A 64-bit machine in the file header; the optional header's PE32+ magic.
void ClaimForeignMachine(std::string& library) {
  PutLittleEndian16(library, PeHeaderAt(library) + 4, 0x8664);
}
void ClaimForeignClass(std::string& library) {
  PutLittleEndian16(library, PeHeaderAt(library) + 24, 0x20B);
}

std::vector<UnloadableFile> SystemOnlyUnloadableFiles() {
  return {};
}

std::string HostProgramPath() {
  return platform::ProgramFolder() + "quorvel-host.exe";
}

// The C runtime's abort() ends the process with status 3.
HostEndWords EndWords() {
  return {"access violation (exception 0xC0000005)", "exited with status 3",
          "stack overflow (exception 0xC00000FD)", false};
}

}  // namespace quorvel::testing
