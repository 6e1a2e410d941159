#include "elf_check.h"

#include <cstddef>
#include <optional>

#include "byte_reader.h"

namespace quorvel::platform::elf {

namespace {

using quorvel::elf::Identify;
using quorvel::elf::Identity;
using quorvel::elf::Layout;

constexpr std::uint32_t kCurrentVersion = 1;
constexpr std::uint32_t kLoadSegment = 1;  // PT_LOAD

}  // namespace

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

  if (file_size < quorvel::elf::kMagicSize) return {Verdict::NotElf};
  if (auto lacking = need(quorvel::elf::kMagicSize)) return *lacking;
  if (!quorvel::elf::HasMagic(head)) return {Verdict::NotElf};
  if (auto lacking = need(quorvel::elf::kIdentSize)) return *lacking;

  const std::optional<Identity> identity = Identify(head);
  if (!identity || identity->version != kCurrentVersion) return {Verdict::Malformed};
  if (identity->file_class != target.file_class || identity->byte_order != target.byte_order) {
    return {Verdict::WrongTarget};
  }

  const Layout& layout = quorvel::elf::LayoutOf(*identity);
  if (auto lacking = need(layout.header_size)) return *lacking;
  // Every field read from here on lies within what `need` and the table's bounds have checked.
  const binary::ByteReader header(head, identity->BigEndian());
  auto field = [](const binary::ByteReader& bytes, std::uint64_t at, std::size_t width) {
    return bytes.Read(at, static_cast<unsigned>(width)).value_or(0);
  };
  const auto type = static_cast<std::uint16_t>(field(header, quorvel::elf::kTypeAt, 2));
  const auto machine = static_cast<std::uint16_t>(field(header, quorvel::elf::kMachineAt, 2));
  if (target.machine != 0 && machine != target.machine) return {Verdict::WrongTarget};
  if (type != quorvel::elf::kSharedObject) return {Verdict::WrongTarget};
  if (field(header, quorvel::elf::kVersionAt, 4) != kCurrentVersion) return {Verdict::Malformed};

  const std::uint64_t table_offset = field(header, layout.phoff_at, layout.word);
  const std::uint64_t entry_size = field(header, layout.phentsize_at, 2);
  const std::uint64_t count = field(header, layout.phnum_at, 2);
  if (entry_size != layout.program_header_size || count == 0) return {Verdict::Malformed};
  // At most 65535 entries of 56 bytes: the product fits; the sum is checked against the size.
  const std::uint64_t table_size = count * entry_size;
  if (!binary::Fits(table_offset, table_size, file_size)) return {Verdict::PastEnd};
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

  const binary::ByteReader program_headers(entries, identity->BigEndian());
  bool any_load = false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = first_entry + i * entry_size;
    if (field(program_headers, entry, 4) != kLoadSegment) continue;
    any_load = true;
    const std::uint64_t offset = field(program_headers, entry + layout.p_offset_at, layout.word);
    const std::uint64_t size = field(program_headers, entry + layout.p_filesz_at, layout.word);
    if (!binary::Fits(offset, size, file_size)) return {Verdict::PastEnd};
  }
  if (!any_load) return {Verdict::Malformed};
  return {Verdict::Loadable};
}

}  // namespace quorvel::platform::elf
