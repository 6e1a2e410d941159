#include "binary_image.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace quorvel::check {

namespace {

// Bounds-checked little- or big-endian reads over the file's bytes.
class Bytes {
 public:
  Bytes(std::span<const std::uint8_t> data, bool big_endian) : data_(data), big_(big_endian) {}

  std::optional<std::uint64_t> Read(std::uint64_t offset, unsigned width) const {
    if (offset > data_.size() || width > data_.size() - offset) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
      const unsigned byte = big_ ? i : width - 1 - i;
      value = value << 8 | data_[static_cast<size_t>(offset) + byte];
    }
    return value;
  }
  // A zero-terminated name starting at `offset`, within the file; empty when it runs off it.
  std::optional<std::string> Name(std::uint64_t offset, size_t longest = 4096) const {
    if (offset >= data_.size()) return std::nullopt;
    std::string name;
    for (size_t i = static_cast<size_t>(offset); i < data_.size(); ++i) {
      if (data_[i] == 0) return name;
      if (name.size() == longest) return std::nullopt;
      name += static_cast<char>(data_[i]);
    }
    return std::nullopt;
  }
  std::uint64_t Size() const { return data_.size(); }

 private:
  std::span<const std::uint8_t> data_;
  bool big_;
};

bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Collects export names up to the caps, noting when it had to stop.
class Names {
 public:
  explicit Names(ImageFacts& facts) : facts_(facts) {}
  // False once a cap is reached: nothing more is worth reading.
  bool Add(std::string name) {
    if (facts_.exports.size() >= kMostExportNames || name.size() > kMostExportNameBytes - bytes_) {
      facts_.names_left_unread = true;
      return false;
    }
    bytes_ += name.size();
    facts_.exports.push_back(std::move(name));
    return true;
  }

 private:
  ImageFacts& facts_;
  size_t bytes_ = 0;
};

// ELF: identification, header, and the dynamic symbol table named by the section headers.
void ReadElf(std::span<const std::uint8_t> file, ImageFacts& facts) {
  facts.format = ImageFormat::Elf;
  if (file.size() < 16) {
    facts.truncated = true;
    return;
  }
  const std::uint8_t cls = file[4];
  const std::uint8_t order = file[5];
  if ((cls != 1 && cls != 2) || (order != 1 && order != 2)) {
    facts.problem = "an ELF identification with an unknown class or byte order";
    return;
  }
  facts.bits = cls == 1 ? 32 : 64;
  const bool wide = cls == 2;
  const Bytes bytes(file, order == 2);
  const unsigned word = wide ? 8 : 4;
  const auto type = bytes.Read(16, 2);
  const auto machine = bytes.Read(18, 2);
  const auto shoff = bytes.Read(wide ? 0x28 : 0x20, word);
  const auto shentsize = bytes.Read(wide ? 0x3A : 0x2E, 2);
  const auto shnum = bytes.Read(wide ? 0x3C : 0x30, 2);
  if (!type || !machine || !shoff || !shentsize || !shnum) {
    facts.truncated = true;
    return;
  }
  facts.machine = static_cast<std::uint16_t>(*machine);
  facts.library = *type == 3;  // ET_DYN
  if (*shnum == 0) return;     // no section headers: no names to read
  const std::uint64_t entry = *shentsize;
  if (entry < (wide ? 64u : 40u) || *shnum > 0xFFFF) {
    facts.problem = "section headers of an impossible size";
    return;
  }
  if (!Fits(*shoff, entry * *shnum, bytes.Size())) {
    facts.truncated = true;
    return;
  }
  // A field of section header `index` (the table is known to lie within the file).
  auto section = [&](std::uint64_t index, unsigned offset_32, unsigned offset_64, unsigned width_32,
                     unsigned width_64) {
    return bytes.Read(*shoff + index * entry + (wide ? offset_64 : offset_32),
                      wide ? width_64 : width_32);
  };
  for (std::uint64_t i = 0; i < *shnum; ++i) {
    if (section(i, 4, 4, 4, 4) != 11u) continue;  // SHT_DYNSYM
    const auto offset = section(i, 16, 24, 4, 8);
    const auto size = section(i, 20, 32, 4, 8);
    const auto link = section(i, 24, 40, 4, 4);
    const auto symbol_size = section(i, 36, 56, 4, 8);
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
    Names names(facts);
    const std::uint64_t count = *size / *symbol_size;
    for (std::uint64_t symbol = 0; symbol < count; ++symbol) {
      const std::uint64_t at = *offset + symbol * *symbol_size;
      const auto name = bytes.Read(at, 4);
      const auto info = bytes.Read(at + (wide ? 4 : 12), 1);
      const auto index = bytes.Read(at + (wide ? 6 : 14), 2);
      if (!name || !info || !index || *name == 0 || *index == 0) continue;  // undefined
      const unsigned binding = static_cast<unsigned>(*info) >> 4;
      const unsigned kind = static_cast<unsigned>(*info) & 0xF;
      if ((binding != 1 && binding != 2) || kind != 2) continue;  // global or weak functions
      if (*name >= *strings_size) continue;
      if (auto text = bytes.Name(*strings + *name); text && !names.Add(std::move(*text))) break;
    }
    return;
  }
}

// PE: DOS stub, signature, file header, optional header, sections, and the export directory.
void ReadPe(std::span<const std::uint8_t> file, ImageFacts& facts) {
  facts.format = ImageFormat::Pe;
  const Bytes bytes(file, false);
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
    facts.format = ImageFormat::Unknown;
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
  const std::uint64_t section_table = optional + *optional_size;
  if (!directory_count || !export_rva || !export_size ||
      !Fits(section_table, 40 * *sections, bytes.Size())) {
    facts.truncated = true;
    return;
  }
  if (*directory_count == 0 || *export_rva == 0) return;  // exports nothing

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
  Names collected(facts);
  for (std::uint64_t i = 0; i < *names; ++i) {
    const auto rva = bytes.Read(*table + 4 * i, 4);
    const auto at = rva ? to_file(*rva) : std::nullopt;
    if (!at) continue;
    if (auto name = bytes.Name(*at); name && !collected.Add(std::move(*name))) break;
  }
}

std::string MachineName(ImageFormat format, std::uint16_t machine) {
  if (format == ImageFormat::Elf) {
    switch (machine) {
      case 3:
        return "x86";
      case 62:
        return "x86-64";
      case 40:
        return "ARM";
      case 183:
        return "AArch64";
      default:
        break;
    }
  } else if (format == ImageFormat::Pe) {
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
        break;
    }
  }
  return "machine " + std::to_string(machine);
}

}  // namespace

ImageFacts ReadImage(std::span<const std::uint8_t> file) {
  ImageFacts facts;
  if (file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F') {
    ReadElf(file, facts);
  } else if (file.size() >= 2 && file[0] == 'M' && file[1] == 'Z') {
    ReadPe(file, facts);
  }
  std::sort(facts.exports.begin(), facts.exports.end());
  facts.exports.erase(std::unique(facts.exports.begin(), facts.exports.end()), facts.exports.end());
  return facts;
}

std::string Describe(const ImageFacts& facts) {
  if (facts.format == ImageFormat::Unknown) return "neither an ELF nor a PE file";
  const bool elf = facts.format == ImageFormat::Elf;
  std::string text = elf ? "ELF" : "PE";
  if (facts.bits) text += " " + std::to_string(facts.bits) + "-bit";
  if (facts.machine) text += " " + MachineName(facts.format, facts.machine);
  text += facts.library ? (elf ? " shared library" : " DLL") : (elf ? " file" : " program");
  return text;
}

ImageFacts HostImage() {
  ImageFacts host;
#ifdef _WIN32
  host.format = ImageFormat::Pe;
  host.bits = 32;
  host.machine = 0x14C;
#else
  host.format = ImageFormat::Elf;
  host.bits = sizeof(void*) == 8 ? 64 : 32;
#if defined(__x86_64__)
  host.machine = 62;
#elif defined(__i386__)
  host.machine = 3;
#elif defined(__aarch64__)
  host.machine = 183;
#elif defined(__arm__)
  host.machine = 40;
#endif
#endif
  host.library = true;
  return host;
}

}  // namespace quorvel::check
