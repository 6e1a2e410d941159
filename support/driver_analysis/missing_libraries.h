// The words for the libraries a driver needs that the system's loader would not find (as
// MissingLibraries gives them, each with its chain of imports).
#pragma once

#include <string>
#include <vector>

namespace quorvel::check {

// Those it imports from itself in one line; each one further down with its chain, a line each:
// "it imports from a.dll, which imports from b.dll, which the system's loader cannot find".
std::vector<std::string> MissingLibraryLines(const std::vector<std::vector<std::string>>& chains);

// How to mend the first: put it where the loader looks, or link it in. Empty for no chains.
std::string MissingLibraryFix(const std::vector<std::vector<std::string>>& chains);

}  // namespace quorvel::check
