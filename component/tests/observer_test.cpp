// The call observer: it sees every call that reaches the driver, exactly as the driver got it,
// with the result, and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Keeps each call as text at once: what the record points to is gone after the notification.
class Seen final : public TCallObserver {
 public:
  void DriverCalling(const TDriverCall& call) override {
    if (!calling.empty()) unpaired = true;
    calling = CallText(call);
  }
  void DriverCalled(const TDriverCall& call) override {
    // Told before and after, with the same arguments.
    if (calling != CallText(call)) unpaired = true;
    calling.clear();
    std::string line = CallText(call);
    if (call.Slot == DISPLAYDLL_SLOT_Init || call.Slot == DISPLAYDLL_SLOT_CustomCharIndex) {
      line += " = " + std::to_string(call.Result);
    } else if (call.Slot == DISPLAYDLL_SLOT_DriverName || call.Slot == DISPLAYDLL_SLOT_Usage ||
               call.Slot == DISPLAYDLL_SLOT_DefaultParameters) {
      line += " = " + LoggedText(reinterpret_cast<const char*>(call.Result));
    }
    if (call.StackLeft != 0) line += " left " + std::to_string(call.StackLeft);
    lines.push_back(line);
    if (call.Duration.count() < 0) negative_duration = true;
  }
  std::vector<std::string> lines;
  bool negative_duration = false;
  std::string calling;  // told of, not yet returned
  bool unpaired = false;
};

struct ObservedCase {
  const char* name;
  const char* driver;
  std::function<void(TQuorvel&)> run;  // on a bound component, the observer attached
  std::vector<std::string> expected;
};

class Observed : public ::testing::TestWithParam<ObservedCase> {};

TEST_P(Observed, SeesEveryCallAsTheDriverGotIt) {
  const ObservedCase& c = GetParam();
  Recorder recorder(c.driver);
  TQuorvel lcd;
  Seen seen;
  lcd.SetCallObserver(&seen);
  lcd.SetDLLName(recorder.Path());
  recorder.Reset();
  seen.lines.clear();

  c.run(lcd);

  EXPECT_THAT(seen.lines, ElementsAreArray(c.expected));
  // One notification per call the driver logged, in the same order.
  EXPECT_EQ(seen.lines.size(), recorder.Calls().size());
  EXPECT_FALSE(seen.negative_duration);
  EXPECT_FALSE(seen.unpaired);
}

const TCustomCharRows kArrow = {4, 14, 31, 4, 4, 4, 4, 0};

std::vector<std::string> InitLines(const std::string& init) {
  std::vector<std::string> lines = {init, "SetContrast(128)", "SetBrightness(128)",
                                    "SetBacklight(1)"};
  for (int n = 1; n <= 8; ++n) {
    lines.push_back("CustomCharIndex(" + std::to_string(n) + ") = " + std::to_string(200 + n));
  }
  return lines;
}

std::vector<std::string> Then(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Observed,
    ::testing::Values(
        ObservedCase{"TypicalRun", "rec_full",
                     [](TQuorvel& lcd) {
                       lcd.SetSizeX(16);
                       lcd.SetSizeY(2);
                       lcd.SetStartParam("port=\"1\"");
                       lcd.Init();
                       lcd.WriteAt(0, 0, "Hello");
                       lcd.WriteAt(3, 1, "\xC4\t");
                       lcd.CustomChar(0, kArrow);
                       lcd.SetBackLight(false);
                       lcd.Done();
                     },
                     Then(InitLines("Init(16, 2, \"port=\\x221\\x22\") = 1"),
                          {"SetPosition(1, 1)", "Write(\"Hello\")", "SetPosition(4, 2)",
                           "Write(\"\\xC4\\x09\")", "CustomChar(1, [4, 14, 31, 4, 4, 4, 4, 0])",
                           "SetBacklight(0)", "Done()"})},
        // Widths as sent: a size is its low byte, a position 32-bit signed.
        ObservedCase{"WidthsAsSent", "rec_full",
                     [](TQuorvel& lcd) {
                       lcd.SetSizeX(300);
                       lcd.SetSizeY(-1);
                       lcd.Init();
                       lcd.CustomChar(-1, kArrow);
                       lcd.SetContrast(255);
                     },
                     Then(InitLines("Init(44, 255, \"\") = 1"),
                          {"CustomChar(0, [4, 14, 31, 4, 4, 4, 4, 0])", "SetContrast(255)"})},
        ObservedCase{"FailedInitIsTheOnlyCall",
                     "rec_init_fails",
                     [](TQuorvel& lcd) {
                       lcd.Init();
                       lcd.Write("dropped");
                       lcd.Done();
                     },
                     {"Init(0, 0, \"\") = 0"}},
        // Nothing is seen of what never reaches the driver.
        ObservedCase{"ClosedDisplayShowsNothing",
                     "rec_full",
                     [](TQuorvel& lcd) {
                       lcd.Write("x");
                       lcd.SetPosition(2, 2);
                       lcd.SetContrast(3);
                     },
                     {}},
        ObservedCase{"RequiredOnlyDriver",
                     "rec_required_only",
                     [](TQuorvel& lcd) {
                       lcd.Init();
                       lcd.SetBrightness(9);
                       lcd.Write("a");
                     },
                     {"Init(0, 0, \"\") = 1", "Write(\"a\")"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Observer, SeesTheBindingsTextsAsReturned) {
  Recorder recorder("rec_full");
  TQuorvel lcd;
  Seen seen;
  lcd.SetCallObserver(&seen);
  lcd.SetDLLName(recorder.Path());
  EXPECT_THAT(seen.lines, ElementsAre("DriverName() = \"Recorder rec_full\"",
                                      "Usage() = \"Any text; it is only recorded\"",
                                      "DefaultParameters() = \"rec:1\""));
}

TEST(Observer, NullTextsAreSeenAsNull) {
  Recorder recorder("rec_null_texts");
  TQuorvel lcd;
  Seen seen;
  lcd.SetCallObserver(&seen);
  lcd.SetDLLName(recorder.Path());
  EXPECT_THAT(seen.lines,
              ElementsAre("DriverName() = null", "Usage() = null", "DefaultParameters() = null"));
}

TEST(Observer, DetachedObserverIsToldNothingMore) {
  Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  ASSERT_TRUE(lcd.Init());
  Seen seen;
  lcd.SetCallObserver(&seen);
  lcd.Write("seen");
  lcd.SetCallObserver(nullptr);
  lcd.Write("unseen");
  EXPECT_THAT(seen.lines, ElementsAre("Write(\"seen\")"));
  EXPECT_EQ(lcd.CallObserver(), nullptr);
}

TEST(Observer, SeesTheStackLeftByACdeclDriver) {
  Recorder recorder("rec_cdecl");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  Seen seen;
  lcd.SetCallObserver(&seen);
  ASSERT_TRUE(lcd.Init());
  lcd.WriteAt(0, 0, "x");
  ASSERT_GE(seen.lines.size(), 2u);
  // Where calls are checked for the stack they leave (32-bit Windows), faults are noted as
  // without an observer; elsewhere cdecl is the contract's own convention.
  if (QUORVEL_STACK_CHECK) {
    EXPECT_EQ(seen.lines.front(), "Init(0, 0, \"\") = 1 left 16");
    EXPECT_EQ(seen.lines.back(), "Write(\"x\") left 4");
    ASSERT_TRUE(lcd.FirstStackFault().has_value());
    EXPECT_EQ(lcd.FirstStackFault()->Slot, DISPLAYDLL_SLOT_Init);
  } else {
    EXPECT_EQ(seen.lines.front(), "Init(0, 0, \"\") = 1");
    EXPECT_EQ(seen.lines.back(), "Write(\"x\")");
  }
}

}  // namespace
}  // namespace quorvel::testing
