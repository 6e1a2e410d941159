// The journal of a program a driver crashes, on systems where a test can watch a process die.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "quorvel/app/call_journal.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A driver that crashes the program: the journal ends with the call it crashed in. (Not under
// wine, where a crashing child brings up the debugger.)
TEST(JournalDeathTest, EndsWithTheCallADriverCrashedIn) {
  testing::TempDir dir;
  const std::string path = (dir.Path() / "calls.log").string();
  const std::string driver = testing::DriverPath("faulty_crash_init");
  EXPECT_DEATH(
      {
        std::string error;
        auto journal = TCallJournal::Open(path, error);
        TQuorvel lcd;
        lcd.SetCallObserver(journal.get());
        lcd.SetDLLName(driver);
        lcd.SetSizeX(20);
        lcd.SetSizeY(4);
        lcd.Init();
      },
      "");
  const std::string text = FileText(path);
  const std::string last = text.substr(text.rfind('\n') + 1);
  EXPECT_EQ(last, "Init(20, 4, \"\")") << text;
}

}  // namespace
}  // namespace quorvel::app
