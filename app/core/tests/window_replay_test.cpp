// --replay in the window: the journal's driver is chosen from the driver folder, its calls are
// made again, the controls show the state they left, and each kind of failure is told in a box.
#include "quorvel/app/window_replay.h"
#include "journal_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_form_view.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_controller.h"
#include "test_support.h"
#include "typical_run.h"

namespace quorvel::app {
namespace {

using testing::DriverPath;
using ::testing::ElementsAre;
using testing::Recorder;
using testing::TempDir;

TJournal Read(const std::string& text) {
  return testing::ReadJournalText(text);
}

TJournal ReadFile(const std::string& path) {
  return testing::ReadJournalFile(path);
}

// A window over a folder holding recorder.dll (rec_full), bad_recorder.dll (no SetPosition, which
// the contract requires: never bound) and sparse.dll (the required entry points only).
class WindowReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(DriverPath("rec_full"), dir_.Path() / "recorder.dll");
    std::filesystem::copy_file(DriverPath("rec_no_setposition"), dir_.Path() / "bad_recorder.dll");
    std::filesystem::copy_file(DriverPath("rec_required_only"), dir_.Path() / "sparse.dll");
  }

  // Builds the window and shows it, replaying `replay` when given, journalling to `log` when
  // given.
  void Show(const TJournal* replay, const std::string& log = "") {
    controller_.reset();
    journal_.reset();
    view_.emplace();
    controller_.emplace(*view_);
    view_->controller = &*controller_;
    controller_->ControlsBuilt();
    controller_->SetDriverFolder(Folder());
    if (!log.empty()) {
      std::string error;
      journal_ = TCallJournal::Open(log, error);
      ASSERT_TRUE(journal_) << error;
      controller_->SetCallJournal(journal_.get());
    }
    controller_->SetReplayJournal(replay);
    controller_->Raise(FormHandler::FormShow);
  }

  std::string Folder() const { return (dir_.Path() / "").string(); }
  int Item(const std::string& file) const {
    const auto found = std::find(view_->items.begin(), view_->items.end(), file);
    return found == view_->items.end() ? -1 : static_cast<int>(found - view_->items.begin());
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const FakeView::Box& box : view_->boxes) texts.push_back(box.text);
    return texts;
  }

  TempDir dir_;
  std::unique_ptr<TCallJournal> journal_;  // outlives the window that journals into it
  std::optional<FakeView> view_;
  std::optional<TFormController> controller_;
};

// A run recorded in the window by hand, then replayed in a new window: the controls come back as
// the person left them, and the new window's journal has the recorded calls and nothing more
// (setting the controls sends nothing).
TEST_F(WindowReplayTest, ARecordedRunComesBackInTheControls) {
  const std::string recorded = (dir_.Path() / "recorded.log").string();
  Show(nullptr, recorded);
  view_->Choose(Item("recorder.dll"));
  view_->texts.at("eSizex") = "20";
  view_->texts.at("esizey") = "4";
  view_->texts.at("eparams") = "rec:2";
  view_->Click("Button1");
  view_->MoveSlider("tbBright", 40);
  view_->MoveSlider("tbContrast", 200);
  view_->Click("cbLight");
  ASSERT_TRUE(view_->boxes.empty());
  const TJournal journal = ReadFile(recorded);

  const std::string replayed = (dir_.Path() / "replayed.log").string();
  Show(&journal, replayed);
  EXPECT_THAT(Boxes(), ElementsAre());
  EXPECT_EQ(view_->index, Item("recorder.dll"));
  EXPECT_EQ(view_->texts.at("lDName"), "Recorder rec_full");
  EXPECT_EQ(view_->texts.at("eSizex"), "20");
  EXPECT_EQ(view_->texts.at("esizey"), "4");
  EXPECT_EQ(view_->texts.at("eparams"), "rec:2");
  EXPECT_EQ(view_->positions.at("tbBright"), 40);
  EXPECT_EQ(view_->positions.at("tbContrast"), 200);
  EXPECT_FALSE(view_->checked.at("cbLight"));
  // The binding's own calls, then every recorded call, those three among them.
  const std::vector<std::string> calls = testing::JournalCalls(recorded);
  ASSERT_GE(calls.size(), 4u);
  std::vector<std::string> expected(calls.begin(), calls.begin() + 4);
  expected.insert(expected.end(), calls.begin() + 1, calls.end());
  EXPECT_EQ(testing::JournalCalls(replayed), expected);

  // The display counts as initialised: a control moved now reaches the driver.
  const Recorder recorder = Recorder::AtPath(Folder() + "recorder.dll");
  view_->MoveSlider("tbBright", 41);
  ASSERT_FALSE(recorder.Calls().empty());
  EXPECT_EQ(recorder.Calls().back(), "SetBrightness(41)");
}

struct FailureCase {
  const char* name;
  const char* journal;    // after the header
  const char* box;        // FOLDER: the driver folder
  const char* bound;      // the driver left bound, "" for none
  int contrast;           // the slider afterwards
  const char* last_call;  // the driver's last call received, "" for none checked
};

class ReplayFailure : public WindowReplayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReplayFailure, IsToldInABoxAndTheControlsShowWhatWasMade) {
  const FailureCase& c = GetParam();
  const TJournal journal = Read(std::string("# quorvel journal 1\n") + c.journal);
  std::optional<Recorder> recorder;  // its log starts empty here
  if (*c.last_call) recorder.emplace(Recorder::AtPath(Folder() + c.bound));
  Show(&journal);
  std::string box = c.box;
  if (const auto at = box.find("FOLDER"); at != std::string::npos) box.replace(at, 6, Folder());
  EXPECT_THAT(Boxes(), ElementsAre(box));
  EXPECT_EQ(controller_->Lcd.DLLName(), std::string(c.bound).empty() ? "" : Folder() + c.bound);
  EXPECT_EQ(view_->index, std::string(c.bound).empty() ? -1 : Item(c.bound));
  EXPECT_EQ(view_->positions.at("tbContrast"), c.contrast);
  if (recorder) {
    const std::vector<std::string> calls = recorder->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), c.last_call);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayFailure,
    ::testing::Values(
        FailureCase{"NoDriverLine", "Init(16, 2, \"\") = 1  1.0 ms\n",
                    "The journal names no driver (it has no \"# driver\" line): no call was made.",
                    "", 128, ""},
        FailureCase{"DriverNotInTheFolder",
                    "# driver /elsewhere/missing.dll\nInit(16, 2, \"\") = 1  1.0 ms\n",
                    "The journal's driver \"missing.dll\" is not in \"FOLDER\": no call was made.",
                    "", 128, ""},
        // A journal from Windows: its driver found by the file name alone. The replay goes on
        // past a difference.
        FailureCase{"Difference",
                    "# driver C:\\Drivers\\recorder.dll\nInit(16, 2, \"\") = 1  1.0 ms\n"
                    "CustomCharIndex(3) = 131  0.3 \u00b5s\nSetContrast(9)  1.0 \u00b5s\n",
                    "The driver's result differs from the journal's at line 4: "
                    "CustomCharIndex(3) = 203, the journal has 131.",
                    "recorder.dll", 9, "SetContrast(9)"},
        FailureCase{
            "DriverThatCannotBeBound",
            "# driver /x/bad_recorder.dll\nInit(16, 2, \"\") = 1  1.0 ms\n",
            "Wrong dll file \"FOLDERbad_recorder.dll\"\n\nDISPLAYDLL_SetPosition (required) "
            "is not exported.",
            "", 128, ""},
        FailureCase{"CallThatCannotBeMade",
                    "# driver /x/sparse.dll\nInit(16, 2, \"\") = 1  1.0 ms\n"
                    "SetContrast(9)  1.0 \u00b5s\nWrite(\"A\")  1.0 \u00b5s\n",
                    "The replay stopped at line 4: SetContrast(9) cannot be made: the driver "
                    "does not export DISPLAYDLL_SetContrast.",
                    "sparse.dll", 128, "Init(16,2,\"\",flag=0)"},
        // Only the letter case differs from the listed name, as a journal from Windows may.
        FailureCase{"LastCallNeverReturned",
                    "# driver /x/RECORDER.DLL\nInit(16, 2, \"\") = 1  1.0 ms\n"
                    "SetContrast(3)  1.0 \u00b5s\nWrite(\"A\")  1.0 \u00b5s\nWrite(\"B\")",
                    "The journal's last call, line 6: Write(\"B\"), never returned (it took the "
                    "program down): it was not made.",
                    "recorder.dll", 3, "Write(\"A\")"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(JournalDriverFile, IsTheFirstDriverLinesFileName) {
  EXPECT_EQ(JournalDriverFile(Read("# quorvel journal 1\n# a remark\n# driver /a/b/one.dll\n"
                                   "# driver C:\\two.dll\n")),
            "one.dll");
  EXPECT_EQ(JournalDriverFile(Read("# quorvel journal 1\n# driver C:\\x\\two.dll\n")), "two.dll");
  EXPECT_EQ(JournalDriverFile(Read("# quorvel journal 1\n# driverless\n")), std::nullopt);
}

TEST(DriverItemNamed, PrefersTheExactNameAndRefusesTwoThatDifferInCaseOnly) {
  const std::vector<std::string> items = {"A.dll", "a.dll", "b.dll"};
  EXPECT_EQ(DriverItemNamed(items, "a.dll"), 1);
  EXPECT_EQ(DriverItemNamed(items, "B.DLL"), 2);
  EXPECT_EQ(DriverItemNamed(items, "A.DLL"), -1);
  EXPECT_EQ(DriverItemNamed(items, "c.dll"), -1);
}

}  // namespace
}  // namespace quorvel::app
