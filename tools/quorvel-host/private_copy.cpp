/*
 * Hands out one private copy per driver path. The copy is made on first request in a numbered
 * subfolder of the host's folder, and is reused while the original's size and write time match
 * those noted then. A differing size or time yields Changed, not a fresh copy. RemoveAll deletes
 * the whole folder.
 */
#include "private_copy.h"

#include <system_error>

namespace quorvel::host {

TPrivateCopies::Outcome TPrivateCopies::CopyOf(const std::string& original, std::string& copy,
                                               std::string& error) {
  std::error_code code;
  const std::uintmax_t size = std::filesystem::file_size(original, code);
  const auto time = std::filesystem::last_write_time(original, code);
  if (code) {
    error = code.message();
    return Outcome::Failed;
  }
  for (const TCopy& held : copies_) {
    if (held.Original != original) continue;
    if (held.Size != size || held.Time != time) return Outcome::Changed;
    // This runs again on reuse because on Windows the search folder is one setting for the whole
    // process, so it must point at this original's folder before each load.
    FindNeighbours(original, std::filesystem::path(held.Copy).parent_path());
    copy = held.Copy;
    return Outcome::Copied;
  }
  // Its own name, in a folder of its own: a driver may look at its file's name.
  const std::filesystem::path source(original);
  // Folders are numbered by count (first copy in 1, second in 2), so each recorded copy gets its
  // own folder and same-named files from different folders never collide.
  const std::filesystem::path into = folder_ / std::to_string(copies_.size() + 1);
  std::filesystem::create_directories(into, code);
  const std::filesystem::path target = into / source.filename();
  if (code || !std::filesystem::copy_file(source, target, code)) {
    error = "could not copy it to " + target.string() + ": " + code.message();
    return Outcome::Failed;
  }
  FindNeighbours(source, into);
  copies_.push_back({original, target.string(), size, time});
  copy = target.string();
  return Outcome::Copied;
}

void TPrivateCopies::RemoveAll() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quorvel::host
