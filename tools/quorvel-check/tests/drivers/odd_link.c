/* A DLL of ours between an odd driver and one the loader cannot find (Windows): built beside the
 * program, where the loader looks, importing from odd_dependency.dll, where it does not. */
#include "odd_system.h"

__declspec(dllexport) int OddLink(void) {
  return OddDependency();
}
