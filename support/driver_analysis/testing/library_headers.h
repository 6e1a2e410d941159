// Files that tests make: the bare headers of libraries this program cannot load.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::check {

// The headers of a 64-bit x86 ELF shared object and of a 64-bit x86 PE DLL, with no sections:
// for the Windows program, another platform's library and another machine's; for the Linux one,
// the PE DLL is another platform's.
std::vector<std::uint8_t> Elf64Library();
std::vector<std::uint8_t> Pe64Library();

}  // namespace quorvel::check
