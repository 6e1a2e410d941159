// The checker's reader of driver file headers (ELF and PE, with their export tables) on any
// bytes: it must never read past them (the sanitizers watch), and what it reports must hold
// together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "binary_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto facts = quorvel::check::ReadImage(std::span<const std::uint8_t>(data, size));
  if (facts.format == quorvel::check::ImageFormat::Unknown && !facts.exports.empty()) std::abort();
  if (facts.bits != 0 && facts.bits != 32 && facts.bits != 64) std::abort();
  // Every name comes out of the file, and no file makes the reader hold more than its caps.
  if (facts.exports.size() > quorvel::check::kMostExportNames) std::abort();
  std::size_t name_bytes = 0;
  for (const auto& name : facts.exports) {
    if (name.size() > size) std::abort();
    name_bytes += name.size();
  }
  if (name_bytes > quorvel::check::kMostExportNameBytes) std::abort();
  (void)quorvel::check::Describe(facts);
  return 0;
}
