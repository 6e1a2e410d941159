// PE: DOS stub, signature, file header, optional header, sections, and the export directory.
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "byte_reader.h"
#include "image_formats.h"

namespace quorvel::check {

namespace {

using binary::ByteReader;
using binary::Fits;

bool StartsAsPe(std::span<const std::uint8_t> file) {
  return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
}

void ReadPe(std::span<const std::uint8_t> file, ImageFacts& facts) {
  facts.format = &kPeFormat;
  const ByteReader bytes(file, false);
  const auto pe = bytes.Read(0x3C, 4);
  if (!pe) {
    facts.truncated = true;
    return;
  }
  const auto signature = bytes.Read(*pe, 4);
  if (!signature) {
    facts.truncated = true;
    return;
  }
  if (*signature != 0x00004550) {  // "PE\0\0"
    facts.format = nullptr;
    facts.problem = "an MZ stub without a PE image";
    return;
  }
  const std::uint64_t header = *pe + 4;
  const auto machine = bytes.Read(header, 2);
  const auto sections = bytes.Read(header + 2, 2);
  const auto optional_size = bytes.Read(header + 16, 2);
  const auto characteristics = bytes.Read(header + 18, 2);
  const std::uint64_t optional = header + 20;
  const auto magic = bytes.Read(optional, 2);
  if (!machine || !sections || !optional_size || !characteristics || !magic) {
    facts.truncated = true;
    return;
  }
  facts.machine = static_cast<std::uint16_t>(*machine);
  facts.library = (*characteristics & 0x2000) != 0;  // IMAGE_FILE_DLL
  if (*magic != 0x10B && *magic != 0x20B) {
    facts.problem = "an optional header of unknown kind";
    return;
  }
  facts.bits = *magic == 0x10B ? 32 : 64;
  const std::uint64_t directories = optional + (facts.bits == 32 ? 96 : 112);
  const auto directory_count = bytes.Read(directories - 4, 4);
  const auto export_rva = bytes.Read(directories, 4);
  const auto export_size = bytes.Read(directories + 4, 4);
  const auto import_rva = bytes.Read(directories + 8, 4);
  const std::uint64_t section_table = optional + *optional_size;
  if (!directory_count || !export_rva || !export_size ||
      !Fits(section_table, 40 * *sections, bytes.Size())) {
    facts.truncated = true;
    return;
  }
  const bool exports = *directory_count > 0 && *export_rva != 0;
  const bool imports = *directory_count > 1 && import_rva && *import_rva != 0;
  if (!exports && !imports) return;

  // The sections by address, read once, so that each address is placed by a binary search:
  // a file may claim 65535 sections and as many names.
  struct Section {
    std::uint64_t address, span, raw_size, raw;
  };
  std::vector<Section> by_address;
  by_address.reserve(static_cast<size_t>(*sections));
  for (std::uint64_t i = 0; i < *sections; ++i) {
    const std::uint64_t entry = section_table + 40 * i;
    const auto virtual_size = bytes.Read(entry + 8, 4);
    const auto address = bytes.Read(entry + 12, 4);
    const auto raw_size = bytes.Read(entry + 16, 4);
    const auto raw = bytes.Read(entry + 20, 4);
    if (!virtual_size || !address || !raw_size || !raw) break;  // the table is known to fit
    if (!Fits(*raw, *raw_size, bytes.Size())) {
      facts.truncated = true;  // a section's bytes reach past the end: names may be lost there
      return;
    }
    by_address.push_back({*address, std::max(*virtual_size, *raw_size), *raw_size, *raw});
  }
  // Equal addresses keep their order in the table: the first of them is the one used.
  std::stable_sort(by_address.begin(), by_address.end(),
                   [](const Section& a, const Section& b) { return a.address < b.address; });
  // A relative virtual address to its place in the file, through the section that holds it:
  // the last one starting at or below it (sections of a sound image do not overlap).
  auto to_file = [&](std::uint64_t rva) -> std::optional<std::uint64_t> {
    auto after =
        std::upper_bound(by_address.begin(), by_address.end(), rva,
                         [](std::uint64_t at, const Section& s) { return at < s.address; });
    if (after == by_address.begin()) return std::nullopt;
    const std::uint64_t address = std::prev(after)->address;
    // Of several sections at the same address, the first in the table.
    const Section& holder =
        *std::lower_bound(by_address.begin(), after, address,
                          [](const Section& s, std::uint64_t at) { return s.address < at; });
    if (rva - holder.address >= holder.span) return std::nullopt;
    if (rva - holder.address >= holder.raw_size) return std::nullopt;  // not backed by the file
    return holder.raw + (rva - holder.address);
  };
  if (imports) {
    // The DLLs it imports from, one descriptor of 20 bytes each up to an empty one.
    const auto descriptors = to_file(*import_rva);
    for (std::uint64_t i = 0; descriptors && i < kMostImports; ++i) {
      const auto name_rva = bytes.Read(*descriptors + 20 * i + 12, 4);
      if (!name_rva || *name_rva == 0) break;
      const auto at = to_file(*name_rva);
      if (auto name = at ? bytes.Name(*at) : std::nullopt)
        facts.imports.push_back(std::move(*name));
    }
  }
  if (!exports) return;
  const auto directory = to_file(*export_rva);
  if (!directory || !Fits(*directory, 40, bytes.Size())) {
    facts.truncated = true;
    return;
  }
  const auto names = bytes.Read(*directory + 24, 4);
  const auto name_table = bytes.Read(*directory + 32, 4);
  if (!names || !name_table || *names > 0x10000) {
    facts.problem = "an export directory with impossible values";
    return;
  }
  const auto table = to_file(*name_table);
  if (*names > 0 && (!table || !Fits(*table, 4 * *names, bytes.Size()))) {
    facts.truncated = true;
    return;
  }
  ExportNames collected(facts);
  for (std::uint64_t i = 0; i < *names; ++i) {
    const auto rva = bytes.Read(*table + 4 * i, 4);
    const auto at = rva ? to_file(*rva) : std::nullopt;
    if (!at) continue;
    if (auto name = bytes.Name(*at); name && !collected.Add(std::move(*name))) break;
  }
}

const char* PeMachineName(std::uint16_t machine) {
  switch (machine) {
    case 0x14C:
      return "x86";
    case 0x8664:
      return "x86-64";
    case 0x1C4:
      return "ARM";
    case 0xAA64:
      return "ARM64";
    default:
      return nullptr;
  }
}

}  // namespace

const ImageFormat kPeFormat = {
    .name = "PE",
    .article = "a PE",
    .matches = StartsAsPe,
    .read = ReadPe,
    .machine_name = PeMachineName,
    .library_word = "DLL",
    .program_word = "program",
    .foreign_library = "a Windows DLL",
    .loaded_here = "the Windows program loads Windows DLLs",
    .build_for_machine = "build it as a 32-bit x86 DLL (i686-w64-mingw32-gcc, or MSVC for x86)",
    .check_there =
        "check a Windows driver with quorvel-check.exe, on Windows or under wine "
        "(wine quorvel-check.exe DRIVER.dll)",
};

}  // namespace quorvel::check
