// The machine's load as a short text for a display row, one implementation per system.
#pragma once

#include <string>

// "load 0.52 0.48 0.40" (the run queue over 1, 5 and 15 minutes) where the system keeps load
// averages; "CPU 12%" (busy since the last call) where it does not. Empty when it cannot be read.
std::string MachineLoad();
