// The wait on a call that is slow to come back from the host: what the window shows, when it
// asks, and what each answer does, told as the component tells it.
#include "quorvel/app/call_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace quorvel::app {
namespace {

using namespace std::chrono_literals;

// Records what the wait asks of the window; answers the boxes from a queue.
class FakeWaitView : public IWaitView {
 public:
  std::vector<std::string> shown;
  std::vector<std::string> asked;
  std::deque<bool> answers;  // true: End driver
  int repaints = 0;
  int over = 0;

  void ShowWaiting(const std::string& text) override { shown.push_back(text); }
  void RepaintNow() override { ++repaints; }
  bool AskEndDriver(const std::string& text) override {
    asked.push_back(text);
    if (answers.empty()) {
      ADD_FAILURE() << "asked without an answer ready: " << text;
      return false;
    }
    const bool end = answers.front();
    answers.pop_front();
    return end;
  }
  void WaitOver() override { ++over; }
};

const TDriverCall kInit = DriverCall(DISPLAYDLL_SLOT_Init, 16u, 2u, "", nullptr);
const TDriverCall kWrite = DriverCall(DISPLAYDLL_SLOT_Write, "Hello");

class CallWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wait_.SetView(&view_);
    wait_.SetLimit(5000ms);
  }
  TWaitAnswer Told(const TDriverCall& call, std::chrono::milliseconds waited) {
    return wait_.HostWaiting(call, waited);
  }

  FakeWaitView view_;
  TCallWait wait_;
};

// A call that is soon back is painted through but not announced, and the window is told when
// it is over, so that input that came meanwhile is dropped.
TEST_F(CallWaitTest, AShortWaitRepaintsWithoutSayingItWaits) {
  EXPECT_EQ(Told(kInit, 5ms), TWaitAnswer::WaitOn);
  EXPECT_EQ(Told(kInit, 240ms), TWaitAnswer::WaitOn);
  EXPECT_EQ(view_.repaints, 2);
  EXPECT_TRUE(view_.shown.empty());
  wait_.Finished();
  EXPECT_EQ(view_.over, 1);
  wait_.Finished();  // work without any wait: nothing to tell
  EXPECT_EQ(view_.over, 1);
}

TEST_F(CallWaitTest, ALongerWaitSaysOnceWhatItWaitsFor) {
  for (const auto waited : {100ms, 250ms, 400ms, 4999ms}) {
    EXPECT_EQ(Told(kInit, waited), TWaitAnswer::WaitOn);
  }
  EXPECT_EQ(view_.shown,
            std::vector<std::string>{"Waiting for DISPLAYDLL_Init(16, 2, \"\")\xE2\x80\xA6"});
  EXPECT_TRUE(view_.asked.empty());
  wait_.Finished();
  EXPECT_EQ(view_.over, 1);
}

struct AnswerCase {
  const char* name;
  std::vector<bool> answers;  // true: End driver
  // Each time told, and whether the wait is to ask then.
  std::vector<std::pair<std::chrono::milliseconds, bool>> told;
  TWaitAnswer last;  // the answer to the last time told
};

class Answers : public CallWaitTest, public ::testing::WithParamInterface<AnswerCase> {};

// Past the limit the box asks; waiting on gives the call the limit again, ending it ends it.
TEST_P(Answers, AskAtTheLimitAndAgainAfterEachWaitOn) {
  const AnswerCase& c = GetParam();
  view_.answers.assign(c.answers.begin(), c.answers.end());
  TWaitAnswer answer = TWaitAnswer::WaitOn;
  for (const auto& [waited, asks] : c.told) {
    const std::size_t before = view_.asked.size();
    answer = Told(kWrite, waited);
    EXPECT_EQ(view_.asked.size() - before, asks ? 1u : 0u) << "at " << waited.count() << " ms";
  }
  EXPECT_EQ(answer, c.last);
  EXPECT_TRUE(view_.answers.empty()) << "an answer was never asked for";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Answers,
    ::testing::Values(
        AnswerCase{
            "EndAtTheLimit", {true}, {{4900ms, false}, {5000ms, true}}, TWaitAnswer::EndHost},
        AnswerCase{"WaitOnThenEnd",
                   {false, true},
                   {{5010ms, true}, {6000ms, false}, {10000ms, false}, {10010ms, true}},
                   TWaitAnswer::EndHost},
        AnswerCase{"WaitOnTwice",
                   {false, false},
                   {{5000ms, true}, {9999ms, false}, {10000ms, true}, {14000ms, false}},
                   TWaitAnswer::WaitOn},
        // Told late (a busy machine): asked at once, and the limit counts from then.
        AnswerCase{"ToldLate", {false}, {{12000ms, true}, {16999ms, false}}, TWaitAnswer::WaitOn}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CallWaitTest, TheBoxSaysWhichCallAndForHowLong) {
  view_.answers = {false};
  Told(kInit, 5020ms);
  ASSERT_EQ(view_.asked.size(), 1u);
  EXPECT_EQ(view_.asked[0],
            "DISPLAYDLL_Init(16, 2, \"\") has not returned in 5 s.\n\nEnd driver ends the process "
            "the driver runs in; the display then counts as closed. Wait asks again in 5 s.");
}

// Each call has its own time: the call after one that was waited on is asked about at its own
// limit, not at the earlier call's re-armed one; the same call made again starts anew too.
TEST_F(CallWaitTest, EachCallGetsTheWholeLimit) {
  view_.answers = {false, false};
  Told(kInit, 5000ms);  // asked, waited on: that call's next ask at 10 s
  EXPECT_EQ(Told(kWrite, 3000ms), TWaitAnswer::WaitOn);
  EXPECT_EQ(view_.shown.back(), "Waiting for DISPLAYDLL_Write(\"Hello\")\xE2\x80\xA6");
  EXPECT_EQ(view_.asked.size(), 1u);
  Told(kWrite, 5000ms);  // asked at its own limit, waited on
  EXPECT_EQ(view_.asked.size(), 2u);
  Told(kWrite, 100ms);  // the same text, its time smaller: a new call
  view_.answers = {true};
  EXPECT_EQ(Told(kWrite, 4999ms), TWaitAnswer::WaitOn);
  EXPECT_EQ(Told(kWrite, 5000ms), TWaitAnswer::EndHost);
  EXPECT_EQ(view_.asked.size(), 3u);
}

TEST_F(CallWaitTest, WithoutAViewItWaitsOnAndTellsNothing) {
  TCallWait wait;
  wait.SetLimit(10ms);
  EXPECT_EQ(wait.HostWaiting(kInit, 1h), TWaitAnswer::WaitOn);
  wait.Finished();
}

TEST(WaitedText, MillisecondsBelowASecondElseSecondsToATenth) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0 ms"},   {250, "250 ms"}, {999, "999 ms"},   {1000, "1 s"},   {1500, "1.5 s"},
      {5020, "5 s"}, {10049, "10 s"}, {12345, "12.3 s"}, {59960, "60 s"}, {-4, "0 ms"}};
  for (const auto& [ms, text] : cases) {
    EXPECT_EQ(WaitedText(std::chrono::milliseconds(ms)), text) << ms;
  }
}

}  // namespace
}  // namespace quorvel::app
