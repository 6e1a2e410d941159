// The window's behaviour, once for every front end: TFormController driven through a fake view
// that keeps the controls' state as plain values, against recording drivers in a folder of the
// test's own.
#include "quorvel/app/form_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_form_view.h"
#include "test_support.h"
#include "typical_run.h"

namespace quorvel::app {
namespace {

using testing::DriverPath;
using testing::Recorder;
using testing::TempDir;

// Test drivers under the names the window lists, in list order.
struct PlacedDriver {
  const char* fixture;
  const char* file;
};
constexpr PlacedDriver kPlaced[] = {
    {"rec_no_setposition", "bad_recorder.dll"},
    {"rec_init_fails", "failing_recorder.dll"},
    {"rec_long_params", "long_params_recorder.dll"},
    {"rec_full", "recorder.dll"},
    {"rec_cdecl", "recorder_cdecl.dll"},
    {"rec_own_codes", "zero_codes_recorder.dll"},
};

class FormControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const PlacedDriver& driver : kPlaced) {
      std::filesystem::copy_file(DriverPath(driver.fixture), dir_.Path() / driver.file);
    }
    Open();
  }

  void Open() {
    view_.emplace();
    controller_.emplace(*view_);
    view_->controller = &*controller_;
    controller_->ControlsBuilt();
    controller_->SetDriverFolder(Folder());
    controller_->Raise(FormHandler::FormShow);
  }

  std::string Folder() const { return (dir_.Path() / "").string(); }
  std::string PathOf(const std::string& file) const { return Folder() + file; }
  Recorder RecorderOf(const std::string& file) const { return Recorder::AtPath(PathOf(file)); }

  int Item(const std::string& file) const {
    for (size_t i = 0; i < view_->items.size(); ++i) {
      if (view_->items[i] == file) return static_cast<int>(i);
    }
    ADD_FAILURE() << file << " is not listed";
    return -1;
  }
  void Choose(const std::string& file) { view_->Choose(Item(file)); }
  void Click(const std::string& name) { view_->Click(name); }
  std::string& Text(const std::string& name) { return view_->texts.at(name); }
  TQuorvel& Lcd() { return controller_->Lcd; }

  TempDir dir_;
  std::optional<FakeView> view_;
  std::optional<TFormController> controller_;
};

TEST_F(FormControllerTest, StartsWithTheDesignedState) {
  std::vector<std::string> listed;
  for (const PlacedDriver& driver : kPlaced) listed.push_back(driver.file);
  EXPECT_EQ(view_->items, listed);
  EXPECT_EQ(view_->index, -1);
  EXPECT_EQ(controller_->AppFolder, Folder());
  EXPECT_EQ(Text("lDName"), "Driver name:");
  EXPECT_EQ(Text("lUsage"), "Usage:");
  EXPECT_EQ(Text("lDefParam"), "Default params:");
  EXPECT_EQ(Lcd().SizeX(), 16);
  EXPECT_EQ(Lcd().SizeY(), 2);
  EXPECT_EQ(Lcd().Contrast(), 128);
  EXPECT_EQ(Lcd().Brightness(), 128);
  EXPECT_TRUE(Lcd().BackLight());
  EXPECT_EQ(Lcd().DLLName(), "");
  const auto drawn =
      PackGrid([this](int row, int bit) { return view_->Checked(CellName(row, bit)); });
  EXPECT_EQ(drawn, kPresetCharacter);
  EXPECT_TRUE(view_->boxes.empty());
}

TEST_F(FormControllerTest, WithoutAFolderTheProgramsOwnIsListed) {
  FakeView view;
  TFormController controller(view);
  view.controller = &controller;
  controller.Raise(FormHandler::FormShow);
  EXPECT_EQ(controller.AppFolder, platform::ProgramFolder());
  EXPECT_EQ(view.items, ListDriverFiles(platform::ProgramFolder()));
}

// Each control a person acts on names a handler, and each handler but the window's own is named
// by exactly one row: a control added without one, or a handler no control raises, fails here.
TEST(ControlTable, EveryControlAPersonActsOnRaisesItsOwnHandler) {
  std::map<FormHandler, int> named;
  for (const ControlInfo& control : MainFormControls()) {
    const bool acts =
        control.kind == ControlKind::Button || control.kind == ControlKind::CheckBox ||
        control.kind == ControlKind::Slider || control.kind == ControlKind::DropDownList;
    EXPECT_EQ(acts, control.handler != FormHandler::None) << control.name;
    if (control.handler != FormHandler::None) ++named[control.handler];
  }
  EXPECT_FALSE(named.contains(FormHandler::FormShow));
  for (FormHandler handler :
       {FormHandler::dllChange, FormHandler::Button1Click, FormHandler::Button2Click,
        FormHandler::Button3Click, FormHandler::Button4Click, FormHandler::cbLightClick,
        FormHandler::tbBrightChange, FormHandler::tbContrastChange}) {
    EXPECT_EQ(named[handler], 1) << static_cast<int>(handler);
  }
  EXPECT_EQ(FindControlInfo("Button2")->caption, "Write");
  EXPECT_EQ(FindControlInfo("no such control"), nullptr);
}

TEST_F(FormControllerTest, TypicalRunReachesTheDriverInOrder) {
  Recorder recorder = RecorderOf("recorder.dll");
  Choose("recorder.dll");
  EXPECT_EQ(Text("lDName"), "Recorder rec_full");
  EXPECT_EQ(Text("lUsage"), "Any text; it is only recorded");
  EXPECT_EQ(Text("lDefParam"), "rec:1");
  EXPECT_EQ(Text("eparams"), "rec:1");
  EXPECT_EQ(Lcd().DLLName(), PathOf("recorder.dll"));
  EXPECT_EQ(recorder.Calls(),
            (std::vector<std::string>{"DriverName()", "Usage()", "DefaultParameters()"}));

  recorder.Reset();
  Click("Button1");
  EXPECT_EQ(recorder.Calls(),
            (std::vector<std::string>{
                "Init(16,2,\"rec:1\",flag=0)", "SetContrast(128)", "SetBrightness(128)",
                "SetBacklight(1)", "CustomCharIndex(1)", "CustomCharIndex(2)", "CustomCharIndex(3)",
                "CustomCharIndex(4)", "CustomCharIndex(5)", "CustomCharIndex(6)",
                "CustomCharIndex(7)", "CustomCharIndex(8)"}));

  recorder.Reset();
  view_->MoveSlider("tbBright", 129);
  view_->MoveSlider("tbContrast", 130);
  Click("cbLight");
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"SetBrightness(129)", "SetContrast(130)",
                                                        "SetBacklight(0)"}));

  recorder.Reset();
  view_->SetMemo("abc\n01234567890123456789");
  Click("Button2");
  EXPECT_EQ(recorder.Calls(),
            (std::vector<std::string>{"SetPosition(1,1)", "Write(\"abc             \")",
                                      "SetPosition(1,2)", "Write(\"0123456789012345\")"}));

  recorder.Reset();
  Click("Button3");
  std::string row = "Write(\"";
  for (int i = 0; i < 16; ++i) row += "\\xC9";  // CharCodes[0] is 201
  row += "\")";
  EXPECT_EQ(recorder.Calls(),
            (std::vector<std::string>{"CustomChar(1,[4,10,10,21,21,10,10,4])", "SetPosition(1,1)",
                                      row, "SetPosition(1,2)", row}));

  recorder.Reset();
  Click("Button4");
  EXPECT_EQ(recorder.Calls(), std::vector<std::string>{"Done()"});
  EXPECT_EQ(view_->closed, 1);
  EXPECT_TRUE(view_->boxes.empty());
}

// Init sends what the driver keeps; a control set to a new value raises its handler, which sends
// the value once more, and one that already holds it sends nothing.
TEST_F(FormControllerTest, InitSetsTheControlsToWhatTheDriverKeeps) {
  Recorder recorder = RecorderOf("recorder.dll");
  Choose("recorder.dll");
  view_->positions["tbBright"] = 10;  // moved before any driver was bound: nothing was sent
  view_->checked["cbLight"] = false;
  recorder.Reset();
  Click("Button1");
  const std::vector<std::string> calls = recorder.Calls();
  ASSERT_EQ(calls.size(), 14u);
  EXPECT_EQ(
      std::vector<std::string>(calls.begin() + 1, calls.begin() + 4),
      (std::vector<std::string>{"SetContrast(128)", "SetBrightness(128)", "SetBacklight(1)"}));
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"SetBrightness(128)", "SetBacklight(1)"}));
  EXPECT_EQ(view_->positions["tbBright"], 128);
  EXPECT_TRUE(view_->checked["cbLight"]);
}

TEST_F(FormControllerTest, BindingFailureKeepsTheLabelsAndShowsTheError) {
  Choose("failing_recorder.dll");
  Text("eparams") = "edited";
  view_->list_has_keyboard = true;

  Choose("bad_recorder.dll");
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->boxes[0].text, "Wrong dll file \"" + PathOf("bad_recorder.dll") +
                                      "\"\n\nDISPLAYDLL_SetPosition (required) is not exported.");
  EXPECT_EQ(view_->boxes[0].caption, "Quorvel Demo");
  EXPECT_EQ(Text("lDName"), "Recorder rec_init_fails");
  EXPECT_EQ(Text("lUsage"), "Any text; it is only recorded");
  EXPECT_EQ(Text("lDefParam"), "rec:1");
  EXPECT_EQ(Text("eparams"), "edited");
  EXPECT_EQ(Lcd().DLLName(), PathOf("failing_recorder.dll"));

  // Choosing the same failing file again retries and reports again; the list keeps the choice
  // while it has the keyboard.
  view_->Choose(view_->index);
  ASSERT_EQ(view_->boxes.size(), 2u);
  EXPECT_EQ(view_->boxes[1].text, view_->boxes[0].text);
  EXPECT_EQ(view_->index, Item("bad_recorder.dll"));
  EXPECT_EQ(view_->closed, 0);

  // Once the keyboard is elsewhere, the list names the driver that stays bound, which Init then
  // reaches.
  ASSERT_TRUE(controller_->BoundDriverPending());
  controller_->ShowBoundDriver();
  EXPECT_FALSE(controller_->BoundDriverPending());
  EXPECT_EQ(view_->index, Item("failing_recorder.dll"));
  Recorder failing = RecorderOf("failing_recorder.dll");
  failing.Reset();
  Click("Button1");
  EXPECT_EQ(failing.Calls(), std::vector<std::string>{"Init(16,2,\"edited\",flag=0)"});
}

// A failure while the list does not have the keyboard shows the bound driver at once; with no
// driver bound, no item.
TEST_F(FormControllerTest, BindingFailureOutsideTheListShowsTheBoundDriverAtOnce) {
  Choose("recorder.dll");
  Choose("bad_recorder.dll");
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->index, Item("recorder.dll"));
  EXPECT_FALSE(controller_->BoundDriverPending());

  Open();
  Choose("bad_recorder.dll");
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->index, -1);
}

TEST_F(FormControllerTest, BindingFailureAsFirstChoiceKeepsTheInitialCaptions) {
  Choose("bad_recorder.dll");
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->boxes[0].text, "Wrong dll file \"" + PathOf("bad_recorder.dll") +
                                      "\"\n\nDISPLAYDLL_SetPosition (required) is not exported.");
  EXPECT_EQ(Text("lDName"), "Driver name:");
  EXPECT_EQ(Text("lUsage"), "Usage:");
  EXPECT_EQ(Text("lDefParam"), "Default params:");
  EXPECT_EQ(Text("eparams"), "");
}

TEST_F(FormControllerTest, InitWithoutDriverShowsTheInitialisationError) {
  Click("Button1");
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->boxes[0].text, "Error while initialization!");
  EXPECT_EQ(view_->boxes[0].caption, "Error");
}

TEST_F(FormControllerTest, FailedInitLeavesTheControlsAlone) {
  Recorder failing = RecorderOf("failing_recorder.dll");
  Choose("failing_recorder.dll");
  view_->positions["tbBright"] = 10;
  failing.Reset();
  Click("Button1");
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->boxes[0].text, "Error while initialization!");
  EXPECT_EQ(failing.Calls(), std::vector<std::string>{"Init(16,2,\"rec:1\",flag=0)"});
  EXPECT_EQ(view_->positions["tbBright"], 10);
}

TEST_F(FormControllerTest, LongDefaultParametersAreShownAndSentWhole) {
  Recorder long_params = RecorderOf("long_params_recorder.dll");
  Choose("long_params_recorder.dll");
  const std::string given = Lcd().DefaultParamsText();
  EXPECT_GT(given.size(), 65535u);
  EXPECT_EQ(Text("lDefParam"), given);
  EXPECT_EQ(Text("eparams"), given);
  long_params.Reset();
  Click("Button1");
  ASSERT_FALSE(long_params.Calls().empty());
  EXPECT_EQ(long_params.Calls().front(), "Init(16,2,\"" + given + "\",flag=0)");
}

// A handler that raises another (Init setting a slider) is not the outermost: what is told after
// the outermost handler is told once, at its end.
TEST_F(FormControllerTest, AJournalThatCannotBeWrittenIsToldOnceInABox) {
  std::string error;
  auto journal = TCallJournal::Open("/dev/full", error);
  if (!journal) GTEST_SKIP() << "no /dev/full";
  controller_->SetCallJournal(journal.get());
  Recorder recorder = RecorderOf("recorder.dll");
  Choose("recorder.dll");
  view_->positions["tbBright"] = 10;  // Init sets it back: a handler inside a handler
  Click("Button1");
  Click("Button2");
  controller_->SetCallJournal(nullptr);
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_TRUE(view_->boxes[0].text.starts_with("Could not write the call journal \"/dev/full\": "))
      << view_->boxes[0].text;
  EXPECT_EQ(view_->boxes[0].caption, "Quorvel Demo");
  const std::vector<std::string> calls = recorder.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Write(\"Quorvel Test    \")"), calls.end());
}

TEST_F(FormControllerTest, ACallingConventionFaultIsToldOncePerBindingAfterTheOutermostHandler) {
  Recorder cdecl_driver = RecorderOf("recorder_cdecl.dll");
  Choose("recorder_cdecl.dll");
  view_->positions["tbBright"] = 10;  // Init sets it back: a handler inside a handler
  Click("Button1");
  if (!Lcd().FirstStackFault()) GTEST_SKIP() << "a cdecl driver leaves no fault on this machine";
  ASSERT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(view_->boxes[0].text,
            "DISPLAYDLL_Init is not stdcall: it left 16 bytes on the stack. Declare the driver's "
            "entry points stdcall.");
  EXPECT_EQ(view_->boxes[0].caption, "Quorvel Demo");

  // It keeps being driven, and every later fault goes untold until it is bound anew.
  cdecl_driver.Reset();
  Click("Button2");
  Click("Button3");
  EXPECT_EQ(view_->boxes.size(), 1u);
  EXPECT_EQ(cdecl_driver.Calls().front(), "SetPosition(1,1)");
  Choose("recorder.dll");
  Choose("recorder_cdecl.dll");
  Click("Button1");
  EXPECT_EQ(view_->boxes.size(), 2u);
}

struct SizeCase {
  const char* size_x;
  const char* size_y;
  const char* init;
};
class SizeFields : public FormControllerTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeFields, FallBackToSixteenByTwoAndSendTheLowByte) {
  Recorder recorder = RecorderOf("recorder.dll");
  Choose("recorder.dll");
  Text("eSizex") = GetParam().size_x;
  Text("esizey") = GetParam().size_y;
  Text("eparams") = "p";
  recorder.Reset();
  Click("Button1");
  ASSERT_FALSE(recorder.Calls().empty());
  EXPECT_EQ(recorder.Calls().front(), GetParam().init);
}

// As the front ends hand the fields over: one byte per character, "?" for any other.
INSTANTIATE_TEST_SUITE_P(Cases, SizeFields,
                         ::testing::Values(SizeCase{"abc", "rows", "Init(16,2,\"p\",flag=0)"},
                                           SizeCase{"", "", "Init(16,2,\"p\",flag=0)"},
                                           SizeCase{"20 ", "4", "Init(16,4,\"p\",flag=0)"},
                                           SizeCase{"$12C", "x3", "Init(44,3,\"p\",flag=0)"},
                                           SizeCase{"??", "2", "Init(16,2,\"p\",flag=0)"}));

struct ExtremeCase {
  const char* size_x;
  const char* size_y;
  int columns;  // the low bytes Init sends
  int rows;
};
class SizeExtremes : public FormControllerTest,
                     public ::testing::WithParamInterface<ExtremeCase> {};

TEST_P(SizeExtremes, RowsAreSizedByWhatInitSent) {
  const ExtremeCase& c = GetParam();
  Recorder recorder = RecorderOf("recorder.dll");
  Choose("recorder.dll");
  Text("eSizex") = c.size_x;
  Text("esizey") = c.size_y;
  recorder.Reset();
  Click("Button1");
  ASSERT_FALSE(recorder.Calls().empty());
  EXPECT_EQ(recorder.Calls().front(), "Init(" + std::to_string(c.columns) + "," +
                                          std::to_string(c.rows) + ",\"rec:1\",flag=0)");

  // Every memo line is written, also past the last row, each fitted to the columns.
  view_->memo = {"first", "second line", "third"};
  std::vector<std::string> expected;
  for (size_t i = 0; i < view_->memo.size(); ++i) {
    std::string row = view_->memo[i].substr(0, static_cast<size_t>(c.columns));
    row.resize(static_cast<size_t>(c.columns), ' ');
    expected.push_back("SetPosition(1," + std::to_string(i + 1) + ")");
    expected.push_back("Write(\"" + row + "\")");
  }
  recorder.Reset();
  Click("Button2");
  EXPECT_EQ(recorder.Calls(), expected);

  // "Тест" fills exactly the rows and columns the driver was told of.
  expected = {"CustomChar(1,[4,10,10,21,21,10,10,4])"};
  std::string fill;
  for (int i = 0; i < c.columns; ++i) fill += "\\xC9";
  for (int i = 0; i < c.rows; ++i) {
    expected.push_back("SetPosition(1," + std::to_string(i + 1) + ")");
    expected.push_back("Write(\"" + fill + "\")");
  }
  recorder.Reset();
  Click("Button3");
  EXPECT_EQ(recorder.Calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SizeExtremes,
                         ::testing::Values(ExtremeCase{"2147483647", "300", 255, 44},
                                           ExtremeCase{"-2147483648", "2147483647", 0, 255},
                                           ExtremeCase{"300", "-2147483648", 44, 0}));

TEST_F(FormControllerTest, WriteTwiceOnOneLinePositionsBothTimes) {
  Recorder recorder = RecorderOf("recorder.dll");
  Choose("recorder.dll");
  Text("eSizex") = "4";
  Click("Button1");
  view_->memo = {"ab"};
  recorder.Reset();
  Click("Button2");
  Click("Button2");
  EXPECT_EQ(recorder.Calls(), (std::vector<std::string>{"SetPosition(1,1)", "Write(\"ab  \")",
                                                        "SetPosition(1,1)", "Write(\"ab  \")"}));
}

TEST_F(FormControllerTest, TestButtonSendsTheGridAsDrawn) {
  Recorder zero = RecorderOf("zero_codes_recorder.dll");
  Choose("zero_codes_recorder.dll");
  Click("Button1");
  Click(CellName(0, 0));  // draw one more dot: row 0 becomes 5
  Click(CellName(7, 2));  // and take one away: row 7 becomes 0
  zero.Reset();
  Click("Button3");
  // This driver's code for character 1 is 0: the rows are written empty.
  EXPECT_EQ(zero.Calls(),
            (std::vector<std::string>{"CustomChar(1,[5,10,10,21,21,10,10,0])", "SetPosition(1,1)",
                                      "Write(\"\")", "SetPosition(1,2)", "Write(\"\")"}));
}

// The typical run's journal is the same whichever recorder plays recorder.dll: the C++ one, or its
// twin built by Free Pascal, another compiler with a run-time of its own.
class JournalledTypicalRun : public FormControllerTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(JournalledTypicalRun, HasALineForEveryCall) {
  // The recorder alone in its folder: choosing it passes over no other driver.
  TempDir alone;
  std::filesystem::copy_file(DriverPath(GetParam()), alone.Path() / "recorder.dll");
  const std::string path = (alone.Path() / "calls.log").string();
  std::string error;
  auto journal = TCallJournal::Open(path, error);
  ASSERT_TRUE(journal) << error;
  view_.emplace();
  controller_.emplace(*view_);
  view_->controller = &*controller_;
  controller_->ControlsBuilt();
  controller_->SetDriverFolder((alone.Path() / "").string());
  controller_->SetCallJournal(journal.get());
  controller_->Raise(FormHandler::FormShow);

  view_->Choose(0);
  Click("Button1");
  view_->MoveSlider("tbBright", 129);
  view_->MoveSlider("tbContrast", 130);
  Click("cbLight");
  view_->memo = {std::string(testing::kTypicalRunMemo)};
  Click("Button2");
  Click("Button3");
  Click("Button4");
  EXPECT_EQ(testing::JournalCalls(path),
            testing::TypicalRunJournal(controller_->AppFolder + "recorder.dll"));
  EXPECT_TRUE(view_->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Recorders, JournalledTypicalRun,
                         ::testing::Values("rec_full", "rec_pascal"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
}  // namespace quorvel::app
