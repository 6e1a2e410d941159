// A journal made again against a driver: the same calls reach it, its results are compared with
// the recorded ones, and the component is left as the calls leave it.
#include "quorvel/app/journal_replay.h"
#include "journal_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "quorvel/app/call_journal.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

using ::testing::ElementsAreArray;

// A journal of a run with the recording driver, and the calls the driver received as its own
// log wrote them.
struct Recording {
  std::string path;
  std::vector<std::string> received;
};

// Records a run with the recording driver: bind, Init 20x4, the settings, a text with every kind
// of byte, a custom character and its code written, Done.
Recording RecordedRun(const testing::TempDir& dir) {
  const std::string path = (dir.Path() / "calls.log").string();
  testing::Recorder recorder("rec_full");
  recorder.Reset();
  std::string error;
  auto journal = TCallJournal::Open(path, error);
  EXPECT_TRUE(journal) << error;
  TQuorvel lcd;
  lcd.SetCallObserver(journal.get());
  BindDriver(lcd, recorder.Path(), journal.get());
  lcd.SetSizeX(20);
  lcd.SetSizeY(4);
  lcd.SetStartParam("rec:2");
  EXPECT_TRUE(lcd.Init());
  lcd.SetContrast(7);
  lcd.SetBackLight(false);
  lcd.WriteAt(2, 3, "Hi \"there\"\x01\xC9");
  lcd.CustomChar(2, {1, 2, 3, 4, 5, 6, 7, 8});
  lcd.WriteAt(0, 0, std::string(1, static_cast<char>(lcd.CharCodes()[2])));
  lcd.Done();
  return {path, recorder.Calls()};
}

TJournal Read(const std::string& text) {
  return testing::ReadJournalText(text);
}

TJournal ReadFile(const std::string& path) {
  return testing::ReadJournalFile(path);
}

// The calls of a journal, as the driver's own log writes them.
std::vector<std::string> CallsOf(const TJournal& journal) {
  std::vector<std::string> calls;
  for (const TJournalEntry& entry : journal.Entries) {
    if (!entry.IsNote) calls.push_back(CallText(DriverCallOf(entry)));
  }
  return calls;
}

TEST(JournalReplay, ARecordedRunReplaysMatchingAndLeavesItsState) {
  testing::TempDir dir;
  const Recording recording = RecordedRun(dir);
  const TJournal journal = ReadFile(recording.path);
  testing::Recorder recorder("rec_full");
  recorder.Reset();
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  std::vector<int> lines;
  TReplayOptions options;
  options.BeforeCall = [&lines](const TJournalEntry& entry) { lines.push_back(entry.Line); };

  const TReplayOutcome outcome = ReplayJournal(lcd, journal, options);
  EXPECT_EQ(outcome.Difference, "");
  EXPECT_EQ(outcome.Unmade, "");
  EXPECT_EQ(outcome.UnfinishedLine, 0);
  // The driver received exactly the recorded run's calls, every argument the same: the binding's
  // three texts, then the journal's calls, the same three among them.
  std::vector<std::string> expected(recording.received.begin(), recording.received.begin() + 3);
  expected.insert(expected.end(), recording.received.begin(), recording.received.end());
  EXPECT_THAT(recorder.Calls(), ElementsAreArray(expected));
  EXPECT_EQ(outcome.Calls, static_cast<int>(CallsOf(journal).size()));
  EXPECT_EQ(lines.size(), CallsOf(journal).size());
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  // Three texts, Init's flag and eight codes had a recorded result, all given again.
  EXPECT_EQ(outcome.Compared, 12);
  EXPECT_EQ(outcome.Matched, 12);
  // The component is left as the run left the one that recorded it.
  EXPECT_TRUE(lcd.Opened());
  EXPECT_EQ(lcd.SizeX(), 20);
  EXPECT_EQ(lcd.SizeY(), 4);
  EXPECT_EQ(lcd.StartParam(), "rec:2");
  EXPECT_EQ(lcd.Contrast(), 7);
  EXPECT_EQ(lcd.Brightness(), 128);
  EXPECT_FALSE(lcd.BackLight());
  EXPECT_EQ(lcd.CharCodes()[2], 203);
  EXPECT_EQ(lcd.PosX(), 0);
  EXPECT_EQ(lcd.PosY(), 0);
}

TEST(JournalReplay, ADriverThatChangedIsToldAtTheFirstDifferentResult) {
  testing::TempDir dir;
  const TJournal journal = ReadFile(RecordedRun(dir).path);
  testing::Recorder changed("rec_own_codes");  // custom character n at code n - 1
  TQuorvel lcd;
  lcd.SetDLLName(changed.Path());
  const TReplayOutcome outcome = ReplayJournal(lcd, journal);
  // Lines 1 and 2 are the header and the binding; the texts differ in the driver's name first.
  EXPECT_EQ(outcome.Difference,
            "line 3: DriverName() = \"Recorder rec_own_codes\", the journal has \"Recorder "
            "rec_full\"");
  EXPECT_EQ(outcome.DifferenceLine, 3);
  EXPECT_EQ(outcome.Compared, 12);
  EXPECT_EQ(outcome.Matched, 3);  // Usage, DefaultParameters and Init's flag
  EXPECT_EQ(outcome.Unmade, "");
}

TEST(JournalReplay, ADifferentCodeIsToldWithItsLine) {
  testing::Recorder recorder("rec_full");
  const TJournal journal = Read(
      "# quorvel journal 1\n"
      "# driver elsewhere.dll\n"
      "Init(16, 2, \"\") = 1  1.0 ms\n"
      "CustomCharIndex(3) = 131  0.3 \u00b5s\n");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  const TReplayOutcome outcome = ReplayJournal(lcd, journal);
  EXPECT_EQ(outcome.Difference, "line 4: CustomCharIndex(3) = 203, the journal has 131");
  EXPECT_EQ(outcome.Calls, 2);
  EXPECT_EQ(outcome.Matched, 1);
  EXPECT_EQ(lcd.CharCodes()[2], 203) << "the state follows the driver, not the journal";
}

struct UnmadeCase {
  const char* driver;
  const char* line;
  const char* told;
};

class UnmadeCall : public ::testing::TestWithParam<UnmadeCase> {};

TEST_P(UnmadeCall, StopsTheReplayWithItsReason) {
  const UnmadeCase& c = GetParam();
  testing::Recorder recorder(c.driver);
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  recorder.Reset();
  const TJournal journal =
      Read(std::string("# quorvel journal 1\nInit(16, 2, \"\") = 1  1.0 ms\n") + c.line +
           "\nDone()  1.0 ms\n");
  const TReplayOutcome outcome = ReplayJournal(lcd, journal);
  EXPECT_EQ(outcome.Unmade, c.told);
  EXPECT_EQ(outcome.Calls, 1);
  EXPECT_THAT(recorder.Calls(), ElementsAreArray({"Init(16,2,\"\",flag=0)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnmadeCall,
    ::testing::Values(UnmadeCase{"rec_required_only", "SetContrast(9)  1.0 \u00b5s",
                                 "line 3: SetContrast(9) cannot be made: the driver does not "
                                 "export DISPLAYDLL_SetContrast"},
                      UnmadeCase{"rec_full", "SetFan()  1.0 \u00b5s",
                                 "line 3: SetFan() cannot be made: DISPLAYDLL_SetFan has a "
                                 "signature of the driver's own, which a host never calls"}));

TEST(JournalReplay, NothingIsMadeWithoutADriver) {
  TQuorvel lcd;
  const TReplayOutcome outcome =
      ReplayJournal(lcd, Read("# quorvel journal 1\nWrite(\"A\")  1.0 \u00b5s\n"));
  EXPECT_EQ(outcome.Unmade, "line 2: Write(\"A\") cannot be made: no driver is bound");
  EXPECT_EQ(outcome.Calls, 0);
}

// A journal whose last call never returned: by default the replay stops short of it; asked to,
// it makes it and tells that it returned this time.
TEST(JournalReplay, TheCallThatNeverReturnedIsMadeOnlyWhenAsked) {
  const std::string text =
      "# quorvel journal 1\nInit(16, 2, \"\") = 1  1.0 ms\nWrite(\"A\")  1.0 \u00b5s\n"
      "Write(\"B\")";
  for (const bool make : {false, true}) {
    testing::Recorder recorder("rec_full");
    TQuorvel lcd;
    lcd.SetDLLName(recorder.Path());
    recorder.Reset();
    TReplayOptions options;
    options.MakeUnfinished = make;
    const TReplayOutcome outcome = ReplayJournal(lcd, Read(text), options);
    EXPECT_EQ(outcome.UnfinishedLine, 4);
    EXPECT_EQ(outcome.UnfinishedReturned, make);
    EXPECT_EQ(outcome.Calls, make ? 3 : 2);
    ASSERT_FALSE(recorder.Calls().empty());
    EXPECT_EQ(recorder.Calls().back(), make ? "Write(\"B\")" : "Write(\"A\")");
  }
}

}  // namespace
}  // namespace quorvel::app
