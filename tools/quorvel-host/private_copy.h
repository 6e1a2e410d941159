// The host loads a private copy of each driver file, so that its author can rebuild the file in
// place while it is bound (on Windows a loaded library cannot be overwritten), and a later
// binding of a changed file is told apart from the build this host holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::host {

class TPrivateCopies {
 public:
  explicit TPrivateCopies(std::filesystem::path folder) : folder_(std::move(folder)) {}

  enum class Outcome { Copied, Changed, Failed };
  // The copy to load for `original` (a full path): made on first use, in a folder of its own
  // under this host's, beside what the driver finds beside its original file
  // (FindNeighbours); the same copy while the file is unchanged. Changed: this host holds an
  // older build of it.
  Outcome CopyOf(const std::string& original, std::string& copy, std::string& error);

  // Removes the folder and everything in it (what the system lets go of).
  void RemoveAll();

 private:
  struct TCopy {
    std::string Original;
    std::string Copy;
    std::uintmax_t Size;
    std::filesystem::file_time_type Time;
  };
  std::filesystem::path folder_;
  std::vector<TCopy> copies_;
};

// Platform layer (private_copy_posix.cpp, private_copy_win32.cpp): makes the libraries beside
// `original` found from `copy_folder` as they are from the original's folder, before loading.
void FindNeighbours(const std::filesystem::path& original,
                    const std::filesystem::path& copy_folder);

}  // namespace quorvel::host
