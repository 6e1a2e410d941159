// The checker's reader of driver file headers (each format's row, with the export tables) on any
// bytes: it must never read past them (the sanitizers watch), and what it reports must hold
// together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "binary_image.h"
#include "elf_format.h"
#include "image_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const auto facts = quorvel::check::ReadImage(file);
  if (!facts.format && !facts.exports.empty()) std::abort();
  if (facts.bits != 0 && facts.bits != 32 && facts.bits != 64) std::abort();
  // The checker and the component identify ELF files alike: a file the checker read a class
  // from is one the shared identification accepts, with that class.
  if (facts.format == &quorvel::check::kElfFormat && facts.bits != 0) {
    const auto identity = quorvel::elf::Identify(file);
    if (!identity || identity->Bits() != facts.bits) std::abort();
  }
  if (facts.format && !facts.format->matches(file)) std::abort();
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
