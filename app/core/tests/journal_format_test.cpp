// The journal's format: what the writer writes, the reader reads back to the same calls, for
// every entry point and every byte; and every line it cannot read is named with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/journal_format.h"
#include "quorvel/entry_points.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

using namespace std::chrono_literals;

// Holds a quote, a backslash and three bytes outside printable ASCII, so one text exercises every
// kind of escape the writer makes: bytes outside printable ASCII must come back as \xNN, and the
// quote is written \x22.
const char kText[] = "Bench \"A\" \\ \x01\x7F\xC9";
// Eight rows, the count CustomChar takes, with values from 0 to 255 so both ends of the row range
// the reader accepts are written and read back.
const std::uint8_t kRows[8] = {0, 1, 2, 4, 8, 16, 31, 255};

// Takes the call by value, fills in what the driver gave back and returns the copy; left defaults
// to 0, which writes no stack note, while nonzero values, negative ones too, add "[left N bytes on
// the stack]".
TDriverCall Returned(TDriverCall call, std::uintptr_t result, std::chrono::nanoseconds duration,
                     std::int32_t left = 0) {
  call.Result = result;
  call.Duration = duration;
  call.StackLeft = left;
  return call;
}

// Calls of every entry point, with arguments at their edges.
std::vector<TDriverCall> EveryKindOfCall() {
  // Each entry point appears at least once, which the round-trip test checks by counting slots;
  // durations run from 0 ns to 3 s so every unit is written. The lowest signed 32-bit value is
  // spelled -2147483647 - 1 because the literal 2147483648 does not fit an int. A result of 0 for
  // Usage is a null text, unlike the empty text given for DefaultParameters.
  return {
      Returned(DriverCall(DISPLAYDLL_SLOT_Init, 255u, 0u, "", nullptr), 0, 35'200'000ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_Init, 16u, 2u, kText, nullptr), 1, 2'500'000'000ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_DriverName), reinterpret_cast<std::uintptr_t>(kText),
               1200ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_Usage), 0, 0ns),  // a null text
      Returned(DriverCall(DISPLAYDLL_SLOT_DefaultParameters), reinterpret_cast<std::uintptr_t>(""),
               100ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_Done), 0, 999'900ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_SetBacklight, 1u), 0, 700ns, 4),
      Returned(DriverCall(DISPLAYDLL_SLOT_SetContrast, 0u), 0, 700ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_SetBrightness, 4294967295u), 0, 700ns, -8),
      Returned(DriverCall(DISPLAYDLL_SLOT_Write, kText), 0, 4100ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_SetPosition, -2147483647 - 1, 2147483647), 0, 1ms),
      Returned(DriverCall(DISPLAYDLL_SLOT_CustomChar, 1, kRows), 0, 31'200ns, 16),
      Returned(DriverCall(DISPLAYDLL_SLOT_CustomChar, -3, nullptr), 0, 3s),
      Returned(DriverCall(DISPLAYDLL_SLOT_ReadKey), 0, 10ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_SetGPO), 0, 10ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_SetFan), 0, 10ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, 8), 255, 300ns),
      Returned(DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, 0), 0, 300ns),
  };
}

TEST(JournalFormat, EveryEntryPointReadsBackToTheSameCall) {
  std::set<int> slots;
  for (const TDriverCall& call : EveryKindOfCall()) {
    // Collects the slots seen so the count at the end proves the list covers the whole contract.
    slots.insert(call.Slot);
    const std::string line = JournalLine(call);
    SCOPED_TRACE(line);
    std::string error;
    // The line number is passed in by the caller and only stored; checking it comes back as 7
    // shows the reader keeps it.
    const auto entry = ReadJournalLine(line, 7, error);
    ASSERT_TRUE(entry) << error;
    EXPECT_FALSE(entry->IsNote);
    EXPECT_TRUE(entry->Returned);
    EXPECT_EQ(entry->Line, 7);
    EXPECT_EQ(entry->Slot, call.Slot);
    EXPECT_EQ(entry->StackLeft, call.StackLeft);
    // The writer must reproduce the very line it wrote from the entry alone, so nothing the line
    // shows may be lost in reading.
    EXPECT_EQ(JournalLine(*entry), line);
    // The call as the driver received it: the same line again, and every word the same where
    // it is no pointer (texts and rows are compared through their line).
    const TDriverCall read = DriverCallOf(*entry);
    // Pointers in the rebuilt call point into the entry, not into kText or kRows, so texts and
    // rows are compared through the words they print rather than by address.
    EXPECT_EQ(CallText(read), CallText(call));
    EXPECT_EQ(ResultText(read), ResultText(call));
  }
  // The slot enum ends with DISPLAYDLL_SLOT_COUNT, so the number of distinct slots must equal it.
  EXPECT_EQ(slots.size(), static_cast<std::size_t>(DISPLAYDLL_SLOT_COUNT))
      << "a call of each entry point is read back";
}

TEST(JournalFormat, ValuesAreReadAsTheDriverReceivedThem) {
  std::string error;
  // \x22 is read back as a quote and \xC9 as that single byte; the duration "35.2 ms" becomes
  // 35'200'000 ns.
  const auto init = ReadJournalLine("Init(16, 2, \"a\\x22b\\xC9\") = 1  35.2 ms", 2, error);
  ASSERT_TRUE(init) << error;
  ASSERT_EQ(init->Arguments.size(), 3u);
  EXPECT_EQ(init->Arguments[0].Number, 16);
  EXPECT_EQ(init->Arguments[1].Number, 2);
  EXPECT_EQ(init->Arguments[2].Text, std::optional<std::string>("a\"b\xC9"));
  ASSERT_TRUE(init->Result);
  EXPECT_EQ(init->Result->Number, 1);
  EXPECT_EQ(init->Duration, 35'200'000ns);

  // CustomChar gives no result, so a line without " = " is accepted here, whereas CustomCharIndex
  // without one is refused.
  const auto rows =
      ReadJournalLine("CustomChar(-2, [4, 10, 10, 21, 21, 10, 10, 4])  3.0 s", 3, error);
  ASSERT_TRUE(rows) << error;
  EXPECT_EQ(rows->Arguments[0].Number, -2);
  const std::array<std::uint8_t, 8> expected{4, 10, 10, 21, 21, 10, 10, 4};
  EXPECT_EQ(rows->Arguments[1].Rows, expected);
  EXPECT_EQ(rows->Duration, 3s);

  // "null" must stay distinct from "": the result is present but holds no text.
  const auto name = ReadJournalLine("DriverName() = null  0.4 \u00b5s", 4, error);
  ASSERT_TRUE(name) << error;
  ASSERT_TRUE(name->Result);
  EXPECT_FALSE(name->Result->Text) << "null is not the empty text";
}

// Every byte a driver can receive in a text, one line each, read back to the same bytes.
TEST(JournalFormat, EveryByteOfATextReadsBack) {
  // Byte 0 is left out because the reader refuses \x00: the driver receives a text only up to its
  // first zero byte.
  for (int byte = 1; byte < 256; ++byte) {
    // Angle brackets around the byte keep spaces and other edge bytes away from the quotes, so a
    // tab, for one, must come back between them after being written as \x09.
    const std::string text = "<" + std::string(1, static_cast<char>(byte)) + ">";
    const std::string line =
        JournalLine(Returned(DriverCall(DISPLAYDLL_SLOT_Write, text.c_str()), 0, 1200ns));
    std::string error;
    const auto entry = ReadJournalLine(line, 2, error);
    ASSERT_TRUE(entry) << line << ": " << error;
    ASSERT_EQ(entry->Arguments.size(), 1u);
    EXPECT_EQ(entry->Arguments[0].Text, text) << line;
  }
}

// A journal the program wrote while driving a real driver reads back line for line.
TEST(JournalFormat, AJournalOfARunReadsBackLineForLine) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "calls.log").string();
  // A real recording driver, so the journal is the one the program writes during an actual run
  // rather than one made by hand.
  testing::Recorder recorder("rec_full");
  {
    // The journal and the display go out of scope at the end of this block, before the file is
    // opened for reading below.
    std::string error;
    auto journal = TCallJournal::Open(path, error);
    ASSERT_TRUE(journal) << error;
    TQuorvel lcd;
    lcd.SetCallObserver(journal.get());
    // Binding writes a "# driver" note, which is why the first entry read back is a note rather
    // than a call.
    BindDriver(lcd, recorder.Path(), journal.get());
    lcd.SetSizeX(20);
    lcd.SetSizeY(4);
    ASSERT_TRUE(lcd.Init());
    lcd.WriteAt(0, 0, "Hi \"there\"\xC9");
    lcd.CustomChar(2, {1, 2, 3, 4, 5, 6, 7, 8});
    lcd.Done();
  }
  std::ifstream in(path, std::ios::binary);
  std::string error;
  const auto journal = ReadJournal(in, error);
  ASSERT_TRUE(journal) << error;
  EXPECT_EQ(journal->Version, 1);
  std::ifstream again(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(again, line);) {
    // Lines may end in CRLF; getline keeps the \r, so it is dropped to compare against what
    // JournalLine writes.
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  // The version header is not an entry, so the file has one line more than the journal has
  // entries.
  ASSERT_EQ(lines.size(), journal->Entries.size() + 1);
  EXPECT_EQ(lines[0], "# quorvel journal 1");
  for (std::size_t i = 0; i < journal->Entries.size(); ++i) {
    EXPECT_EQ(JournalLine(journal->Entries[i]), lines[i + 1]);
    EXPECT_EQ(journal->Entries[i].Line, static_cast<int>(i + 2));
  }
  EXPECT_TRUE(journal->Entries.front().IsNote);
  EXPECT_EQ(journal->Entries.back().Slot, DISPLAYDLL_SLOT_Done);
}

TEST(JournalFormat, TheLastLineMayBeACallThatNeverReturned) {
  // CRLF endings and a last line with no result or duration: the call the program was in when it
  // stopped.
  std::istringstream in("# quorvel journal 1\r\n# driver x.dll\r\nInit(16, 2, \"\")");
  std::string error;
  const auto journal = ReadJournal(in, error);
  ASSERT_TRUE(journal) << error;
  ASSERT_EQ(journal->Entries.size(), 2u);
  // A note is kept without its leading "# ".
  EXPECT_EQ(journal->Entries[0].Note, "driver x.dll");
  EXPECT_FALSE(journal->Entries[1].Returned);
  EXPECT_FALSE(journal->Entries[1].Result);
  EXPECT_EQ(JournalLine(journal->Entries[1]), "Init(16, 2, \"\")");
}

// A journal the reader must refuse, with the error it must give.
struct BadCase {
  const char* name;
  const char* journal;
  const char* error;  // the whole message, or its start when it ends with "..."
};

class BadJournal : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadJournal, IsNamedByItsLineAndReason) {
  std::istringstream in(GetParam().journal);
  std::string error;
  EXPECT_FALSE(ReadJournal(in, error));
  std::string expected = GetParam().error;
  // A trailing "..." is cut off and the rest compared as a prefix, for errors whose wording past
  // the column is not pinned down.
  if (expected.ends_with("...")) {
    expected.resize(expected.size() - 3);
    EXPECT_THAT(error, ::testing::StartsWith(expected));
  } else {
    EXPECT_EQ(error, expected);
  }
}

#define QJ "# quorvel journal 1\n"
// Columns count from 1 at the line's first byte. For "SetPosition(1)" the name takes 11 columns,
// '(' is 12, '1' is 13 and ')' is 14, where a second argument was due; in "Done() 1.0" column 7 is
// the single space where two were expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadJournal,
    ::testing::Values(
        BadCase{"Empty", "",
                "line 1: the journal is empty; it must begin with \"# quorvel journal 1\""},
        BadCase{"FromBeforeVersions", "# driver x.dll\nDone()  1.0 \u00b5s\n",
                "line 1: \"# quorvel journal 1\" was expected: a journal written before its "
                "format had versions, or no journal at all; record it again with this version"},
        BadCase{"NewerVersion", "# quorvel journal 2\n",
                "line 1: a journal of format version 2; this program reads version 1"},
        BadCase{"NoVersion", "# quorvel journal one\n",
                "line 1: \"# quorvel journal one\" names no version of the journal's format"},
        BadCase{"UnknownEntryPoint", QJ "Clear()  1.0 \u00b5s\n",
                "line 2, column 1: \"Clear\" is no entry point of the contract"},
        BadCase{"NoParenthesis", QJ "Done\n",
                "line 2, column 1: \"Done\" is no entry point of the contract"},
        BadCase{"EmptyLine", QJ "\n", "line 2, column 1: an empty line"},
        BadCase{"TooFewArguments", QJ "SetPosition(1)  1.0 \u00b5s\n",
                "line 2, column 14: SetPosition takes 2 arguments, separated by \", \""},
        BadCase{"TooManyArguments", QJ "Write(\"a\", 2)  1.0 \u00b5s\n",
                "line 2, column 10: Write takes 1 argument(s); ')' was expected"},
        BadCase{"NumberForAText", QJ "Write(5)  1.0 \u00b5s\n",
                "line 2, column 7: argument 1 of Write: a text must start with '\"'"},
        BadCase{"UnclosedText", QJ "Write(\"abc)\n",
                "line 2, column 12: argument 1 of Write: a text has no closing '\"'"},
        BadCase{"LowerCaseEscape", QJ "Write(\"\\xc9\")  1.0 \u00b5s\n", "line 2, column 8: ..."},
        BadCase{"ShortEscape", QJ "Write(\"\\x4\")  1.0 \u00b5s\n",
                "line 2, column 8: argument 1 of Write: a backslash in a text must start \\xNN "
                "(two capital hexadecimal digits)"},
        BadCase{"ZeroByte", QJ "Write(\"a\\x00\")  1.0 \u00b5s\n",
                "line 2, column 9: argument 1 of Write: a text cannot hold \\x00: the driver "
                "receives texts up to their first zero byte"},
        BadCase{"RawControlByte", QJ "Write(\"a\tb\")  1.0 \u00b5s\n",
                "line 2, column 9: argument 1 of Write: a byte outside printable ASCII in a text "
                "must be written \\xNN"},
        BadCase{"SevenRows", QJ "CustomChar(1, [1, 2, 3, 4, 5, 6, 7])  1.0 \u00b5s\n",
                "line 2, column 35: argument 2 of CustomChar: a custom character is 8 rows, each "
                "0..255, as [r1, r2, ..., r8]"},
        BadCase{"RowOver255", QJ "CustomChar(1, [1, 2, 3, 4, 5, 6, 7, 256])  1.0 \u00b5s\n",
                "line 2, column 37: ..."},
        BadCase{"SizeOver32Bits", QJ "SetContrast(4294967296)  1.0 \u00b5s\n",
                "line 2, column 13: argument 1 of SetContrast: a number was expected "
                "(0..4294967295)"},
        BadCase{"NegativeLevel", QJ "SetContrast(-1)  1.0 \u00b5s\n", "line 2, column 13: ..."},
        BadCase{"PositionOver32Bits", QJ "SetPosition(2147483648, 1)  1.0 \u00b5s\n",
                "line 2, column 13: argument 1 of SetPosition: a signed number was expected (a "
                "32-bit signed number)"},
        BadCase{"NoResult", QJ "CustomCharIndex(1)  1.0 \u00b5s\n",
                "line 2, column 19: CustomCharIndex gives a result: \" = \" was expected"},
        BadCase{"CodeOver255", QJ "CustomCharIndex(1) = 256  1.0 \u00b5s\n",
                "line 2, column 22: the result of CustomCharIndex: a number was expected "
                "(0..255)"},
        BadCase{"NoDuration", QJ "Done() 1.0 \u00b5s\n",
                "line 2, column 7: two spaces and the call's duration were expected"},
        BadCase{"UnknownUnit", QJ "Done()  1.0 ns\n",
                "line 2, column 13: a duration such as \"4.1 \u00b5s\", \"2.8 ms\" or \"1.0 s\""},
        BadCase{"TrailingText", QJ "Done()  1.0 ms and more\n",
                "line 2, column 15: nothing may follow the call's duration"},
        BadCase{"BadStackNote", QJ "Done()  1.0 ms  [left some bytes on the stack]\n",
                "line 2, column 23: \"[left N bytes on the stack]\" was expected"},
        BadCase{"EndedWithoutHow", QJ "Write(\"a\") ended: \n",
                "line 2, column 19: how the host ended was expected after \" ended: \""},
        BadCase{"UnfinishedCallFollowed", QJ "Init(16, 2, \"\")\nDone()  1.0 ms\n",
                "line 2: the call has no result or duration, yet lines follow it (only the last "
                "line may be a call that never returned)"}),
    [](const auto& test) { return std::string(test.param.name); });
#undef QJ

}  // namespace
}  // namespace quorvel::app
