// Helpers for suites that drive the recording test drivers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "quorvel/platform.h"
#include "recorder.h"

namespace quorvel::testing {

// Full path of a test driver built beside the suite, e.g. DriverPath("rec_full").
std::string DriverPath(const std::string& name);

// Reads and clears the log of one recording driver. Loading it here returns the very module a
// TQuorvel binds, since a library loaded twice is loaded once.
class Recorder {
 public:
  // The test driver `name` built beside the suite, e.g. "rec_full".
  explicit Recorder(const std::string& name);
  // A recording driver at any path.
  static Recorder AtPath(const std::string& path);
  std::vector<std::string> Calls() const;
  void Reset() const;
  void SetInitResult(uint8_t result) const;
  const std::string& Path() const { return path_; }
  platform::LibraryHandle Handle() const { return handle_; }

 private:
  struct FullPath {};
  Recorder(FullPath, const std::string& path);

  std::string path_;
  platform::LibraryHandle handle_;
  RECORDER_Log_Fn log_;
  RECORDER_Reset_Fn reset_;
  RECORDER_SetInitResult_Fn set_init_result_;
};

// A fresh folder under the system's temporary folder, removed again at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Creates a file holding `contents` and returns its full path.
  std::string WriteFile(const std::string& name, const std::string& contents) const;

 private:
  std::filesystem::path path_;
};

// Makes `folder` the current folder for the life of the object.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& folder);
  ~ScopedCurrentDir();
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace quorvel::testing
