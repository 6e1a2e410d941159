/*
 * Compares the facts read from a driver with the facts of what this program can load. It returns
 * what is wrong and what to do about it, or an empty verdict when nothing is wrong. The checks run
 * in a fixed order and the first one that fails decides the verdict, so cut-short headers outrank
 * an unknown format or damaged headers.
 */
#include "header_verdict.h"

#include "image_formats.h"

namespace quorvel::check {

// Swaps the leading format name for its article, turning "ELF 64-bit …" into "an ELF 64-bit …".
// Needs a non-null format.
std::string WithArticle(const ImageFacts& facts) {
  const std::string described = Describe(facts);
  const std::string name = facts.format->name;
  return described.rfind(name, 0) == 0 ? facts.format->article + described.substr(name.size())
                                       : described;
}

HeaderVerdict JudgeHeaders(const ImageFacts& facts, const ImageFacts& host) {
  if (facts.truncated) {
    return {"its headers reach past the end of the file: it is cut short",
            "copy or build the driver again: the file is incomplete"};
  }
  if (!facts.format) {
    return {facts.problem.empty() ? "not a library at all" : facts.problem, kGivePath};
  }
  if (!facts.problem.empty()) {
    return {"malformed headers: " + facts.problem,
            "build the driver again: its headers are damaged"};
  }
  // Both formats are known at this point, so each row's phrases can be used.
  if (facts.format != host.format) {
    return {std::string(facts.format->foreign_library) + ": " + host.format->loaded_here,
            facts.format->check_there};
  }
  // For example, a 64-bit file with the same format as a 32-bit host fails here.
  if (facts.bits != host.bits || facts.machine != host.machine) {
    return {"built as " + WithArticle(facts) + "; this program can load only " + WithArticle(host),
            host.format->build_for_machine};
  }
  if (!facts.library)
    return {"a program, not a library", "build the driver as a shared library (-shared)"};
  return {};
}

}  // namespace quorvel::check
