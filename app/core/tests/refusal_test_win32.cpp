/*
 * Lists the refusals that depend on the Windows loader and PE format: a Linux ELF library, a
 * 64-bit DLL where only 32-bit x86 loads, a driver whose imported library cannot be found, and one
 * whose exports are decorated. The first two build their bytes with the check:: header makers; the
 * last two copy a test driver.
 */
#include "library_headers.h"
#include "refusal_test.h"

namespace quorvel::app {

std::vector<RefusalCase> SystemRefusals() {
  return {
      {"AnotherPlatforms",
       nullptr,
       check::Elf64Library,
       "Could not load dll",
       {"The system's loader says: ", "A Linux library: the Windows program loads Windows DLLs"}},
      {"SixtyFourBit",
       nullptr,
       check::Pe64Library,
       "Could not load dll",
       {"The system's loader says: ",
        "Built as a PE 64-bit x86-64 DLL; this program can load only a PE 32-bit x86 DLL."}},
      {"MissingDependency",
       "odd_missing_dependency",
       nullptr,
       "Could not load dll",
       {"The system's loader says: ",
        "It imports from odd_dependency.dll, which the system's loader cannot find.",
        "Put odd_dependency.dll beside the program that loads the driver"}},
      {"Decorated",
       "faulty_decorated",
       nullptr,
       "Wrong dll file",
       {"DISPLAYDLL_Init (required) is not exported: exported decorated as ",
        "link with -Wl,--kill-at or export through a .def file."}},
  };
}

}  // namespace quorvel::app
