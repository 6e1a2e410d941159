// The ELF header reader: what it lets through to the loader and what it refuses, on headers
// written here byte by byte and on the real libraries of the build.
#include "elf_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

#include "quorvel/platform.h"
#include "test_support.h"

namespace quorvel::platform::elf {
// Lets gtest print a Verdict by name rather than as a number; gtest finds it by argument-dependent
// lookup, so it sits in Verdict's own namespace.
void PrintTo(Verdict verdict, std::ostream* out) {
  // The names are indexed by the enum's value, so their order must follow the enum's.
  constexpr const char* kNames[] = {"Loadable",  "NotElf",  "WrongTarget",
                                    "Malformed", "PastEnd", "NeedMore"};
  *out << kNames[static_cast<int>(verdict)];
}
}  // namespace quorvel::platform::elf

namespace quorvel::testing {
namespace {

using platform::elf::Check;
using platform::elf::Target;
using platform::elf::Verdict;

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// One program header entry: its type (1 is a loadable segment), and its offset and size in the
// file.
struct Segment {
  std::uint32_t type;
  std::uint64_t offset;
  std::uint64_t file_size;
};

// An ELF file described by its header fields; Bytes() lays it out as the format does.
struct Image {
  // By default the image is a 64-bit little-endian shared object for machine 62, matching kX86_64.
  // Its table follows the 64-byte header, and two loadable segments cover 0 to 0x200, exactly the
  // file's size.
  std::uint8_t file_class = 2;
  std::uint8_t byte_order = 1;
  std::uint8_t ident_version = 1;
  std::uint16_t type = 3;  // shared object
  std::uint16_t machine = 62;
  std::uint32_t version = 1;
  std::uint64_t table_offset = 64;
  std::uint16_t entry_size = 56;
  // Other values let a case claim more or fewer entries than are written.
  int count = -1;  // -1: the number of segments
  std::vector<Segment> segments = {{1, 0, 0x180}, {1, 0x180, 0x80}};
  std::uint64_t file_size = 0x200;

  // Any class other than 1 is laid out with the 64-bit offsets, so an unknown class 3 still gets a
  // readable header.
  std::vector<std::uint8_t> Bytes() const {
    const bool wide = file_class != 1;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file_size));
    // Writes width bytes of value in the image's byte order, dropping any byte past the buffer so
    // a cut file keeps only its front. For example, with order 2, machine 62 at 18 with width 2
    // puts the low byte at 19 and the high byte at 18.
    auto put = [&](std::uint64_t at, std::uint64_t value, int width) {
      if (at >= bytes.size()) return;  // a field placed past the end is not in the file
      for (int i = 0; i < width; ++i) {
        const std::uint64_t index = byte_order == 2 ? at + static_cast<std::uint64_t>(width - 1 - i)
                                                    : at + static_cast<std::uint64_t>(i);
        if (index < bytes.size()) {
          bytes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
      }
    };
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', file_class, byte_order, ident_version};
    for (std::size_t i = 0; i < sizeof ident; ++i) put(i, ident[i], 1);
    put(16, type, 2);
    put(18, machine, 2);
    put(20, version, 4);
    put(wide ? 32 : 28, table_offset, wide ? 8 : 4);
    // The header-size field is fixed at 64 or 52 by class and cannot be changed by a case.
    put(wide ? 52 : 40, wide ? 64 : 52, 2);
    put(wide ? 54 : 42, entry_size, 2);
    put(wide ? 56 : 44, count < 0 ? segments.size() : static_cast<std::uint64_t>(count), 2);
    // Entries are written only when the table starts inside the file. They are spaced 56 or 32
    // bytes apart whatever entry_size says, so a wrong entry_size changes only the header field.
    for (std::size_t i = 0; i < segments.size() && table_offset < bytes.size(); ++i) {
      const std::uint64_t entry = table_offset + i * (wide ? 56 : 32);
      put(entry, segments[i].type, 4);
      put(entry + (wide ? 8 : 4), segments[i].offset, wide ? 8 : 4);
      put(entry + (wide ? 32 : 16), segments[i].file_size, wide ? 8 : 4);
    }
    return bytes;
  }
};

// The 32-bit image keeps the two segments and the 0x200 size; its table of 2 × 32 bytes after the
// 52-byte header ends at 116, well inside the file.
Image Class32() {
  Image image;
  image.file_class = 1;
  image.machine = 3;
  image.table_offset = 52;
  image.entry_size = 32;
  return image;
}

// Class 2, byte order 1 and machine 62, the same as the default Image, so an unchanged image is
// the target's own library.
constexpr Target kX86_64 = {2, 1, 62};

struct CheckCase {
  const char* label;
  Image image;
  Target target;
  Verdict expected;
};

// A default Image altered by one change, so each case shows only the field it is about.
template <typename Change>
Image With(Change change) {
  Image image;
  change(image);
  return image;
}

// The cases are grouped by verdict. The cut files stop in turn inside the last segment, just after
// the 64 + 2 × 56 = 176-byte table, inside the table, inside the header and inside the
// identification.
const CheckCase kCases[] = {
    {"library of the target", Image{}, kX86_64, Verdict::Loadable},
    {"32-bit library of a 32-bit target", Class32(), {1, 1, 3}, Verdict::Loadable},
    {"big-endian library of a big-endian target",
     With([](Image& i) {
       // A big-endian image for machine 22 is loadable only for a target with the same order and
       // machine.
       i.byte_order = 2;
       i.machine = 22;
     }),
     {2, 2, 22},
     Verdict::Loadable},
    {"any machine when the target names none",
     With([](Image& i) { i.machine = 183; }),
     {2, 1, 0},
     Verdict::Loadable},
    {"segment ending exactly at the end", With([](Image& i) { i.segments[1].file_size = 0x80; }),
     kX86_64, Verdict::Loadable},
    {"other segments may reach past the end", With([](Image& i) {
       // A non-loadable segment (type 4) at 0x1000, far past 0x200, is expected to be let through:
       // only loadable segments must lie within the file.
       i.segments.push_back({4, 0x1000, 0x10});
     }),
     kX86_64, Verdict::Loadable},
    {"table right at the end", With([](Image& i) {
       // 0x200 - 112 = 0x190, so the table fills the last 112 bytes, and both segments, ending at
       // 0x110, stay before it.
       i.table_offset = 0x200 - 2 * 56;
       i.segments = {{1, 0, 0x100}, {1, 0x100, 0x10}};
     }),
     kX86_64, Verdict::Loadable},

    {"segment one byte past the end", With([](Image& i) { i.segments[1].file_size = 0x81; }),
     kX86_64, Verdict::PastEnd},
    {"file cut inside the last segment", With([](Image& i) { i.file_size = 0x1F0; }), kX86_64,
     Verdict::PastEnd},
    {"file cut after the table", With([](Image& i) { i.file_size = 64 + 2 * 56; }), kX86_64,
     Verdict::PastEnd},
    {"file cut inside the table", With([](Image& i) { i.file_size = 100; }), kX86_64,
     Verdict::PastEnd},
    {"file cut inside the header", With([](Image& i) { i.file_size = 40; }), kX86_64,
     Verdict::PastEnd},
    {"file cut inside the identification", With([](Image& i) { i.file_size = 10; }), kX86_64,
     Verdict::PastEnd},
    {"empty segment starting past the end", With([](Image& i) {
       // A zero-size segment still counts as past the end, because it starts at 0x201, beyond the
       // 0x200-byte file.
       i.segments[1] = {1, 0x201, 0};
     }),
     kX86_64, Verdict::PastEnd},
    {"segment offset and size overflowing 64 bits", With([](Image& i) {
       // 0x100 + (2^64 - 1 - 0x80) wraps to 0x7F, so the end is only seen as past the file if the
       // sum is checked for overflow.
       i.segments[1] = {1, 0x100, kMax64 - 0x80};
     }),
     kX86_64, Verdict::PastEnd},
    {"segment offset near 2^64", With([](Image& i) {
       // (2^64 - 5) + 8 wraps to 3, again inside the file unless the overflow is caught.
       i.segments[1] = {1, kMax64 - 4, 8};
     }),
     kX86_64, Verdict::PastEnd},
    {"32-bit segment overflowing 32 bits",
     [] {
       Image i = Class32();
       // 0x100 + 0xFFFFFF80 is 0x100000080, beyond 32 bits, and summed in 32 bits it would wrap to
       // 0x80.
       i.segments[1] = {1, 0x100, 0xFFFFFF80};
       return i;
     }(),
     {1, 1, 3},
     Verdict::PastEnd},
    {"table offset past the end", With([](Image& i) { i.table_offset = 0x1000; }), kX86_64,
     Verdict::PastEnd},
    {"table offset overflowing 64 bits", With([](Image& i) { i.table_offset = kMax64 - 16; }),
     kX86_64, Verdict::PastEnd},
    {"more table entries than the file holds", With([](Image& i) { i.count = 0xFFFF; }), kX86_64,
     Verdict::PastEnd},

    {"32-bit library for a 64-bit process", Class32(), kX86_64, Verdict::WrongTarget},
    {"big-endian library for a little-endian process", With([](Image& i) { i.byte_order = 2; }),
     kX86_64, Verdict::WrongTarget},
    {"other machine", With([](Image& i) { i.machine = 183; }), kX86_64, Verdict::WrongTarget},
    {"executable, not a library", With([](Image& i) { i.type = 2; }), kX86_64,
     Verdict::WrongTarget},

    {"unknown class", With([](Image& i) { i.file_class = 3; }), kX86_64, Verdict::Malformed},
    {"unknown byte order", With([](Image& i) { i.byte_order = 0; }), kX86_64, Verdict::Malformed},
    {"unknown identification version", With([](Image& i) { i.ident_version = 0; }), kX86_64,
     Verdict::Malformed},
    {"unknown header version", With([](Image& i) { i.version = 2; }), kX86_64, Verdict::Malformed},
    {"table entries of another size", With([](Image& i) { i.entry_size = 64; }), kX86_64,
     Verdict::Malformed},
    {"no program headers", With([](Image& i) { i.count = 0; }), kX86_64, Verdict::Malformed},
    {"no loadable segment", With([](Image& i) {
       // Neither type 4 nor type 6 is 1, so the file has nothing to load.
       i.segments[0].type = 4;
       i.segments[1].type = 6;
     }),
     kX86_64, Verdict::Malformed},
};

// Shows a case by its label in failure messages instead of dumping the whole Image.
void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.label;
}

class ElfCheck : public ::testing::TestWithParam<CheckCase> {};

// Given the whole file at once, the check must reach its final verdict and ask for no more head.
TEST_P(ElfCheck, GivesTheVerdictOfTheWholeFile) {
  const CheckCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = c.image.Bytes();
  const auto result = Check(bytes, bytes.size(), c.target);
  EXPECT_EQ(result.verdict, c.expected);
  EXPECT_EQ(result.head_needed, 0u);
}

TEST_P(ElfCheck, ReadingOnlyWhatItAsksForReachesTheSameVerdict) {
  // From an empty head, read exactly what each answer asks: the head's asks grow and stay
  // within the file, the table is asked for once, and the end is the verdict of the whole file.
  const CheckCase& c = GetParam();
  const std::vector<std::uint8_t> bytes = c.image.Bytes();
  const std::span<const std::uint8_t> file(bytes);
  // head counts the file's first bytes read so far; table stays empty until the table is asked
  // for.
  std::uint64_t head = 0;
  std::span<const std::uint8_t> table;
  // Check takes the head read so far, the file's full size, the target and, when known, the
  // table's bytes.
  auto result = Check(file.first(0), bytes.size(), c.target);
  for (int rounds = 0; result.verdict == Verdict::NeedMore || result.verdict == Verdict::NeedTable;
       ++rounds) {
    // The bound of eight rounds turns an endless run of asks into a failure.
    ASSERT_LT(rounds, 8);
    if (result.verdict == Verdict::NeedMore) {
      // Each ask for more head must be larger than the last and no longer than the file.
      ASSERT_GT(result.head_needed, head);
      ASSERT_LE(result.head_needed, bytes.size());
      head = result.head_needed;
    } else {
      ASSERT_TRUE(table.empty()) << "the table asked for twice";
      // The table asked for must lie inside the file before it is sliced out of it.
      ASSERT_LE(result.table_offset + result.table_size, bytes.size());
      table = file.subspan(static_cast<std::size_t>(result.table_offset),
                           static_cast<std::size_t>(result.table_size));
    }
    // Every round passes the grown head and, once read, the table.
    result = Check(file.first(static_cast<std::size_t>(head)), bytes.size(), c.target, table);
  }
  EXPECT_EQ(result.verdict, c.expected);
}

// gtest test names may hold only letters, digits and underscores, so the label keeps just its
// letters and digits: "other machine" becomes "othermachine".
INSTANTIATE_TEST_SUITE_P(Cases, ElfCheck, ::testing::ValuesIn(kCases), [](const auto& test_info) {
  std::string label;
  for (char c : std::string(test_info.param.label)) {
    if (std::isalnum(static_cast<unsigned char>(c))) label += c;
  }
  return label;
});

// A PE start, a stub one byte short of the magic, plain text and empty input are all not ELF; the
// last passes no bytes and a size of 0.
TEST(ElfCheck, NotElf) {
  const std::vector<std::uint8_t> pe = {'M', 'Z', 0x90, 0, 3, 0, 0, 0};
  const std::vector<std::uint8_t> stub = {0x7F, 'E', 'L'};
  const std::vector<std::uint8_t> text(100, 'x');
  EXPECT_EQ(Check(pe, pe.size(), kX86_64).verdict, Verdict::NotElf);
  EXPECT_EQ(Check(stub, stub.size(), kX86_64).verdict, Verdict::NotElf);
  EXPECT_EQ(Check(text, text.size(), kX86_64).verdict, Verdict::NotElf);
  EXPECT_EQ(Check({}, 0, kX86_64).verdict, Verdict::NotElf);
}

// A 0x3000-byte file with its table at 0x2000: a 64-byte head cannot hold it, so the answer names
// the table's place and its 2 × 56 bytes.
TEST(ElfCheck, TableBeyondTheHeadAsksForExactlyTheTable) {
  Image image;
  image.file_size = 0x3000;
  image.table_offset = 0x2000;
  const std::vector<std::uint8_t> bytes = image.Bytes();
  const std::span<const std::uint8_t> file(bytes);
  const auto first = Check(file.first(64), bytes.size(), kX86_64);
  EXPECT_EQ(first.verdict, Verdict::NeedTable);
  EXPECT_EQ(first.table_offset, 0x2000u);
  EXPECT_EQ(first.table_size, 2u * 56);
  EXPECT_EQ(Check(file.first(64), bytes.size(), kX86_64, file.subspan(0x2000, 2 * 56)).verdict,
            Verdict::Loadable);
  // A head that reaches over the table needs nothing more.
  EXPECT_EQ(Check(file.first(0x2000 + 2 * 56), bytes.size(), kX86_64).verdict, Verdict::Loadable);
}

// 200 << 30 is 214748364800. Bytes() writes only the header here, because the table offset lies
// beyond its 0x200 bytes, and the header is then cut to 64 bytes.
TEST(ElfCheck, TableAtTheEndOfAHugeFileAsksForTheTableAlone) {
  // A file may place its table anywhere: near the end of 200 GB, the ask is for its 56 bytes,
  // not for all that lies before them.
  const std::uint64_t huge = 200ull << 30;
  Image image;
  image.table_offset = huge - 56;
  image.count = 1;
  std::vector<std::uint8_t> header = image.Bytes();
  header.resize(64);
  const auto first = Check(header, huge, kX86_64);
  ASSERT_EQ(first.verdict, Verdict::NeedTable);
  EXPECT_EQ(first.table_offset, huge - 56);
  EXPECT_EQ(first.table_size, 56u);

  // Its one loadable segment, read from the table alone, within the file or reaching past it.
  for (const std::uint64_t length : {std::uint64_t{56}, std::uint64_t{57}}) {
    // The one entry is little-endian: type 1 at byte 0, offset huge - 56 at bytes 8 to 15 and size
    // at bytes 32 to 39. A length of 56 ends exactly at huge; 57 reaches one byte past it.
    std::vector<std::uint8_t> table(56);
    table[0] = 1;  // PT_LOAD
    for (int i = 0; i < 8; ++i) {
      table[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>((huge - 56) >> (8 * i));
      table[static_cast<std::size_t>(32 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    EXPECT_EQ(Check(header, huge, kX86_64, table).verdict,
              length == 56 ? Verdict::Loadable : Verdict::PastEnd)
        << length;
  }
}

// The bytes run to 0x200 but the stated size is 0x1F0, so the second segment's end at 0x200 lies
// past the file.
TEST(ElfCheck, BytesOfTheHeadBeyondTheFileSizeDoNotCount) {
  // A head longer than the file's stated size is the file's size: the segment is past its end.
  const std::vector<std::uint8_t> bytes = Image{}.Bytes();
  EXPECT_EQ(Check(bytes, 0x1F0, kX86_64).verdict, Verdict::PastEnd);
}

// Reads the whole file as binary; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Each built driver is over 4096 bytes and loadable for the host as it stands. Given all its bytes
// but a stated size of 4096, it is expected to be refused as PastEnd.
TEST(ElfCheck, TheBuildsOwnLibrariesAreLoadableHereAndRefusedCutShort) {
  for (const char* name : {"rec_full", "rec_stripped", "c_driver"}) {
    const std::vector<std::uint8_t> bytes = ReadAll(DriverPath(name));
    ASSERT_GT(bytes.size(), 4096u) << name;
    EXPECT_EQ(Check(bytes, bytes.size(), platform::elf::HostTarget()).verdict, Verdict::Loadable)
        << name;
    EXPECT_EQ(Check(bytes, 4096, platform::elf::HostTarget()).verdict, Verdict::PastEnd) << name;
  }
}

}  // namespace
}  // namespace quorvel::testing
