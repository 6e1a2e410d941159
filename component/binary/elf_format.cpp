/*
 * Recognises an ELF file by its magic, reads its class and byte order from the identification
 * bytes, picks the header layout that class uses, and describes the running process as the same
 * kind of target, so a driver file can be compared with this host and its machine named in
 * reports.
 */
#include "elf_format.h"

#include <algorithm>
#include <iterator>

namespace quorvel::elf {

namespace {

// Header offsets and sizes for 32-bit and 64-bit files, in the field order of Layout; LayoutOf
// chooses between them.
constexpr Layout kLayout32 = {52, 4, 28, 42, 44, 32, 46, 48, 32, 4, 16, 40};
constexpr Layout kLayout64 = {64, 8, 32, 54, 56, 40, 58, 60, 56, 8, 32, 64};

// Every machine a host may be, by e_machine, with its name in reports.
struct Machine {
  std::uint16_t number;
  const char* name;
};
constexpr Machine kMachines[] = {
    {3, "x86"},      {62, "x86-64"},    {40, "ARM"},   {183, "AArch64"},
    {243, "RISC-V"}, {21, "PowerPC64"}, {22, "S/390"},
};

// This process's machine, as the compiler names it.
constexpr std::uint16_t kHostMachine =
#if defined(__x86_64__)
    62;
#elif defined(__i386__)
    3;
#elif defined(__aarch64__)
    183;
#elif defined(__arm__)
    40;
#elif defined(__riscv)
    243;
#elif defined(__powerpc64__)
    21;
#elif defined(__s390x__)
    22;
#else
    // Zero matches no entry in kMachines, so MachineName gives nullptr for it.
    0;  // a machine not named here: the loader itself judges it
#endif

}  // namespace

bool HasMagic(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kMagic[kMagicSize] = {0x7F, 'E', 'L', 'F'};
  // The size check comes first, so a span shorter than the magic is refused instead of read past
  // its end.
  return bytes.size() >= kMagicSize &&
         std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin());
}

std::optional<Identity> Identify(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kIdentSize) return std::nullopt;
  const Identity identity{bytes[4], bytes[5], bytes[6]};
  // Only the two known classes and byte orders pass, so LayoutOf always has one of its two layouts
  // to give.
  if (identity.file_class != kClass32 && identity.file_class != kClass64) return std::nullopt;
  if (identity.byte_order != kLittleEndian && identity.byte_order != kBigEndian) {
    return std::nullopt;
  }
  return identity;
}

const Layout& LayoutOf(const Identity& identity) {
  return identity.Wide() ? kLayout64 : kLayout32;
}

Target HostTarget() {
  Target target{};
  target.file_class = sizeof(void*) == 8 ? kClass64 : kClass32;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  target.byte_order = kBigEndian;
#else
  target.byte_order = kLittleEndian;
#endif
  target.machine = kHostMachine;
  return target;
}

const char* MachineName(std::uint16_t machine) {
  const auto* found = std::find_if(std::begin(kMachines), std::end(kMachines),
                                   [machine](const Machine& m) { return m.number == machine; });
  return found == std::end(kMachines) ? nullptr : found->name;
}

}  // namespace quorvel::elf
