/*
 * Report words for the libraries the loader cannot find, each chain running from a library the
 * driver imports down to the one that is missing. Chains of a single name share one line; longer
 * chains follow, a line each, in the order given.
 */
#include "missing_libraries.h"

namespace quorvel::check {

std::vector<std::string> MissingLibraryLines(const std::vector<std::vector<std::string>>& chains) {
  std::vector<std::string> lines;
  std::string names;
  for (const std::vector<std::string>& chain : chains) {
    if (chain.size() == 1) names += (names.empty() ? "" : ", ") + chain.front();
  }
  if (!names.empty()) {
    lines.push_back("it imports from " + names + ", which the system's loader cannot find");
  }
  for (const std::vector<std::string>& chain : chains) {
    if (chain.size() < 2) continue;
    std::string line = "it imports from " + chain.front();
    for (size_t i = 1; i < chain.size(); ++i) line += ", which imports from " + chain[i];
    lines.push_back(line + ", which the system's loader cannot find");
  }
  return lines;
}

std::string MissingLibraryFix(const std::vector<std::vector<std::string>>& chains) {
  if (chains.empty() || chains.front().empty()) return {};
  const std::vector<std::string>& first = chains.front();
  // For chains {{"a.dll", "b.dll"}} this says to put b.dll beside the program or link it into
  // a.dll; a lone {"a.dll"} is linked into the driver.
  return "put " + first.back() +
         " beside the program that loads the driver (or on PATH), or link it into " +
         (first.size() == 1 ? std::string("the driver") : first[first.size() - 2]) + " (-static)";
}

}  // namespace quorvel::check
