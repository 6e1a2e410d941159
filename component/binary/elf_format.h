// What the component's loadability check and the checker's header reader both know of ELF:
// the identification, where the header's fields lie in each class, and the machines a host
// can be. One table of host machines, so that both agree on what "this machine" is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quorvel::elf {

constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kBigEndian = 2;
constexpr std::uint16_t kSharedObject = 3;  // ET_DYN
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kIdentSize = 16;

// The file begins with the ELF magic number.
bool HasMagic(std::span<const std::uint8_t> bytes);

// The identification's class and byte order, both of known values.
struct Identity {
  std::uint8_t file_class;  // kClass32 or kClass64
  std::uint8_t byte_order;  // kLittleEndian or kBigEndian
  std::uint8_t version;     // as the file gives it: 1 in every file the format allows
  bool Wide() const { return file_class == kClass64; }
  bool BigEndian() const { return byte_order == kBigEndian; }
  int Bits() const { return Wide() ? 64 : 32; }
};

// The identification of `bytes`, or nothing when they hold fewer than kIdentSize bytes or a
// class or byte order the format does not define. The magic number is the caller's to test.
std::optional<Identity> Identify(std::span<const std::uint8_t> bytes);

// Where the ELF header's fields lie, and the sizes of its tables' entries, in one class.
struct Layout {
  std::size_t header_size;
  std::size_t word;  // width of addresses, offsets and sizes
  std::size_t phoff_at, phentsize_at, phnum_at;
  std::size_t shoff_at, shentsize_at, shnum_at;
  std::size_t program_header_size;  // one program header
  std::size_t p_offset_at, p_filesz_at;
  std::size_t section_header_size;  // one section header, at the least
};
constexpr std::size_t kTypeAt = 16;
constexpr std::size_t kMachineAt = 18;
constexpr std::size_t kVersionAt = 20;

const Layout& LayoutOf(const Identity& identity);

// What a process can load: ELF class, byte order and machine.
struct Target {
  std::uint8_t file_class;  // kClass32 or kClass64
  std::uint8_t byte_order;  // kLittleEndian or kBigEndian
  std::uint16_t machine;    // e_machine; 0 accepts any machine
};

// The running process's own target; machine 0 on a machine the table does not name.
Target HostTarget();

// The name of a machine the host table knows ("x86-64", "AArch64", ...), or nullptr.
const char* MachineName(std::uint16_t machine);

}  // namespace quorvel::elf
