// A host without Qt of its own, as a command-line tool is: with no display the virtual display
// reports failure instead of ending the process, and still answers everything else; with one,
// it makes its own application object and shows its window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace {

std::string DriverPath() {
  return quorvel::platform::ProgramFolder() + "virtual_display.dll";
}

// In declaration order: once the driver has made its application object, it keeps it.
TEST(VirtualDisplayWithoutQt, WithoutADisplayInitReportsFailure) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
  quorvel::TQuorvel lcd;
  lcd.SetDLLName(DriverPath());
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

TEST(VirtualDisplayWithoutQt, WithADisplayItMakesItsOwnApplication) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  quorvel::TQuorvel lcd;
  lcd.SetDLLName(DriverPath());
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  lcd.SetStartParam(lcd.DefaultParamsText());
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(lcd.CharCodes()[0], 8);
  lcd.WriteAt(0, 0, "served within the calls");
  lcd.Done();
  EXPECT_TRUE(lcd.Init());  // and again, as after "Done"
  lcd.Done();
}

}  // namespace
