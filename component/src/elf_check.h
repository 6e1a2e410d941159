// Reads what the system's loader would trust in an ELF file's headers, before the loader is let
// near the file. The loader maps every loadable segment as its program header describes it; a
// segment that reaches past the end of a cut-short file is mapped all the same, and the first
// touch of it kills the process (SIGBUS). Checked here first, such a file is only refused.
//
// Pure and bounds-checked: every offset, count and size the headers claim is checked against
// the bytes at hand and the file's size, with overflow in mind, before anything relies on it.
#pragma once

#include <cstdint>
#include <span>

#include "elf_format.h"

namespace quorvel::platform::elf {

// What a process can load, and the running process's own target (shared with the checker).
using quorvel::elf::HostTarget;
using quorvel::elf::Target;

enum class Verdict {
  Loadable,     // a library of the target whose loadable segments all lie within the file
  NotElf,       // no ELF identification
  WrongTarget,  // another class, byte order or machine, or not a shared library
  Malformed,    // header values the format does not allow, or no loadable segment
  PastEnd,      // the headers or a loadable segment reach past the end of the file
  NeedMore,     // `head` ends before the ELF header does: read head_needed bytes
  NeedTable,    // the program header table lies beyond `head`: read table_size bytes at
                // table_offset and pass them as `table`
};

struct Result {
  Verdict verdict;
  // With NeedMore: how many bytes of the file's beginning the check needs (more than it was
  // given, never more than the file holds). Otherwise 0.
  std::uint64_t head_needed = 0;
  // With NeedTable: where the program header table lies, wholly within the file; at most
  // 65535 entries, so a few megabytes whatever the file claims. Otherwise 0.
  std::uint64_t table_offset = 0;
  std::uint64_t table_size = 0;
};

// Checks an ELF file whose first head.size() bytes are `head` and whose size is `file_size`.
// `head` may be the whole file or any beginning of it; bytes of `head` beyond `file_size` are
// ignored. Only the ELF header and the program header table are read: the table from `head`
// when it lies within it, else from `table`, the bytes a NeedTable answer asked for. Where the
// table lies is the file's to say, so it is read where it is rather than with all before it.
Result Check(std::span<const std::uint8_t> head, std::uint64_t file_size, const Target& target,
             std::span<const std::uint8_t> table = {});

}  // namespace quorvel::platform::elf
