/*
 * Adds the one refusal that depends on a POSIX loader: a 64-bit Windows DLL, whose reasons must
 * point to quorvel-check.exe.
 */
#include "library_headers.h"
#include "refusal_test.h"

namespace quorvel::app {

std::vector<RefusalCase> SystemRefusals() {
  return {
      {"AnotherPlatforms",
       nullptr,
       check::Pe64Library,
       "Could not load dll",
       {"The system's loader says: ", "A Windows DLL: on Linux the program loads ELF",
        "quorvel-check.exe"}},
  };
}

}  // namespace quorvel::app
