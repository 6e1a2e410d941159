// The window outlives its driver: with the driver bound in the host program, a driver that
// crashes, aborts or exits in a call ends only the host. The box says which call and how, the
// journal's line of that call is completed with the same words, the display counts as closed,
// and the next driver chosen binds in a new host and works.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "fake_form_view.h"
#include "journal_test_support.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_controller.h"
#include "quorvel/app/start_up.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

using testing::DriverPath;
using testing::TempDir;

struct EndRow {
  const char* fixture;
  bool write;        // the fault is in Write (after a good Init), else in Init
  const char* call;  // the start of the call the host ended in, as the box names it
};

class HostWindow : public ::testing::TestWithParam<EndRow> {
 protected:
  void SetUp() override {
    // "a_" sorts before "b_": the faulty driver is the list's first item, the good one its second.
    std::filesystem::copy_file(DriverPath(GetParam().fixture), dir_.Path() / "a_driver.dll");
    std::filesystem::copy_file(DriverPath("rec_full"), dir_.Path() / "b_recorder.dll");
    std::string error;
    journal_ = TCallJournal::Open((dir_.Path() / "run.log").string(), error);
    ASSERT_TRUE(journal_) << error;
    view_.controller = &controller_;
    controller_.ControlsBuilt();
    controller_.SetDriverFolder((dir_.Path() / "").string());
    controller_.SetHostProgram(platform::ProgramFolder() + std::string(HostProgramFile()));
    controller_.SetCallJournal(journal_.get());
    controller_.Raise(FormHandler::FormShow);
    ASSERT_EQ(view_.items.size(), 2u);
  }

  TempDir dir_;
  std::unique_ptr<TCallJournal> journal_;
  FakeView view_;
  TFormController controller_{view_};
};

TEST_P(HostWindow, SurvivesTellsAndBindsTheNextDriver) {
  const EndRow& row = GetParam();
  view_.Choose(0);
  ASSERT_TRUE(view_.boxes.empty()) << view_.boxes.front().text;
  if (row.write) {
    view_.Click("Button1");
    ASSERT_TRUE(controller_.Lcd.Opened());
    view_.SetMemo("Hello");
    view_.Click("Button2");
  } else {
    view_.Click("Button1");
  }
  // One box: which call and how, and that the display is closed.
  ASSERT_EQ(view_.boxes.size(), 1u);
  const std::string box = view_.boxes.back().text;
  const std::string during = std::string("The driver ended during DISPLAYDLL_") + row.call;
  ASSERT_EQ(box.rfind(during, 0), 0u) << box;
  const std::size_t call_end = box.find("): ") + 1;
  const std::string call = box.substr(during.size() - std::strlen(row.call),
                                      call_end - (during.size() - std::strlen(row.call)));
  const std::string how = box.substr(call_end + 2, box.find('\n') - call_end - 2);
  EXPECT_FALSE(how.empty()) << box;
  EXPECT_FALSE(controller_.Lcd.Opened());

  // The next driver binds in a new host and opens.
  view_.Choose(1);
  view_.Click("Button1");
  EXPECT_EQ(view_.boxes.size(), 1u) << view_.boxes.back().text;
  EXPECT_TRUE(controller_.Lcd.Opened());
  EXPECT_EQ(controller_.Lcd.DriverNameText(), "Recorder rec_full");

  // The journal has the call the host ended in, completed with the box's words, and reads back.
  journal_.reset();
  const TJournal journal = testing::ReadJournalFile((dir_.Path() / "run.log").string());
  int ended = 0;
  for (const TJournalEntry& entry : journal.Entries) {
    if (!entry.Ended) continue;
    ++ended;
    EXPECT_EQ(*entry.Ended, how);
    EXPECT_EQ(JournalLine(entry), call + " ended: " + how);
  }
  EXPECT_EQ(ended, 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostWindow,
                         ::testing::Values(EndRow{"faulty_crash_init", false, "Init(16, 2, "},
                                           EndRow{"faulty_abort_init", false, "Init(16, 2, "},
                                           EndRow{"faulty_exit_init", false, "Init(16, 2, "},
                                           EndRow{"faulty_overflow_init", false, "Init(16, 2, "},
                                           EndRow{"faulty_crash_in_Write", true,
                                                  "Write(\"Hello           \")"}),
                         [](const auto& test) {
                           std::string name = test.param.fixture;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace quorvel::app
