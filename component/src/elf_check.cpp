#include "elf_check.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

namespace quorvel::platform::elf {

namespace {

// The few values of the format that the check reads; layouts are those of the ELF header and
// program header of each class.
constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kBigEndian = 2;
constexpr std::uint32_t kCurrentVersion = 1;
constexpr std::uint16_t kSharedObject = 3;  // ET_DYN
constexpr std::uint32_t kLoadSegment = 1;   // PT_LOAD
constexpr std::size_t kIdentSize = 16;

struct Layout {
  std::size_t header_size;
  std::size_t phoff_at;  // e_phoff, 4 or 8 bytes wide
  std::size_t phentsize_at;
  std::size_t phnum_at;
  std::size_t entry_size;  // one program header
  std::size_t p_offset_at;
  std::size_t p_filesz_at;
  std::size_t word;  // width of offsets and sizes
};

constexpr Layout kLayout32 = {52, 28, 42, 44, 32, 4, 16, 4};
constexpr Layout kLayout64 = {64, 32, 54, 56, 56, 8, 32, 8};

// Reads an unsigned field of `width` bytes at `at` in the file's byte order. The caller has
// checked that the field lies within `bytes`.
std::uint64_t Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width,
                    bool big_endian) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t index = big_endian ? at + i : at + width - 1 - i;
    value = (value << 8) | bytes[index];
  }
  return value;
}

}  // namespace

Target HostTarget() {
  Target target{};
  target.file_class = sizeof(void*) == 8 ? kClass64 : kClass32;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  target.byte_order = kBigEndian;
#else
  target.byte_order = kLittleEndian;
#endif
#if defined(__x86_64__)
  target.machine = 62;
#elif defined(__i386__)
  target.machine = 3;
#elif defined(__aarch64__)
  target.machine = 183;
#elif defined(__arm__)
  target.machine = 40;
#elif defined(__riscv)
  target.machine = 243;
#elif defined(__powerpc64__)
  target.machine = 21;
#elif defined(__s390x__)
  target.machine = 22;
#else
  target.machine = 0;  // a machine not named here: the loader itself judges it
#endif
  return target;
}

Result Check(std::span<const std::uint8_t> head, std::uint64_t file_size, const Target& target,
             std::span<const std::uint8_t> table) {
  if (head.size() > file_size) head = head.first(static_cast<std::size_t>(file_size));

  // The first `end` bytes must be at hand: past the file's end they never will be; past the
  // head's end the caller reads more.
  auto need = [&](std::uint64_t end) -> std::optional<Result> {
    if (end > file_size) return Result{Verdict::PastEnd};
    if (end > head.size()) return Result{Verdict::NeedMore, end};
    return std::nullopt;
  };

  constexpr std::uint8_t kMagic[] = {0x7F, 'E', 'L', 'F'};
  if (file_size < sizeof kMagic) return {Verdict::NotElf};
  if (auto lacking = need(sizeof kMagic)) return *lacking;
  if (!std::equal(std::begin(kMagic), std::end(kMagic), head.begin())) return {Verdict::NotElf};
  if (auto lacking = need(kIdentSize)) return *lacking;

  const std::uint8_t file_class = head[4];
  const std::uint8_t byte_order = head[5];
  if (file_class != kClass32 && file_class != kClass64) return {Verdict::Malformed};
  if (byte_order != kLittleEndian && byte_order != kBigEndian) return {Verdict::Malformed};
  if (head[6] != kCurrentVersion) return {Verdict::Malformed};
  if (file_class != target.file_class || byte_order != target.byte_order) {
    return {Verdict::WrongTarget};
  }

  const Layout& layout = file_class == kClass64 ? kLayout64 : kLayout32;
  const bool big = byte_order == kBigEndian;
  if (auto lacking = need(layout.header_size)) return *lacking;
  const auto type = static_cast<std::uint16_t>(Field(head, 16, 2, big));
  const auto machine = static_cast<std::uint16_t>(Field(head, 18, 2, big));
  if (target.machine != 0 && machine != target.machine) return {Verdict::WrongTarget};
  if (type != kSharedObject) return {Verdict::WrongTarget};
  if (Field(head, 20, 4, big) != kCurrentVersion) return {Verdict::Malformed};

  const std::uint64_t table_offset = Field(head, layout.phoff_at, layout.word, big);
  const std::uint64_t entry_size = Field(head, layout.phentsize_at, 2, big);
  const std::uint64_t count = Field(head, layout.phnum_at, 2, big);
  if (entry_size != layout.entry_size || count == 0) return {Verdict::Malformed};
  // At most 65535 entries of 56 bytes: the product fits; the sum is checked against the size.
  const std::uint64_t table_size = count * entry_size;
  if (table_offset > file_size || table_size > file_size - table_offset) {
    return {Verdict::PastEnd};
  }
  // The entries: in the head when it reaches that far, else as read apart.
  std::span<const std::uint8_t> entries;
  std::uint64_t first_entry = 0;
  if (table_offset + table_size <= head.size()) {
    entries = head;
    first_entry = table_offset;
  } else if (table.size() >= table_size) {
    entries = table.first(static_cast<std::size_t>(table_size));
  } else {
    return {Verdict::NeedTable, 0, table_offset, table_size};
  }

  bool any_load = false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto entry = static_cast<std::size_t>(first_entry + i * entry_size);
    if (Field(entries, entry, 4, big) != kLoadSegment) continue;
    any_load = true;
    const std::uint64_t offset = Field(entries, entry + layout.p_offset_at, layout.word, big);
    const std::uint64_t size = Field(entries, entry + layout.p_filesz_at, layout.word, big);
    if (offset > file_size || size > file_size - offset) return {Verdict::PastEnd};
  }
  if (!any_load) return {Verdict::Malformed};
  return {Verdict::Loadable};
}

}  // namespace quorvel::platform::elf
