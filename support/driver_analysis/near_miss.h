// An entry point a driver does not export, beside the name it does export instead: the usual
// build mistakes (stdcall decoration, C++ names, letter case) and how to mend each.
#pragma once

#include <string>
#include <vector>

namespace quorvel::check {

// The contract's argument bytes for an entry point (as a stdcall decoration shows them), or -1
// where the contract leaves the signature to the driver.
int ContractArgumentBytes(const std::string& entry_point);

// For an entry point the driver does not export: the near miss among its exports and how to
// mend it, or empty when there is none.
std::string NearMiss(const std::string& entry_point, const std::vector<std::string>& exports);

}  // namespace quorvel::check
