#include "library_headers.h"

#include <algorithm>
#include <iterator>

namespace quorvel::check {

std::vector<std::uint8_t> Elf64Library() {
  std::vector<std::uint8_t> bytes(512, 0);
  const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), bytes.begin());
  bytes[16] = 3;     // ET_DYN
  bytes[18] = 62;    // x86-64
  bytes[0x3A] = 64;  // section header size, with no section headers
  return bytes;
}

std::vector<std::uint8_t> Pe64Library() {
  std::vector<std::uint8_t> bytes(512, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x80;
  const std::uint8_t pe[] = {'P', 'E', 0, 0, 0x64, 0x86};  // x86-64
  std::copy(std::begin(pe), std::end(pe), bytes.begin() + 0x80);
  bytes[0x80 + 4 + 16] = 240;   // optional header size
  bytes[0x80 + 4 + 19] = 0x20;  // IMAGE_FILE_DLL
  bytes[0x80 + 24] = 0x0B;      // PE32+
  bytes[0x80 + 25] = 0x02;
  return bytes;
}

}  // namespace quorvel::check
