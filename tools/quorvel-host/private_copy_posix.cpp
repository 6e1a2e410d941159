#include <system_error>

#include "private_copy.h"

namespace quorvel::host {

// The loader looks for a library's dependencies in its own folder only where the library says
// so ($ORIGIN in its run path): the copy's folder links to every file beside the original, so
// that such a dependency is the same file from the copy as from the original.
void FindNeighbours(const std::filesystem::path& original,
                    const std::filesystem::path& copy_folder) {
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(original.parent_path(), code)) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored) || entry.path().filename() == original.filename()) continue;
    std::filesystem::create_symlink(entry.path(), copy_folder / entry.path().filename(), ignored);
  }
}

}  // namespace quorvel::host
