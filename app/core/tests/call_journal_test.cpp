// The call journal: its lines, and a journal file written while a driver is driven.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#include "native_test_support.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/platform.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// One case of the table: a duration and the exact text DurationText must give for it.
struct DurationCase {
  std::chrono::nanoseconds duration;
  const char* expected;
};

class Duration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(Duration, RoundsToATenthOfTheFittingUnit) {
  EXPECT_EQ(DurationText(GetParam().duration), GetParam().expected);
}

// 999'949ns is 999.949 µs and prints "999.9 µs", but 999'950ns would round to 1000.0 µs, so it is
// shown as "1.0 ms" instead. 125s stays in seconds because no larger unit is used. A negative
// duration (-5ns) prints as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Duration,
    ::testing::Values(DurationCase{0ns, "0.0 \u00b5s"}, DurationCase{49ns, "0.0 \u00b5s"},
                      DurationCase{50ns, "0.1 \u00b5s"}, DurationCase{1234ns, "1.2 \u00b5s"},
                      DurationCase{999'949ns, "999.9 \u00b5s"},
                      // Rounding up into the next unit shows in that unit.
                      DurationCase{999'950ns, "1.0 ms"}, DurationCase{35'210'000ns, "35.2 ms"},
                      DurationCase{999'950'000ns, "1.0 s"}, DurationCase{2'540'000'000ns, "2.5 s"},
                      DurationCase{125s, "125.0 s"}, DurationCase{-5ns, "0.0 \u00b5s"}));

// The quotes inside the name let the TextResultQuoted case check that a text result is quoted with
// its own quotes escaped as \x22.
const char kName[] = "Bench \"A\"";
// Eight row bytes for the CustomChar case; the expected line lists all eight in order, in decimal,
// inside brackets.
const std::uint8_t kRows[8] = {1, 2, 3, 4, 5, 6, 7, 31};

// The name becomes the test's name suffix through the lambda below; expected is the whole line
// JournalLine must give for call.
struct LineCase {
  const char* name;
  TDriverCall call;
  const char* expected;
};

// Takes the call by value and fills the fields known only after the call returns, so that each
// case fits in one expression. left defaults to 0; the cases show that 0 adds no stack note to the
// line.
TDriverCall With(TDriverCall call, std::uintptr_t result, std::chrono::nanoseconds duration,
                 std::int32_t left = 0) {
  call.Result = result;
  call.Duration = duration;
  call.StackLeft = left;
  return call;
}

class Line : public ::testing::TestWithParam<LineCase> {};

TEST_P(Line, ShowsCallResultAndDuration) {
  EXPECT_EQ(JournalLine(GetParam().call), GetParam().expected);
}

// The same raw Result is shown by slot. Write has no " = " part. Init and CustomCharIndex show a
// number. DriverName and Usage read it as a text pointer, with 0 shown as null. A nonzero
// StackLeft appends the bracketed note after the duration.
INSTANTIATE_TEST_SUITE_P(
    Cases, Line,
    ::testing::Values(
        LineCase{"InitShowsSuccess",
                 With(DriverCall(DISPLAYDLL_SLOT_Init, 16u, 2u, "p=1", nullptr), 1, 35'200'000ns),
                 "Init(16, 2, \"p=1\") = 1  35.2 ms"},
        LineCase{"VoidCallHasNoResult", With(DriverCall(DISPLAYDLL_SLOT_Write, "Hi"), 0, 4100ns),
                 "Write(\"Hi\")  4.1 \u00b5s"},
        LineCase{"CodeResult", With(DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, 1), 176, 300ns),
                 "CustomCharIndex(1) = 176  0.3 \u00b5s"},
        LineCase{"TextResultQuoted",
                 With(DriverCall(DISPLAYDLL_SLOT_DriverName),
                      reinterpret_cast<std::uintptr_t>(kName), 1000ns),
                 "DriverName() = \"Bench \\x22A\\x22\"  1.0 \u00b5s"},
        LineCase{"NullTextResult", With(DriverCall(DISPLAYDLL_SLOT_Usage), 0, 0ns),
                 "Usage() = null  0.0 \u00b5s"},
        LineCase{"NegativePositionSigned",
                 With(DriverCall(DISPLAYDLL_SLOT_SetPosition, -1, 2), 0, 0ns),
                 "SetPosition(-1, 2)  0.0 \u00b5s"},
        LineCase{"RowsListed", With(DriverCall(DISPLAYDLL_SLOT_CustomChar, 8, kRows), 0, 0ns),
                 "CustomChar(8, [1, 2, 3, 4, 5, 6, 7, 31])  0.0 \u00b5s"},
        LineCase{"StackFaultNoted",
                 With(DriverCall(DISPLAYDLL_SLOT_SetContrast, 200u), 0, 700ns, 4),
                 "SetContrast(200)  0.7 \u00b5s  [left 4 bytes on the stack]"}),
    [](const auto& test) { return std::string(test.param.name); });

// The lines after the format's header, which must come first.
std::vector<std::string> ReadLines(const std::string& path) {
  // Binary mode keeps a CR in the line, so the check below sees the bytes actually written.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  // getline splits only on '\n' and drops it, so each line still holds anything before the line
  // feed.
  for (std::string line; std::getline(in, line);) {
    // A text file of the platform's own: on Windows lines end in CR LF.
    const std::string_view line_end = testing::TextLineEnd();
    // This is the line end without its last character. For CR LF that leaves CR; for a lone LF it
    // is empty, and the check and resize below then change nothing.
    const std::string_view before_line_feed = line_end.substr(0, line_end.size() - 1);
    // A bad line becomes a one-element result rather than a failure here, so the mismatch shows in
    // the caller's ElementsAre output.
    if (!line.ends_with(before_line_feed)) return {"no CR LF: " + line};
    line.resize(line.size() - before_line_feed.size());
    lines.push_back(line);
  }
  // An empty file gives no lines and skips the header check.
  if (lines.empty()) return lines;
  // The header must be the first line; otherwise the result is again a single marker line naming
  // what came first.
  if (lines.front() != "# quorvel journal 1") return {"no header before: " + lines.front()};
  lines.erase(lines.begin());
  return lines;
}

// The lines without their durations, each checked to end in one.
std::vector<std::string> WithoutDurations(const std::vector<std::string>& lines) {
  // regex_match must cover the whole line: the call text, two spaces, digits, a dot, one digit and
  // a unit. Group 1 is the call text. The regex is static so it is built only once.
  static const std::regex timed("(.*)  [0-9]+\\.[0-9] (\u00b5s|ms|s)");
  std::vector<std::string> calls;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_match(line, match, timed)) {
      calls.push_back(match[1]);
    } else {
      // Notes such as "# driver ..." carry no duration, so they come out with this prefix; the
      // tests expect it for notes.
      calls.push_back("untimed: " + line);
    }
  }
  return calls;
}

// Reads every byte unchanged, for checks that must see the exact file, header and line ends
// included.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A journal writing to a fresh file.
class JournalFile : public ::testing::Test {
 protected:
  // A failed Open stops each test here and prints the reason Open put into error.
  void SetUp() override {
    std::string error;
    journal_ = TCallJournal::Open(path_, error);
    ASSERT_TRUE(journal_) << error;
  }

  // dir_ is declared before path_; members are initialised in declaration order, so path_ can
  // already use dir_.Path().
  testing::TempDir dir_;
  const std::string path_ = (dir_.Path() / "calls.log").string();
  std::unique_ptr<TCallJournal> journal_;
};

TEST_F(JournalFile, WritesALineForEveryCallOfARun) {
  // The expected lines show this driver answering DriverName with "Recorder rec_full".
  testing::Recorder recorder("rec_full");
  {
    // The file is read inside this scope, while lcd and the journal still exist. So every line
    // must already be in the file as soon as it is written.
    TQuorvel lcd;
    // The observer is set before the DLL name, so the DriverName, Usage and DefaultParameters
    // calls made while binding are journaled too.
    lcd.SetCallObserver(journal_.get());
    journal_->Note("driver rec_full");
    lcd.SetDLLName(recorder.Path());
    lcd.SetSizeX(20);
    lcd.SetSizeY(4);
    ASSERT_TRUE(lcd.Init());
    lcd.WriteAt(0, 0, "Hi");
    lcd.Done();
    // Every line is in the file before the journal goes.
    std::vector<std::string> lines = ReadLines(path_);
    // 1 note, 3 binding queries, 12 Init calls (Init, contrast, brightness, backlight and eight
    // CustomCharIndex), then 3 more: SetPosition, Write and Done. WriteAt(0, 0) reaches the driver
    // as SetPosition(1, 1).
    ASSERT_EQ(lines.size(), 1u + 3u + 12u + 3u);
    // The note has no duration and is removed before WithoutDurations, which would otherwise
    // prefix it with "untimed: ".
    EXPECT_EQ(lines.front(), "# driver rec_full");
    lines.erase(lines.begin());
    EXPECT_THAT(
        WithoutDurations(lines),
        ElementsAre(
            "DriverName() = \"Recorder rec_full\"", "Usage() = \"Any text; it is only recorded\"",
            "DefaultParameters() = \"rec:1\"", "Init(20, 4, \"\") = 1", "SetContrast(128)",
            "SetBrightness(128)", "SetBacklight(1)", "CustomCharIndex(1) = 201",
            "CustomCharIndex(2) = 202", "CustomCharIndex(3) = 203", "CustomCharIndex(4) = 204",
            "CustomCharIndex(5) = 205", "CustomCharIndex(6) = 206", "CustomCharIndex(7) = 207",
            "CustomCharIndex(8) = 208", "SetPosition(1, 1)", "Write(\"Hi\")", "Done()"));
  }
}

TEST_F(JournalFile, NotesEachChangedBindingAndWhyOneFailed) {
  const std::string missing = (dir_.Path() / "missing.dll").string();
  testing::Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetCallObserver(journal_.get());

  BindDriver(lcd, recorder.Path(), journal_.get());
  // The expected lines hold no second note or calls for this, so binding the same name again
  // writes nothing.
  BindDriver(lcd, recorder.Path(), journal_.get());  // the same name binds nothing again
  // The failed binding leaves lcd bound to the recorder. The journal notes the attempt, the reason
  // and the driver still bound, with no call lines between them.
  EXPECT_THROW(BindDriver(lcd, missing, journal_.get()), EQuorvelException);
  EXPECT_EQ(lcd.DLLName(), recorder.Path());

  EXPECT_THAT(
      WithoutDurations(ReadLines(path_)),
      ElementsAre("untimed: # driver " + recorder.Path(), "DriverName() = \"Recorder rec_full\"",
                  "Usage() = \"Any text; it is only recorded\"", "DefaultParameters() = \"rec:1\"",
                  "untimed: # driver " + missing,
                  "untimed: # not bound: Could not find dll file \"" + missing + "\"",
                  "untimed: # still bound: " + recorder.Path()));
}

// Nothing was bound before, so the last note says no driver is bound instead of naming one. No
// observer is set, so only notes appear.
TEST_F(JournalFile, FailedFirstBindingSaysNoDriverIsBound) {
  const std::string missing = (dir_.Path() / "missing.dll").string();
  TQuorvel lcd;
  EXPECT_THROW(BindDriver(lcd, missing, journal_.get()), EQuorvelException);
  EXPECT_THAT(
      ReadLines(path_),
      ElementsAre("# driver " + missing, "# not bound: Could not find dll file \"" + missing + "\"",
                  "# no driver is bound"));
}

// Whether `text` is well-formed UTF-8, read without the journal's own reader.
bool IsUtf8(const std::string& text) {
  // i moves by one whole sequence per step, so each lead byte is judged where a sequence starts.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is
    // 4. Any other byte (a stray continuation byte, or 0xF8 and above) gives 0, which fails. For
    // example 0xC5 >> 5 is 6, so its length is 2.
    const int length = lead < 0x80       ? 1
                       : lead >> 5 == 6  ? 2
                       : lead >> 4 == 14 ? 3
                       : lead >> 3 == 30 ? 4
                                         : 0;
    // A sequence cut off by the end of the text fails too.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return false;
    // The mask keeps the lead's payload bits: 0x7F >> 2 is 0x1F for 2 bytes, 0x0F for 3 and 0x07
    // for 4.
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      // Each continuation byte must be 10xxxxxx and adds six bits.
      if (next >> 6 != 2) return false;
      code = code << 6 | (next & 0x3Fu);
    }
    // These are the smallest values each length may encode, so overlong forms fail. Values past
    // 0x10FFFF and the surrogate range fail too.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// A file name in the system's encoding, with any byte in it, becomes one line of UTF-8.
TEST_F(JournalFile, NotesAreUtf8WhateverBytesTheNameHolds) {
  // Each byte 1 to 255 goes into a name once, line breaks included; byte 0 is left out. With the
  // note below that makes 256 notes, and 256 lines means no byte split a note.
  for (int byte = 1; byte < 256; ++byte) {
    journal_->Note("driver caf" + std::string(1, static_cast<char>(byte)) + ".dll");
  }
  journal_->Note(
      "driver \xC3\xA9\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82.dll");  // cut and out of range
  // The whole file is checked, header included.
  const std::string text = FileText(path_);
  EXPECT_TRUE(IsUtf8(text));
  EXPECT_EQ(ReadLines(path_).size(), 256u);
}

TEST_F(JournalFile, NameInTheSystemsEncodingReadsAsItsCharacters) {
  // The ANSI code page's é on Windows, a UTF-8 file system's elsewhere.
  const std::string name = testing::NativeName(std::filesystem::path(u8"driver caf\u00e9.dll"));
  // The test runs only where that native name converts back to this UTF-8 text.
  if (platform::NativeToUtf8(name) != "driver caf\xC3\xA9.dll") {
    GTEST_SKIP() << "expects a system encoding that holds \u00e9, as the Western code page does";
  }
  journal_->Note(name);
  // The expected line shows bytes with no character written as \x escapes, so the line stays
  // UTF-8.
  journal_->Note("driver caf\x81\x90.dll");  // no character in either encoding
  EXPECT_THAT(ReadLines(path_),
              ElementsAre("# driver caf\u00e9.dll", "# driver caf\\x81\\x90.dll"));
}

// A device that takes no byte, as a full disk.
std::unique_ptr<TCallJournal> FullJournal() {
  // The first path that Open accepts is used; errors are ignored. If neither opens, the result is
  // null and the tests skip.
  for (const char* path : {"/dev/full", "Z:\\dev\\full"}) {
    std::string error;
    if (auto journal = TCallJournal::Open(path, error)) return journal;
  }
  return nullptr;
}

TEST(JournalFailure, IsToldOnceBeforeTheCallAndTheDriverStillGetsEveryCall) {
  auto journal = FullJournal();
  if (!journal) GTEST_SKIP() << "no device that is always full";
  std::vector<std::string> told;
  std::vector<std::string> calls_when_told;
  testing::Recorder recorder("rec_full");
  // The handler also records the driver's calls at that moment, which shows whether the report
  // came before the driver was reached.
  journal->OnFailure([&](const std::string& message) {
    told.push_back(message);
    calls_when_told = recorder.Calls();
  });
  TQuorvel lcd;
  lcd.SetCallObserver(journal.get());
  // The note that binding writes is the first line written, so it is the one the message names.
  BindDriver(lcd, recorder.Path(), journal.get());
  ASSERT_TRUE(lcd.Init());
  lcd.WriteAt(0, 0, "Hi");

  // Every later line fails as well, yet the failure is reported only once.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_THAT(told[0], ::testing::HasSubstr("Could not write the call journal"));
  EXPECT_THAT(told[0], ::testing::HasSubstr("No space left on device"));
  EXPECT_THAT(told[0],
              ::testing::EndsWith("the line it could not write: # driver " + recorder.Path()));
  EXPECT_TRUE(calls_when_told.empty()) << "told after the driver was called";
  // TakeFailure hands the same message back once, and an empty string after that.
  EXPECT_EQ(journal->TakeFailure(), told[0]);
  EXPECT_EQ(journal->TakeFailure(), "");
  // Writing failed, but the driver still received the calls.
  EXPECT_THAT(recorder.Calls(), ::testing::Contains("Write(\"Hi\")"));
}

TEST(JournalFailure, CallLineLostIsNamedBeforeTheCallIsMade) {
  auto journal = FullJournal();
  if (!journal) GTEST_SKIP() << "no device that is always full";
  testing::Recorder recorder("rec_full");
  TQuorvel lcd;
  // The observer is set only after binding, so the binding's calls are not journaled and Init's
  // line is the first one to fail.
  lcd.SetDLLName(recorder.Path());  // bound before the journal, which then fails on Init
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  lcd.SetCallObserver(journal.get());
  // This clears the binding's calls, so calls_when_told can be empty only if Init had not yet
  // reached the driver.
  recorder.Reset();
  std::string told;
  std::vector<std::string> calls_when_told;
  journal->OnFailure([&](const std::string& message) {
    told = message;
    calls_when_told = recorder.Calls();
  });
  ASSERT_TRUE(lcd.Init());
  // The named line has no " = 1" and no duration: it is the text written before the call.
  EXPECT_THAT(told, ::testing::EndsWith("the line it could not write: Init(16, 2, \"\")"));
  EXPECT_TRUE(calls_when_told.empty());
}

// A file name may hold any byte but "/": one with line breaks must not add lines that pass for
// calls the driver never received.
TEST_F(JournalFile, NoteStaysOnOneLine) {
  // LF, CR, tab, DEL and ESC each become a \xNN escape. The forged Init text therefore stays
  // inside the one note line.
  journal_->Note("driver /tmp/x\nInit(16, 2, \"\") = 1\r\t\x7F\x1B.dll");
  EXPECT_THAT(ReadLines(path_),
              ElementsAre("# driver /tmp/x\\x0AInit(16, 2, \"\") = 1\\x0D\\x09\\x7F\\x1B.dll"));
}

// A driver that leaves the floating-point control state changed is told once per binding, after
// the call that changed it, from what to what; the start-up code's change after the binding.
TEST_F(JournalFile, TellsOnceWhichCallChangedTheFloatingPointState) {
  TQuorvel lcd;
  journal_->Follow(lcd);
  lcd.SetCallObserver(journal_.get());
  // One driver changes the state in Init and the other while it is loaded; each binding must give
  // exactly one note.
  for (const char* driver : {"faulty_fp_init", "faulty_fp_load"}) {
    BindDriver(lcd, testing::DriverPath(driver), journal_.get());
    lcd.SetSizeX(16);
    lcd.SetSizeY(2);
    ASSERT_TRUE(lcd.Init());
    // This Init goes through the same call again, yet no second note is expected.
    ASSERT_TRUE(lcd.Init());  // told once only
  }
  std::vector<std::string> notes;
  for (const std::string& line : ReadLines(path_)) {
    // Only the notes mention the floating-point state, so the word picks them out from the call
    // lines.
    if (line.find("floating-point") != std::string::npos) notes.push_back(line);
  }
  // On failure this prints every line.
  ASSERT_EQ(notes.size(), 2u) << ::testing::PrintToString(ReadLines(path_));
  EXPECT_EQ(notes[0],
            "# Init(16, 2, \"\") changed the floating-point control state: x87 control word "
            "0x037F before, 0x0B7F after; MXCSR 0x1F80 before, 0x5F80 after; the program put it "
            "back");
  EXPECT_EQ(notes[1],
            "# loading the driver (its start-up code) changed the floating-point control state: "
            "x87 control word 0x037F before, 0x0F7F after; MXCSR 0x1F80 before, 0x7F80 after; the "
            "program put it back");
}

// A null journal is accepted: binding still works, and a failed binding still throws.
TEST(Journal, BindingWithoutAJournalStillBindsAndRaises) {
  testing::TempDir dir;
  testing::Recorder recorder("rec_full");
  TQuorvel lcd;
  BindDriver(lcd, recorder.Path(), nullptr);
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
  EXPECT_THROW(BindDriver(lcd, (dir.Path() / "missing.dll").string(), nullptr), EQuorvelException);
}

TEST_F(JournalFile, CallIsInTheFileBeforeItIsMade) {
  TDriverCall call = DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, 3);
  // The file already holds the call text with no line end. So it is written before the call
  // returns, and kept open for the result.
  journal_->DriverCalling(call);
  const std::string header = "# quorvel journal 1" + std::string(testing::TextLineEnd());
  EXPECT_EQ(FileText(path_), header + "CustomCharIndex(3)");
  call.Result = 131;
  call.Duration = std::chrono::nanoseconds(2500);
  // This completes the same line with " = 131", two spaces, the duration (2500ns is "2.5 µs") and
  // the line end.
  journal_->DriverCalled(call);
  EXPECT_EQ(FileText(path_),
            header + "CustomCharIndex(3) = 131  2.5 \u00b5s" + std::string(testing::TextLineEnd()));
}

TEST(Journal, OpeningEmptiesAnEarlierFile) {
  testing::TempDir dir;
  const std::string path = dir.WriteFile("calls.log", "old line\n");
  std::string error;
  auto journal = TCallJournal::Open(path, error);
  ASSERT_TRUE(journal) << error;
  journal->Note("new");
  // The old line is gone; the header comes first, as ReadLines checks, and the note alone follows
  // it.
  EXPECT_THAT(ReadLines(path), ElementsAre("# new"));
}

TEST(Journal, UnwritablePathGivesTheReason) {
  testing::TempDir dir;
  std::string error;
  // The parent folder does not exist, so Open gives null and puts a reason in error.
  EXPECT_EQ(TCallJournal::Open((dir.Path() / "missing" / "calls.log").string(), error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quorvel::app
