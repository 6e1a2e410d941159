// What the suites expect that differs from one system to another, so that no test needs a
// platform #if: one implementation per platform (native_test_support_posix.cpp,
// native_test_support_win32.cpp), chosen by CMake.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.h"

namespace quorvel::testing {

// The line end of a text file the C runtime writes: CR LF on Windows, LF elsewhere.
std::string_view TextLineEnd();

// A path as the program holds names: ANSI on Windows, the file system's bytes elsewhere.
std::string NativeName(const std::filesystem::path& path);

// Writes into `folder` the driver files the system's listing counts as hidden (on Windows
// hidden.dll and system.dll, with those attributes; elsewhere .hidden.dll).
void WriteHiddenDriverFiles(const std::filesystem::path& folder);

// Removes `folder` with everything in it, hidden and system files included; errors are ignored.
void RemoveFolder(const std::filesystem::path& folder);

// The name of a library the system's loader would find along its search path.
const char* SystemLibraryName();

// Pairs of a program path of this system and its folder part.
std::vector<std::pair<std::string, std::string>> FolderPartCases();

// A driver library's bytes changed to claim another machine, or another word size, in this
// system's library format (PE on Windows, ELF elsewhere).
void ClaimForeignMachine(std::string& library);
void ClaimForeignClass(std::string& library);

// Files only this system has that a binding must refuse with "Could not load dll": each made in
// `dir` by its function, which returns its path.
struct UnloadableFile {
  const char* label;
  std::string (*make)(const TempDir& dir);
};
std::vector<UnloadableFile> SystemOnlyUnloadableFiles();

// The driver host program built beside the suite (quorvel-host, with this system's suffix).
std::string HostProgramPath();

// How this system's words tell a host process that ended by a driver's fault (THostEnd::How).
struct HostEndWords {
  std::string crash;     // an access violation
  std::string abort;     // abort()
  std::string overflow;  // a stack overflow in the calling thread
  // A crash in a library's start-up code ends the process (Linux); Windows' loader refuses the
  // library instead.
  bool startup_crash_ends_host;
};
HostEndWords EndWords();

}  // namespace quorvel::testing
