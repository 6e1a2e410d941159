// The host program's file name on Windows, where a program is an .exe.
#include "quorvel/app/start_up.h"

namespace quorvel::app {

std::string_view HostProgramFile() {
  return "quorvel-host.exe";
}

}  // namespace quorvel::app
