// Fuzzes the ELF header reader: it must never read outside the bytes it is given, never pass a
// file with a loadable segment past its end, never ask for bytes it already has or the file
// lacks, and reach the verdict of the whole file when fed only what it asks for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "elf_check.h"

namespace {

using quorvel::platform::elf::Check;
using quorvel::platform::elf::Target;
using quorvel::platform::elf::Verdict;

// Wide enough that no sum of two header fields wraps.
__extension__ typedef unsigned __int128 Wide;

// Read apart from the reader, with sums that cannot wrap: every loadable segment of the file
// lies within it. Only asked of a file the reader found loadable.
bool LoadableSegmentsWithin(std::span<const std::uint8_t> file) {
  const bool wide = file[4] == 2;
  const bool big = file[5] == 2;
  const Wide size = file.size();
  bool inside = true;
  auto field = [&](Wide at, unsigned width) -> Wide {
    if (at + width > size) {
      inside = false;
      return 0;
    }
    Wide value = 0;
    for (unsigned i = 0; i < width; ++i) {
      const auto index = static_cast<std::size_t>(big ? at + i : at + width - 1 - i);
      value = (value << 8) | file[index];
    }
    return value;
  };
  const unsigned word = wide ? 8 : 4;
  const Wide table = field(wide ? 32 : 28, word);
  const Wide entry_size = field(wide ? 54 : 42, 2);
  const Wide count = field(wide ? 56 : 44, 2);
  for (Wide i = 0; i < count && inside; ++i) {
    const Wide entry = table + i * entry_size;
    if (field(entry, 4) != 1) continue;
    const Wide offset = field(entry + (wide ? 8 : 4), word);
    const Wide length = field(entry + (wide ? 32 : 16), word);
    if (offset + length > size) return false;
  }
  return inside;
}

void CheckAgainst(std::span<const std::uint8_t> file, const Target& target) {
  const auto whole = Check(file, file.size(), target);
  if (whole.verdict == Verdict::NeedMore || whole.verdict == Verdict::NeedTable ||
      whole.head_needed != 0 || whole.table_size != 0) {
    std::abort();
  }
  if (whole.verdict == Verdict::Loadable && !LoadableSegmentsWithin(file)) std::abort();

  // From an empty head, read only what each answer asks for: the head growing, the table once
  // and no more than its entries.
  std::size_t head = 0;
  std::span<const std::uint8_t> table;
  auto result = Check(file.first(0), file.size(), target);
  while (result.verdict == Verdict::NeedMore || result.verdict == Verdict::NeedTable) {
    if (result.verdict == Verdict::NeedMore) {
      if (result.head_needed <= head || result.head_needed > file.size()) std::abort();
      head = static_cast<std::size_t>(result.head_needed);
    } else {
      if (!table.empty() || result.table_size > 65535u * 56u || result.table_offset > file.size() ||
          result.table_size > file.size() - result.table_offset) {
        std::abort();
      }
      table = file.subspan(static_cast<std::size_t>(result.table_offset),
                           static_cast<std::size_t>(result.table_size));
    }
    result = Check(file.first(head), file.size(), target, table);
  }
  if (result.verdict != whole.verdict) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  CheckAgainst(file, quorvel::platform::elf::HostTarget());
  // A target of the file's own class and byte order, any machine: the deeper paths of every
  // layout, 32-bit and big-endian included.
  if (size > 5) CheckAgainst(file, Target{data[4], data[5], 0});
  return 0;
}
