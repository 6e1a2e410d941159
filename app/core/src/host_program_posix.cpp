// The host program's file name where programs have no suffix.
#include "quorvel/app/start_up.h"

namespace quorvel::app {

std::string_view HostProgramFile() {
  return "quorvel-host";
}

}  // namespace quorvel::app
