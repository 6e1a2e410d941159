// ELF: identification, header, and the dynamic symbol table named by the section headers.
#include <optional>
#include <utility>

#include "byte_reader.h"
#include "elf_format.h"
#include "image_formats.h"

namespace quorvel::check {

namespace {

using binary::ByteReader;
using binary::Fits;

// The section type whose entries are read for exported names.
constexpr std::uint32_t kDynamicSymbols = 11;  // SHT_DYNSYM

// Sets the format first, so a cut-short or malformed file is still reported as ELF. Each early
// return keeps whatever was read before it.
void ReadElf(std::span<const std::uint8_t> file, ImageFacts& facts) {
  facts.format = &kElfFormat;
  // Too short even for the identification bytes, which counts as cut short rather than unknown.
  if (file.size() < elf::kIdentSize) {
    facts.truncated = true;
    return;
  }
  const std::optional<elf::Identity> identity = elf::Identify(file);
  if (!identity) {
    facts.problem = "an ELF identification with an unknown class or byte order";
    return;
  }
  facts.bits = identity->Bits();
  const bool wide = identity->Wide();
  const elf::Layout& layout = elf::LayoutOf(*identity);
  // Fields are read in the file's own byte order. The reader yields no value when a field runs
  // past the end of the file.
  const ByteReader bytes(file, identity->BigEndian());
  // The width of the word field follows the ELF class; layout.word gives it, for example 8 for a
  // 64-bit file.
  const auto word = static_cast<unsigned>(layout.word);
  const auto type = bytes.Read(elf::kTypeAt, 2);
  const auto machine = bytes.Read(elf::kMachineAt, 2);
  const auto shoff = bytes.Read(layout.shoff_at, word);
  const auto shentsize = bytes.Read(layout.shentsize_at, 2);
  const auto shnum = bytes.Read(layout.shnum_at, 2);
  if (!type || !machine || !shoff || !shentsize || !shnum) {
    facts.truncated = true;
    return;
  }
  facts.machine = static_cast<std::uint16_t>(*machine);
  facts.library = *type == elf::kSharedObject;
  // Having no section headers is not a problem; the file simply has no names to read.
  if (*shnum == 0) return;  // no section headers: no names to read
  const std::uint64_t entry = *shentsize;
  if (entry < layout.section_header_size || *shnum > 0xFFFF) {
    facts.problem = "section headers of an impossible size";
    return;
  }
  // The entry size and the count are both two-byte fields, so their product is at most 65535 ×
  // 65535 and cannot overflow 64 bits.
  if (!Fits(*shoff, entry * *shnum, bytes.Size())) {
    facts.truncated = true;
    return;
  }
  // A field of section header `index` (the table is known to lie within the file).
  auto section = [&](std::uint64_t index, unsigned offset_32, unsigned offset_64, unsigned width_32,
                     unsigned width_64) {
    // The offsets differ by class. For example, a section's file offset is at 16 (4 bytes) in a
    // 32-bit file and at 24 (8 bytes) in a 64-bit one.
    return bytes.Read(*shoff + index * entry + (wide ? offset_64 : offset_32),
                      wide ? width_64 : width_32);
  };
  for (std::uint64_t i = 0; i < *shnum; ++i) {
    // A field that cannot be read compares unequal, so that section is skipped.
    if (section(i, 4, 4, 4, 4) != kDynamicSymbols) continue;
    const auto offset = section(i, 16, 24, 4, 8);
    const auto size = section(i, 20, 32, 4, 8);
    const auto link = section(i, 24, 40, 4, 4);
    const auto symbol_size = section(i, 36, 56, 4, 8);
    // The link field names the section that holds the strings, so it must be an existing header.
    // An entry smaller than 16 or 24 bytes could not hold a symbol.
    if (!offset || !size || !link || !symbol_size || *link >= *shnum ||
        *symbol_size < (wide ? 24u : 16u)) {
      facts.problem = "a dynamic symbol table with impossible values";
      return;
    }
    const auto strings = section(*link, 16, 24, 4, 8);
    const auto strings_size = section(*link, 20, 32, 4, 8);
    if (!strings || !strings_size || !Fits(*offset, *size, bytes.Size()) ||
        !Fits(*strings, *strings_size, bytes.Size())) {
      facts.truncated = true;
      return;
    }
    // Counted rather than stepped to the end, so that no symbol size, however large, can wrap
    // the offset around.
    ExportNames names(facts);
    // For example, a size of 240 with 24-byte symbols gives 10 symbols. A partial entry at the end
    // is ignored by the division.
    const std::uint64_t count = *size / *symbol_size;
    for (std::uint64_t symbol = 0; symbol < count; ++symbol) {
      const std::uint64_t at = *offset + symbol * *symbol_size;
      const auto name = bytes.Read(at, 4);
      // The info byte is at 12 in a 32-bit symbol and at 4 in a 64-bit one. The section index is
      // at 14 and at 6.
      const auto info = bytes.Read(at + (wide ? 4 : 12), 1);
      const auto index = bytes.Read(at + (wide ? 6 : 14), 2);
      // A name offset of zero means the symbol has no name. A section index of zero means the
      // symbol is defined elsewhere.
      if (!name || !info || !index || *name == 0 || *index == 0) continue;  // undefined
      // For example, an info byte of 0x12 gives binding 1 (global) and type 2 (function).
      const unsigned binding = static_cast<unsigned>(*info) >> 4;
      const unsigned kind = static_cast<unsigned>(*info) & 0xF;
      if ((binding != 1 && binding != 2) || kind != 2) continue;  // global or weak functions
      if (*name >= *strings_size) continue;
      // Once Add refuses a name, the limit is reached and names_left_unread is already set, so the
      // rest of the table is skipped.
      if (auto text = bytes.Name(*strings + *name); text && !names.Add(std::move(*text))) break;
    }
    // Only the first dynamic symbol table found is read.
    return;
  }
}

}  // namespace

// The ELF row of the format table. Describe and JudgeHeaders build their text from these phrases.
const ImageFormat kElfFormat = {
    .name = "ELF",
    .article = "an ELF",
    .matches = elf::HasMagic,
    .read = ReadElf,
    .machine_name = elf::MachineName,
    .library_word = "shared library",
    .program_word = "file",
    .foreign_library = "a Linux library",
    .loaded_here = "on Linux the program loads ELF shared libraries",
    .build_for_machine = "build it for this machine's architecture",
    .check_there =
        "check a Linux driver with the Linux quorvel-check (a driver for Windows is "
        "built as a 32-bit x86 DLL)",
};

}  // namespace quorvel::check
