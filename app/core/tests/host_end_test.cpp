// How the window tells that the driver's host process ended: the box, the journal's line for the
// call it ended in (read back by the journal's reader), and each end told once. The component's
// HostEnd cannot be set from outside, so these take a THostEnd as the component gives it.
#include <gtest/gtest.h>

#include <sstream>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/host_end.h"
#include "quorvel/app/journal_replay.h"
#include "quorvel/app/window_replay.h"

namespace quorvel::app {
namespace {

const char kReopen[] = "\n\nThe display counts as closed: press Init to open it again.";

struct EndCase {
  const char* name;
  TDriverCall call;  // the call under way (its slot is DISPLAYDLL_SLOT_COUNT for none)
  THostEnd end;
  const char* box;   // without the closing paragraph
  const char* line;  // the journal's completed line (no call under way: the last case only)
};

TDriverCall NoCall() {
  TDriverCall call;
  call.Slot = DISPLAYDLL_SLOT_COUNT;
  return call;
}

const EndCase kEnds[] = {
    {"AccessViolation", DriverCall(DISPLAYDLL_SLOT_Write, "Hello"),
     THostEnd{"Write(\"Hello\")", "access violation (exception 0xC0000005)", false},
     "The driver ended during DISPLAYDLL_Write(\"Hello\"): access violation (exception "
     "0xC0000005)",
     "Write(\"Hello\") ended: access violation (exception 0xC0000005)"},
    {"Signal", DriverCall(DISPLAYDLL_SLOT_Init, 16u, 2u, "", nullptr),
     THostEnd{"Init(16, 2, \"\")", "killed by signal 11 (Segmentation fault)", false},
     "The driver ended during DISPLAYDLL_Init(16, 2, \"\"): killed by signal 11 (Segmentation "
     "fault)",
     "Init(16, 2, \"\") ended: killed by signal 11 (Segmentation fault)"},
    {"Exit", DriverCall(DISPLAYDLL_SLOT_SetBrightness, 200u),
     THostEnd{"SetBrightness(200)", "exited with status 3", false},
     "The driver ended during DISPLAYDLL_SetBrightness(200): exited with status 3",
     "SetBrightness(200) ended: exited with status 3"},
    // A text with bytes the journal escapes: the box names the call as the journal does.
    {"EscapedText", DriverCall(DISPLAYDLL_SLOT_Write, "\x08\"x"),
     THostEnd{"Write(\"\\x08\\x22x\")", "exited with status 1", false},
     "The driver ended during DISPLAYDLL_Write(\"\\x08\\x22x\"): exited with status 1",
     "Write(\"\\x08\\x22x\") ended: exited with status 1"},
    {"Hang", DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, 3),
     THostEnd{"CustomCharIndex(3)", "did not return in 5 s: ended from the window", true},
     "The driver ended during DISPLAYDLL_CustomCharIndex(3): did not return in 5 s: ended from "
     "the window",
     "CustomCharIndex(3) ended: did not return in 5 s: ended from the window"},
    // Words that would break the line are escaped in the journal, which stays readable.
    {"HowOnTwoLines", DriverCall(DISPLAYDLL_SLOT_Done),
     THostEnd{"Done()", "aborted\nassertion failed", false},
     "The driver ended during DISPLAYDLL_Done(): aborted\nassertion failed",
     "Done() ended: aborted\\x0Aassertion failed"},
    {"BetweenCalls", NoCall(), THostEnd{"", "access violation (exception 0xC0000005)", false},
     "The driver ended between calls: access violation (exception 0xC0000005)", ""},
};

class HostEnd : public ::testing::TestWithParam<EndCase> {};
class CallEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(HostEnd, TheBoxSaysWhichCallAndHow) {
  EXPECT_EQ(HostEndBoxText(GetParam().end), std::string(GetParam().box) + kReopen);
}

// The journal's note stands in for a call's line only when no call was under way.
TEST_P(HostEnd, TheJournalNotesAnEndOnlyBetweenCalls) {
  const EndCase& c = GetParam();
  const std::string note = HostEndNote(c.end);
  if (c.end.CallText.empty()) {
    EXPECT_EQ(note, "the driver ended between calls: " + c.end.How);
  } else {
    EXPECT_EQ(note, "");
  }
}

// The unfinished call's line gets the box's words and reads back as a call that never returned
// and says how it ended, line for line.
TEST_P(CallEnd, TheCallsLineIsCompletedAndReadsBack) {
  const EndCase& c = GetParam();
  const std::string line = CallText(c.call) + JournalCallEnd(c.call, &c.end);
  EXPECT_EQ(line, c.line);
  std::string error;
  const auto entry = ReadJournalLine(line, 5, error);
  ASSERT_TRUE(entry) << error;
  EXPECT_FALSE(entry->Returned);
  EXPECT_FALSE(entry->Result);
  ASSERT_TRUE(entry->Ended);
  EXPECT_EQ(*entry->Ended, line.substr(line.find(" ended: ") + 8));
  EXPECT_EQ(entry->Slot, c.call.Slot);
  EXPECT_EQ(JournalLine(*entry), line);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostEnd, ::testing::ValuesIn(kEnds),
                         [](const auto& test) { return std::string(test.param.name); });
// The ends with a call under way: all but the last.
INSTANTIATE_TEST_SUITE_P(Cases, CallEnd,
                         ::testing::ValuesIn(std::begin(kEnds), std::end(kEnds) - 1),
                         [](const auto& test) { return std::string(test.param.name); });

// An end that names another call (the host of an earlier operation) leaves this call's line to
// its own result; no end at all, the same.
TEST(JournalCallEnd, OnlyTheCallTheHostEndedInIsCompletedSo) {
  TDriverCall call = DriverCall(DISPLAYDLL_SLOT_CustomCharIndex, 1);
  call.Result = 201;
  call.Duration = std::chrono::microseconds(3);
  const THostEnd other{"Init(16, 2, \"\")", "exited with status 3", false};
  EXPECT_EQ(JournalCallEnd(call, &other), JournalLineEnd(call));
  EXPECT_EQ(JournalCallEnd(call, nullptr), " = 201  3.0 \xC2\xB5s");
}

// After an ended call the program went on in a new host: lines follow it, and the reader takes
// them. A replay stops before the ended call, which the window does not make again, and says so.
TEST(JournalCallEnd, LinesMayFollowAnEndedCallAndTheReplayStopsThere) {
  std::istringstream in(
      "# quorvel journal 1\n"
      "# driver /d/crash.dll\n"
      "Init(16, 2, \"\") ended: killed by signal 11 (Segmentation fault)\n"
      "# driver /d/crash.dll\n"
      "Init(16, 2, \"\") = 1  2.0 ms\n"
      "Write(\"a\") ended: exited with status 3\n"
      "Done()");
  std::string error;
  const auto journal = ReadJournal(in, error);
  ASSERT_TRUE(journal) << error;
  ASSERT_EQ(journal->Entries.size(), 6u);
  EXPECT_EQ(journal->Entries[1].Ended, "killed by signal 11 (Segmentation fault)");
  EXPECT_TRUE(journal->Entries[3].Returned);
  EXPECT_EQ(journal->Entries[4].Ended, "exited with status 3");
  EXPECT_FALSE(journal->Entries[5].Returned);
  EXPECT_FALSE(journal->Entries[5].Ended);

  TQuorvel lcd;  // nothing bound: the replay must stop before it would need a driver
  const TReplayOutcome outcome = ReplayJournal(lcd, *journal);
  EXPECT_EQ(outcome.UnfinishedLine, 3);
  EXPECT_EQ(outcome.Calls, 0);
  EXPECT_EQ(outcome.Unmade, "");
  EXPECT_EQ(ReplayUnfinishedText(outcome, *journal),
            "The journal's call at line 3, Init(16, 2, \"\"), never returned: the driver ended in "
            "it (killed by signal 11 (Segmentation fault)). It was not made, nor the calls after "
            "it.");
}

// Each end is told once, however many handlers follow before the next binding or Init; after
// one, the same words again are a new end.
TEST(HostEndNotice, TellsEachEndOnce) {
  const THostEnd crash{"Init(16, 2, \"\")", "exited with status 3", false};
  THostEndNotice notice;
  EXPECT_FALSE(notice.Take(std::nullopt));
  const auto told = notice.Take(crash);
  ASSERT_TRUE(told);
  EXPECT_EQ(told->How, crash.How);
  EXPECT_FALSE(notice.Take(crash)) << "a handler after the end, with the end still kept";
  EXPECT_FALSE(notice.Take(crash));
  notice.Rearm();  // Init again, in a new host, which ends the same way
  EXPECT_TRUE(notice.Take(crash));
  EXPECT_FALSE(notice.Take(crash));
  EXPECT_FALSE(notice.Take(std::nullopt));  // an operation that went well
  EXPECT_TRUE(notice.Take(crash));
}

}  // namespace
}  // namespace quorvel::app
