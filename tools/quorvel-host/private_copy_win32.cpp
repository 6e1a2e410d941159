#include <windows.h>

#include "private_copy.h"

namespace quorvel::host {

// Windows looks for a library's dependencies beside the program and along the system's paths,
// and in the folder set here: the original's, so that what it found there it finds from the
// copy.
void FindNeighbours(const std::filesystem::path& original, const std::filesystem::path&) {
  ::SetDllDirectoryA(original.parent_path().string().c_str());
}

}  // namespace quorvel::host
