// The child's side of a check: binds the driver with the component, as QuorvelDemo does, and
// drives it through the whole contract, telling the parent every step in the lines of
// child_protocol.h. Nothing of the driver runs in the parent.
#pragma once

#include "options.h"

namespace quorvel::check {

// Runs in the child, with the options the parent passed it; returns its exit status (2 when it
// has no channel to the parent).
int RunContract(const Options& options);

}  // namespace quorvel::check
