// No handler runs inside another's driver call: a person's action that reaches the controller
// while a call is out (an event loop the driver runs, its own message box say, delivers it) is
// dropped, neither run then nor later, and the call's journal line stays whole. Here an observer
// acts as that person from within the driver call, as the event loop would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_form_view.h"
#include "journal_test_support.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_controller.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

using testing::DriverPath;
using testing::Recorder;
using testing::TempDir;

// Passes every call on to the journal; right before the first call of `slot`, acts once.
class Reenterer final : public TCallObserver {
 public:
  TCallJournal* journal = nullptr;
  DISPLAYDLL_Slot slot = DISPLAYDLL_SLOT_Init;
  std::function<void()> act;
  std::function<bool()> in_work;
  bool acted = false;
  bool acted_in_work = false;

  void DriverCalling(const TDriverCall& call) override {
    if (journal) journal->DriverCalling(call);
    if (act && !acted && call.Slot == slot) {
      acted = true;
      acted_in_work = in_work();
      act();
    }
  }
  void DriverCalled(const TDriverCall& call) override {
    if (journal) journal->DriverCalled(call);
  }
};

// What a person does, on the window of the controller in `view`.
enum class Act {
  ChooseDriver,
  ClickInit,
  ClickWrite,
  ClickTest,
  ClickLight,
  MoveBright,
  ClickClose
};

void Do(FakeView& view, Act act) {
  switch (act) {
    case Act::ChooseDriver:
      return view.Choose(0);
    case Act::ClickInit:
      return view.Click("Button1");
    case Act::ClickWrite:
      return view.Click("Button2");
    case Act::ClickTest:
      return view.Click("Button3");
    case Act::ClickLight:
      return view.Click("cbLight");
    case Act::MoveBright:
      return view.MoveSlider("tbBright", view.positions.at("tbBright") == 60 ? 61 : 60);
    case Act::ClickClose:
      return view.Click("Button4");
  }
}

struct ReentryCase {
  const char* name;
  bool opened_first;     // Init before the action under test
  Act outer;             // the handler whose driver call is out
  DISPLAYDLL_Slot slot;  // the call during which the person acts
  std::vector<Act> inner;
};

class Reentry : public ::testing::TestWithParam<ReentryCase> {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(DriverPath("rec_full"), dir_.Path() / "recorder.dll");
  }

  // A fresh window with the recorder chosen (and opened when the case says so), journalled to
  // `log`; then the outer action, with the inner ones fired from within its call when `reenter`.
  // The driver's calls made by the outer action.
  std::vector<std::string> Run(const std::string& log, bool reenter) {
    const ReentryCase& c = GetParam();
    std::string error;
    journal_ = TCallJournal::Open((dir_.Path() / log).string(), error);
    EXPECT_TRUE(journal_) << error;
    view_.emplace();
    controller_.emplace(*view_);
    view_->controller = &*controller_;
    controller_->ControlsBuilt();
    controller_->SetDriverFolder((dir_.Path() / "").string());
    controller_->SetCallJournal(journal_.get());
    reenterer_ = {};
    reenterer_.journal = journal_.get();
    reenterer_.in_work = [this] { return controller_->InDriverWork(); };
    controller_->Lcd.SetCallObserver(&reenterer_);
    controller_->Raise(FormHandler::FormShow);
    if (c.outer != Act::ChooseDriver) Do(*view_, Act::ChooseDriver);
    if (c.opened_first) Do(*view_, Act::ClickInit);
    Recorder recorder = Recorder::AtPath((dir_.Path() / "recorder.dll").string());
    recorder.Reset();
    if (reenter) {
      reenterer_.slot = c.slot;
      reenterer_.act = [this, &c] {
        for (const Act inner : c.inner) Do(*view_, inner);
      };
    }
    Do(*view_, c.outer);
    EXPECT_FALSE(controller_->InDriverWork());
    return recorder.Calls();
  }

  TempDir dir_;
  std::unique_ptr<TCallJournal> journal_;
  std::optional<FakeView> view_;
  std::optional<TFormController> controller_;
  Reenterer reenterer_;
};

TEST_P(Reentry, AnActionWhileACallIsOutIsDropped) {
  const std::vector<std::string> alone = Run("alone.log", false);
  const std::vector<std::string> entered = Run("entered.log", true);
  ASSERT_TRUE(reenterer_.acted) << "the call to act in was never made";
  EXPECT_TRUE(reenterer_.acted_in_work);
  // Only the outer handler reached the driver, and nothing was left to run afterwards.
  EXPECT_EQ(entered, alone);
  EXPECT_TRUE(view_->boxes.empty());
  // What a dropped action moved shows what the driver was sent; a dropped close closed nothing.
  EXPECT_EQ(view_->positions.at("tbBright"), controller_->Lcd.Brightness());
  EXPECT_EQ(view_->checked.at("cbLight"), controller_->Lcd.BackLight());
  EXPECT_EQ(view_->closed, GetParam().outer == Act::ClickClose ? 1 : 0);
  // The journal reads back whole: no call's line was cut by another's.
  const TJournal journal = testing::ReadJournalFile((dir_.Path() / "entered.log").string());
  for (const TJournalEntry& entry : journal.Entries) {
    EXPECT_TRUE(entry.IsNote || entry.Returned) << JournalLine(entry);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reentry,
    ::testing::Values(
        // Init clicked again while the first Init is out: the fault seen under wine.
        ReentryCase{
            "InitDuringInit", false, Act::ClickInit, DISPLAYDLL_SLOT_Init, {Act::ClickInit}},
        ReentryCase{"EverythingDuringInit",
                    false,
                    Act::ClickInit,
                    DISPLAYDLL_SLOT_Init,
                    {Act::ClickWrite, Act::MoveBright, Act::ClickLight, Act::ClickTest,
                     Act::ChooseDriver, Act::ClickClose}},
        // While the settings Init sends are out, after the driver's Init returned.
        ReentryCase{"SliderDuringInitsSettings",
                    false,
                    Act::ClickInit,
                    DISPLAYDLL_SLOT_SetBrightness,
                    {Act::MoveBright, Act::ClickInit}},
        ReentryCase{"InitDuringBinding",
                    false,
                    Act::ChooseDriver,
                    DISPLAYDLL_SLOT_DriverName,
                    {Act::ClickInit, Act::ChooseDriver}},
        ReentryCase{"WriteDuringWrite",
                    true,
                    Act::ClickWrite,
                    DISPLAYDLL_SLOT_Write,
                    {Act::ClickWrite, Act::ClickTest}},
        ReentryCase{"InitDuringASlidersCall",
                    true,
                    Act::MoveBright,
                    DISPLAYDLL_SLOT_SetBrightness,
                    {Act::ClickInit, Act::MoveBright}},
        ReentryCase{"CloseDuringCustomChar",
                    true,
                    Act::ClickTest,
                    DISPLAYDLL_SLOT_CustomChar,
                    {Act::ClickClose, Act::ClickLight}},
        ReentryCase{
            "WriteDuringDone", true, Act::ClickClose, DISPLAYDLL_SLOT_Done, {Act::ClickWrite}}),
    [](const auto& test) { return std::string(test.param.name); });

// The guard holds only while the call is out: once the handler is over, the same actions run,
// and a handler that a handler raises by setting a control (Init sets the sliders) still runs.
TEST(ReentryGuard, ReleasesOnceTheCallIsBack) {
  TempDir dir;
  std::filesystem::copy_file(DriverPath("rec_full"), dir.Path() / "recorder.dll");
  FakeView view;
  TFormController controller(view);
  view.controller = &controller;
  controller.ControlsBuilt();
  controller.SetDriverFolder((dir.Path() / "").string());
  controller.Raise(FormHandler::FormShow);
  Reenterer reenterer;
  reenterer.in_work = [&] { return controller.InDriverWork(); };
  reenterer.slot = DISPLAYDLL_SLOT_Init;
  reenterer.act = [&] { view.Click("Button2"); };
  controller.Lcd.SetCallObserver(&reenterer);
  view.Choose(0);
  Recorder recorder = Recorder::AtPath((dir.Path() / "recorder.dll").string());
  view.positions.at("tbBright") = 10;
  recorder.Reset();
  view.Click("Button1");
  ASSERT_TRUE(reenterer.acted);
  std::vector<std::string> calls = recorder.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "SetBrightness(128)") << "the slider set by Init sends its value";
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.starts_with("Write("); }),
            0);
  recorder.Reset();
  view.Click("Button2");
  calls = recorder.Calls();
  EXPECT_EQ(calls.size(), 4u);  // two rows, each positioned and written
  EXPECT_FALSE(controller.InDriverWork());
}

}  // namespace
}  // namespace quorvel::app
