// The child's lines: what the child writes the parent reads back as written, and a line the
// child never writes (a driver's scribble over the channel) is refused.
#include "child_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::check {
namespace {

// Each kind of line the protocol helpers build, plus one literal thread line, is fed through Take
// into one Transcript, then every field it lands in is checked; Hello comes first because Take
// refuses anything before it.
TEST(ChildProtocol, EveryLineTheChildWritesIsReadBack) {
  Transcript t;
  // Order matters: LoadFail before LoadOk lets the later line decide loaded while load_message
  // keeps the failure's text, Call(7) followed by Done(7) becomes a timing, and Call(8) with no
  // Done stays the open call.
  const std::string lines[] = {
      protocol::Hello(),
      protocol::LoadFail("Could not load dll", "no such file"),
      protocol::LoadOk(),
      protocol::Slot("Init", true),
      protocol::Slot("Usage", false),
      protocol::TextMissing("Usage"),
      protocol::Text("DriverName", nullptr),
      protocol::Text("DefaultParameters", "port=1 \"x\"\t\xC3\xA9"),
      protocol::Call(7, "Write(\"A B\")"),
      protocol::Done(7, 1500),
      protocol::Init(true),
      protocol::Code(1, 128),
      protocol::Reinit(false),
      protocol::StackFault("DISPLAYDLL_SetPosition", -4),
      protocol::FlagFault(4, 2),
      protocol::FpChange("SetContrast(128)", 895, 2943, 8064, 24448),
      protocol::ReplayLine(14),
      protocol::Replayed(20, 12, 11),
      protocol::Differs(14, "CustomCharIndex(3) = 130, the journal has \"a\nb\""),
      protocol::Unmade("line 15: SetFan() cannot be made"),
      protocol::Unfinished(16, true),
      protocol::Call(8, "Done()"),
      protocol::Quiet(1500),
      "thread 12 -1",
      protocol::Exit(),
      protocol::End(),
  };
  // The streamed message names the line when Take refuses it.
  for (const std::string& line : lines) EXPECT_TRUE(Take(line, t)) << line;
  EXPECT_TRUE(t.hello);
  EXPECT_TRUE(t.load_reported);
  EXPECT_TRUE(t.loaded);  // the last load line counts
  // The two LoadFail arguments come back joined by a tab.
  EXPECT_EQ(t.load_message, "Could not load dll\tno such file");
  // Slots are read back under the name with the DISPLAYDLL_ prefix, e.g. Slot("Init") as
  // "DISPLAYDLL_Init".
  EXPECT_EQ(t.slots.at("DISPLAYDLL_Init"), true);
  EXPECT_EQ(t.slots.at("DISPLAYDLL_Usage"), false);
  // The texts are kept in arrival order: the TextMissing one, the null Text, then the quoted one.
  ASSERT_EQ(t.texts.size(), 3u);
  EXPECT_EQ(t.texts[0].second, "missing");
  EXPECT_EQ(t.texts[1].second, "null");
  EXPECT_EQ(t.texts[2].first, "DefaultParameters");
  const std::string& quoted = t.texts[2].second;
  // The stored text keeps its surrounding quotes, so substr drops one character at each end before
  // Unescaped restores the escaped quotes, tab and high bytes.
  EXPECT_EQ(Unescaped(quoted.substr(1, quoted.size() - 2)), "port=1 \"x\"\t\xC3\xA9");
  ASSERT_EQ(t.timings.size(), 1u);
  EXPECT_EQ(t.timings[0].call, "Write(\"A B\")");
  // Done's 1500 is microseconds: 1500 / 1000 gives 1.5 ms.
  EXPECT_DOUBLE_EQ(t.timings[0].milliseconds, 1.5);
  EXPECT_TRUE(t.init_reported && t.opened);
  EXPECT_TRUE(t.reinit_reported && !t.reopened);
  // Only the code 128 is kept, not the character's number 1.
  EXPECT_EQ(t.codes, std::vector<int>{128});
  ASSERT_EQ(t.stack_faults.size(), 1u);
  EXPECT_EQ(t.stack_faults[0], std::make_pair(std::string("DISPLAYDLL_SetPosition"), -4));
  EXPECT_EQ(t.flag_through, 4);
  EXPECT_EQ(t.flag_before, 2);
  ASSERT_EQ(t.fp_changes.size(), 1u);
  EXPECT_EQ(t.fp_changes[0].what, "SetContrast(128)");
  EXPECT_EQ(t.fp_changes[0].x87_before, 895u);
  EXPECT_EQ(t.fp_changes[0].x87_after, 2943u);
  EXPECT_EQ(t.fp_changes[0].mxcsr_before, 8064u);
  EXPECT_EQ(t.fp_changes[0].mxcsr_after, 24448u);
  EXPECT_EQ(t.replay_line, 14);
  EXPECT_TRUE(t.replayed);
  EXPECT_EQ(t.replayed_calls, 20);
  EXPECT_EQ(t.replay_compared, 12);
  EXPECT_EQ(t.replay_matched, 11);
  EXPECT_EQ(t.difference_line, 14);
  EXPECT_EQ(t.difference, "CustomCharIndex(3) = 130, the journal has \"a\nb\"");
  EXPECT_EQ(t.unmade, "line 15: SetFan() cannot be made");
  EXPECT_EQ(t.unfinished_line, 16);
  EXPECT_TRUE(t.unfinished_returned);
  EXPECT_EQ(t.open_call, 8);  // announced and not done
  EXPECT_EQ(t.calls.at(8), "Done()");
  EXPECT_EQ(t.quiet_ms, 1500);
  // The literal "thread 12 -1" gives 12 ms after the last return and -1 for the time after Init.
  EXPECT_TRUE(t.thread_crashed);
  EXPECT_EQ(t.thread_after_return_ms, 12);
  EXPECT_EQ(t.thread_after_init_ms, -1);
  EXPECT_TRUE(t.exited);
  EXPECT_TRUE(t.ended);
}

// A returned text is being read from its "read" line until the next line of any kind.
TEST(ChildProtocol, ATextIsBeingReadUntilTheNextLine) {
  Transcript t;
  for (const std::string& line : {protocol::Hello(), protocol::Call(1, "DriverName()"),
                                  protocol::Done(1, 3), protocol::Read("DriverName")}) {
    ASSERT_TRUE(Take(line, t)) << line;
  }
  // After Read, reading names the text under way and last_returned the call whose Done came last.
  EXPECT_EQ(t.reading, "DriverName");
  EXPECT_EQ(t.last_returned, "DriverName()");
  ASSERT_TRUE(Take(protocol::Text("DriverName", "x"), t));
  // Any next line, here the text itself, clears reading.
  EXPECT_EQ(t.reading, "");
}

class LinesNeverWritten : public ::testing::TestWithParam<const char*> {};

// Hello and an open Call come first, so a refusal is down to the parameter's own shape.
TEST_P(LinesNeverWritten, AreRefused) {
  Transcript t;
  ASSERT_TRUE(Take(protocol::Hello(), t));
  ASSERT_TRUE(Take(protocol::Call(1, "Init(16, 2, \"\")"), t));
  EXPECT_FALSE(Take(GetParam(), t)) << GetParam();
}

// Each value breaks a real line's shape: a keyword with too few or too many fields, a word where a
// number goes or the reverse, a number too large, a text unquoted or unclosed, "0x" or an empty
// field in fpchange, a line number of 0, or an unknown keyword.
INSTANTIATE_TEST_SUITE_P(
    Lines, LinesNeverWritten,
    ::testing::Values("", "hello?", "load maybe", "load", "slot Init", "slot Init 2",
                      "text DriverName", "text DriverName bare", "text DriverName \"",
                      "call x Init()", "call 2", "done 2 10", "done 1", "done 1 ten",
                      "done 1 99999999999999999999999", "init", "init 2", "reinit yes", "code 1",
                      "code x 5", "stackfault DISPLAYDLL_Init", "stackfault X 1.5", "end now",
                      "ended", "nonsense from the driver", "read", "read Driver Name", "quiet",
                      "quiet soon", "thread 5", "thread x 5", "thread 5 5 5", "exit 0",
                      "flagfault 4", "flagfault 0 0", "flagfault 4 -1", "flagfault four 0",
                      "fpchange 1,2,3,4", "fpchange 1,2,3 Init()", "fpchange 1,2,3,4,5 Init()",
                      "fpchange 1,,3,4 Init()", "fpchange 0x37F,2,3,4 Init()", "line", "line 0",
                      "line x", "replayed 1 2", "replayed 1 2 x", "differs 3 bare",
                      "differs x \"a\"", "unmade bare", "unfinished 4", "unfinished 4 2"));

// Before a hello even well-formed lines are refused and set none of their fields.
TEST(ChildProtocol, NothingCountsBeforeHello) {
  Transcript t;
  EXPECT_FALSE(Take(protocol::LoadOk(), t));
  EXPECT_FALSE(Take(protocol::End(), t));
  EXPECT_FALSE(t.load_reported || t.ended);
}

// Unescaped takes \xNN only with two hex digits: "\x41" becomes 'A' and "\x0a" a newline, while
// "\x4", "\xZZ" and a trailing backslash stay as written.
TEST(ChildProtocol, UnescapedTakesOnlyWholeEscapes) {
  EXPECT_EQ(Unescaped("a\\x41\\x0a"), "aA\n");
  EXPECT_EQ(Unescaped("\\x4"), "\\x4");
  EXPECT_EQ(Unescaped("\\xZZ\\"), "\\xZZ\\");
}

}  // namespace
}  // namespace quorvel::check
