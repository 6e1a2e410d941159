// The header-reading core the component and the checker share: bounds-checked fields and names,
// and the ELF identification, on bytes written here.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "elf_format.h"

namespace quorvel::testing {
namespace {

// Used where an offset must be so large that adding even a small width wraps past zero, and as a
// name offset far beyond any buffer.
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// Nine bytes: four distinct ones so the two byte orders give different values, then "ab" ended by
// the zero at index 6, then "cd" with no zero before the end at index 8.
const std::vector<std::uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 'a', 'b', 0, 'c', 'd'};

// One read of width bytes at offset in the given byte order; value is nullopt when the read must
// be refused because it would leave the nine bytes.
struct FieldCase {
  const char* what;
  std::uint64_t offset;
  unsigned width;
  bool big_endian;
  std::optional<std::uint64_t> value;
};

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, AreReadWithinTheBytesOnly) {
  const binary::ByteReader reader(kBytes, GetParam().big_endian);
  // With nine bytes, a read is allowed only while offset plus width is at most 9: offset 8 and
  // width 1 gives 'd', but width 2 would need index 9.
  EXPECT_EQ(reader.Read(GetParam().offset, GetParam().width), GetParam().value);
}

// Each case is named by its what text. In WrappingOffset, (2^64 - 2) + 4 wraps to 2 in 64-bit
// arithmetic, which is below 9, so the read is still expected to be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fields,
    ::testing::Values(FieldCase{"LittleEndian", 0, 4, false, 0x04030201},
                      FieldCase{"BigEndian", 0, 4, true, 0x01020304},
                      FieldCase{"LastByte", 8, 1, false, 'd'},
                      FieldCase{"OneByteTooFar", 8, 2, false, std::nullopt},
                      FieldCase{"AtTheEnd", 9, 1, false, std::nullopt},
                      // An offset the file claims, so large that adding the width wraps around.
                      FieldCase{"WrappingOffset", kMax64 - 1, 4, false, std::nullopt}),
    [](const ::testing::TestParamInfo<FieldCase>& param) { return std::string(param.param.what); });

// Name(4) reads 'a' and 'b' up to the zero at index 6, and Name(6) starts on that zero, so it
// gives an empty name rather than none.
TEST(ByteReader, NamesEndAtTheirZeroAndNeverRunOffTheBytes) {
  const binary::ByteReader reader(kBytes, false);
  EXPECT_EQ(reader.Name(4), "ab");
  EXPECT_EQ(reader.Name(6), "");
  EXPECT_EQ(reader.Name(7), std::nullopt);  // "cd" has no zero before the end
  EXPECT_EQ(reader.Name(9), std::nullopt);
  EXPECT_EQ(reader.Name(kMax64), std::nullopt);
  // The second argument limits the length: "ab" has two characters, so with a limit of 1 it is
  // refused rather than cut short.
  EXPECT_EQ(reader.Name(4, 1), std::nullopt);  // longer than asked for
}

// bytes is what Identify is given; when identified, bits is 32 or 64 and big_endian is the byte
// order expected.
struct IdentityCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  int bits;  // 0: not identified
  bool big_endian;
};

// Builds size zero bytes that begin with the magic, the class, the byte order and a 1; std::min
// keeps the copy inside the buffer when size is below the seven head bytes.
std::vector<std::uint8_t> Ident(std::uint8_t file_class, std::uint8_t byte_order,
                                std::size_t size = elf::kIdentSize) {
  std::vector<std::uint8_t> bytes(size, 0);
  const std::uint8_t head[] = {0x7F, 'E', 'L', 'F', file_class, byte_order, 1};
  std::copy(std::begin(head), std::begin(head) + std::min(sizeof head, size), bytes.begin());
  return bytes;
}

class Identities : public ::testing::TestWithParam<IdentityCase> {};

// Every case starts with the magic, so HasMagic must pass even where Identify fails. The ASSERT
// stops a case whose presence differs; the header size is 64 for 64-bit and 52 for 32-bit.
TEST_P(Identities, AreTheFormatsOwnOnly) {
  const IdentityCase& c = GetParam();
  EXPECT_TRUE(elf::HasMagic(c.bytes));
  const std::optional<elf::Identity> identity = elf::Identify(c.bytes);
  ASSERT_EQ(identity.has_value(), c.bits != 0);
  if (!identity) return;
  EXPECT_EQ(identity->Bits(), c.bits);
  EXPECT_EQ(identity->BigEndian(), c.big_endian);
  EXPECT_EQ(elf::LayoutOf(*identity).header_size, c.bits == 64 ? 64u : 52u);
}

// ShorterThanTheIdentification has a valid class 2 and order 1 and only drops to 15 bytes, so its
// length alone must make it fail; classes 0 and 3 and order 3 are outside the accepted 1 and 2.
INSTANTIATE_TEST_SUITE_P(Cases, Identities,
                         ::testing::Values(IdentityCase{"Elf32Little", Ident(1, 1), 32, false},
                                           IdentityCase{"Elf64Big", Ident(2, 2), 64, true},
                                           IdentityCase{"ShorterThanTheIdentification",
                                                        Ident(2, 1, 15), 0, false},
                                           IdentityCase{"NoClass", Ident(0, 1), 0, false},
                                           IdentityCase{"UnknownClass", Ident(3, 1), 0, false},
                                           IdentityCase{"UnknownByteOrder", Ident(2, 3), 0, false}),
                         [](const ::testing::TestParamInfo<IdentityCase>& param) {
                           return std::string(param.param.what);
                         });

// Three bytes are too few, a wrong fourth byte fails even with a class and order after it, and an
// 'M','Z' start is another format.
TEST(ElfFormat, MagicIsTheFirstFourBytesExactly) {
  EXPECT_FALSE(elf::HasMagic(std::vector<std::uint8_t>{0x7F, 'E', 'L'}));
  EXPECT_FALSE(elf::HasMagic(std::vector<std::uint8_t>{0x7F, 'E', 'L', 'G', 2, 1}));
  EXPECT_FALSE(elf::HasMagic(std::vector<std::uint8_t>{'M', 'Z', 0, 0}));
}

// The machine this process runs on is one the shared table names, so that neither the
// component nor the checker takes a native library for another machine's.
TEST(ElfFormat, TheHostMachineIsNamed) {
  // HostTarget describes this process, so its class must follow the pointer width: 8-byte pointers
  // mean kClass64.
  const elf::Target host = elf::HostTarget();
  ASSERT_NE(host.machine, 0);
  EXPECT_NE(elf::MachineName(host.machine), nullptr);
  EXPECT_EQ(host.file_class, sizeof(void*) == 8 ? elf::kClass64 : elf::kClass32);
}

}  // namespace
}  // namespace quorvel::testing
