/*
 * Helpers for the test suites: finding the test drivers beside the test program, wrapping a loaded
 * recording driver, and scoping a temporary folder or current folder. Recorder's constructor loads
 * the library, resolves its three recorder exports, then clears the log, so each Recorder starts
 * from an empty log even though the library is shared. TempDir and ScopedCurrentDir undo their
 * change in their destructors and ignore any error there.
 */
#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quorvel::testing {

namespace {

// Throws a runtime_error naming the missing export, so a Recorder fails at construction instead of
// calling a null pointer later. A failed load gives a null handle, which finds no entry and also
// throws.
template <typename Fn>
Fn Export(platform::LibraryHandle handle, const char* name) {
  auto* address = platform::FindEntryPoint(handle, name);
  if (!address) throw std::runtime_error(std::string("recorder lacks ") + name);
  return reinterpret_cast<Fn>(address);
}

}  // namespace

std::string DriverPath(const std::string& name) {
  const std::string folder = platform::ProgramFolder();
  // Reuses the folder's trailing separator, so the path keeps the platform's own style, and falls
  // back to '/' for an empty folder. For example, "C:\build\" gives
  // "C:\build\testdrivers\rec_full.dll".
  const char separator = folder.empty() ? '/' : folder.back();
  return folder + "testdrivers" + separator + name + ".dll";
}

Recorder::Recorder(const std::string& name) : Recorder(FullPath{}, DriverPath(name)) {}

Recorder Recorder::AtPath(const std::string& path) {
  return Recorder(FullPath{}, path);
}

// Members start in their declaration order (path_, handle_, then the exports), so handle_ is
// loaded before any Export reads it.
Recorder::Recorder(FullPath, const std::string& path)
    : path_(path),
      handle_(platform::LoadLibraryFile(path_)),
      log_(Export<RECORDER_Log_Fn>(handle_, "RECORDER_Log")),
      reset_(Export<RECORDER_Reset_Fn>(handle_, "RECORDER_Reset")),
      set_init_result_(Export<RECORDER_SetInitResult_Fn>(handle_, "RECORDER_SetInitResult")) {
  reset_();
}

std::vector<std::string> Recorder::Calls() const {
  std::vector<std::string> calls;
  // log_ returns the whole log as one text, and each newline-ended line becomes one entry. An
  // empty log gives an empty vector.
  std::istringstream lines(log_());
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  return calls;
}

void Recorder::Reset() const {
  reset_();
}

void Recorder::SetInitResult(uint8_t result) const {
  set_init_result_(result);
}

TempDir::TempDir() {
  std::random_device random;
  // create_directory reports false when the folder already exists, so the loop draws a new number
  // until it makes a folder no one else holds.
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("quorvel-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::WriteFile(const std::string& name, const std::string& contents) const {
  const auto file = path_ / name;
  // Binary mode writes the bytes unchanged. The temporary stream closes at the end of the
  // statement, so the file is complete before its path is returned.
  std::ofstream(file, std::ios::binary) << contents;
  return file.string();
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ignored;
  // Uses the error_code overload so the destructor never throws, even if the old folder is gone.
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace quorvel::testing
