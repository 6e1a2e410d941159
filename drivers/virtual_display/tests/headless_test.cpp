// A host without Qt of its own, as a command-line tool is: with no display the virtual display
// reports failure instead of ending the process, and still answers everything else; with one,
// it makes its own application object and shows its window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "quorvel/platform.h"
#include "quorvel/quorvel.h"

namespace {

std::string DriverPath() {
  return quorvel::platform::ProgramFolder() + "virtual_display.dll";
}

// In declaration order: once the driver has made its application object, it keeps it.
TEST(VirtualDisplayWithoutQt, WithoutADisplayInitReportsFailure) {
  // No display at all, or one named that does not answer: Qt would end the whole process.
  const std::string runtime = ::testing::TempDir();
  const struct {
    const char* platform;
    const char* x_display;
    const char* wayland_display;
  } cases[] = {
      {nullptr, nullptr, nullptr},
      {nullptr, ":4711", nullptr},
      {"xcb", nullptr, nullptr},
      {"xcb", ":4711", nullptr},
      {nullptr, nullptr, "no-such-compositor"},
      {"wayland", nullptr, "no-such-compositor"},
      {"wayland;xcb", ":4711", "no-such-compositor"},
  };
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  quorvel::TQuorvel lcd;
  lcd.SetDLLName(DriverPath());
  EXPECT_EQ(lcd.DriverNameText(), "Quorvel virtual display");
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  for (const auto& c : cases) {
    const std::pair<const char*, const char*> settings[] = {{"QT_QPA_PLATFORM", c.platform},
                                                            {"DISPLAY", c.x_display},
                                                            {"WAYLAND_DISPLAY", c.wayland_display}};
    for (const auto& [name, value] : settings) {
      if (value) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    EXPECT_FALSE(lcd.Init()) << (c.platform ? c.platform : "-") << " "
                             << (c.x_display ? c.x_display : "-") << " "
                             << (c.wayland_display ? c.wayland_display : "-");
    EXPECT_FALSE(lcd.Opened());
  }
  // Every entry point is exported.
  const quorvel::TEntryPoints& slots = lcd.EntryPoints();
#define QUORVEL_EXPECT_SLOT(name, result, params, presence, signature, resent) \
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
