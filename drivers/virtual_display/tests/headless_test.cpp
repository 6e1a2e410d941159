// A host without a Qt application: the virtual display cannot show a window, so it reports
// failure instead of crashing, and still answers everything else.
#include <gtest/gtest.h>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace {

TEST(VirtualDisplayWithoutQt, InitReportsFailure) {
  quorvel::TQuorvel lcd;
  lcd.SetDLLName(quorvel::platform::ProgramFolder() + "virtual_display.dll");
  EXPECT_EQ(lcd.DriverNameText(), "Quorvel virtual display");
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  EXPECT_FALSE(lcd.Init());
  EXPECT_FALSE(lcd.Opened());
  // Every entry point is exported.
  const quorvel::TEntryPoints& slots = lcd.EntryPoints();
#define QUORVEL_EXPECT_SLOT(name, result, params) \
  EXPECT_NE(reinterpret_cast<void*>(slots.name), nullptr) << #name;
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_EXPECT_SLOT)
#undef QUORVEL_EXPECT_SLOT
}

}  // namespace
