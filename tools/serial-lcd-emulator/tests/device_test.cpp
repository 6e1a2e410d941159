// The emulator's decoding on its own: bytes in, screen and settings out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device.h"

namespace {

using quorvel::emulator::EmulatedDevice;

// Built from ints, so that bytes such as 0xFE can be written as numbers.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

struct Case {
  const char* what;
  std::string bytes;
  std::string screen;  // 4 x 2
};

TEST(EmulatedDevice, DecodesTextAndCommands) {
  // Each case gives bytes fed to a 4x2 device and the Screen text expected from them.
  const std::vector<Case> cases = {
      {"text at the cursor", "ab", "|ab  |\n|    |\n"},
      {"text past the row's end is clipped", "abcdef", "|abcd|\n|    |\n"},
      {"position, 1-based", Bytes({0xFE, 0x47, 2, 2, 'x'}), "|    |\n| x  |\n"},
      {"clear and home", Bytes({'a', 'b', 0xFE, 0x58, 'c'}), "|c   |\n|    |\n"},
      {"home keeps the text", Bytes({'a', 'b', 0xFE, 0x48, 'c'}), "|cb  |\n|    |\n"},
      {"custom slots at 0..7 and 8..15", Bytes({1, 7, 8, 9}), "|1701|\n|    |\n"},
      {"a command's arguments are not shown",
       Bytes({0xFE, 0x50, 'A', 0xFE, 0x99, 'B', 0xFE, 0x42, 'C', 'd'}), "|d   |\n|    |\n"},
      {"a custom character's rows are not shown",
       Bytes({0xFE, 0x4E, 2, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}), "|i   |\n|    |\n"},
      {"the backpack's size", Bytes({0xFE, 0xD1, 3, 1, 'x', 'y', 'z', 'w'}), "|xyz|\n"},
      {"cursor forward and back", Bytes({0xFE, 0x4D, 'a', 0xFE, 0x4C, 0xFE, 0x4C, 'b'}),
       "|ba  |\n|    |\n"},
  };
  // Each case runs twice: fed whole, then one byte per Feed. The second run checks that a command
  // split across calls decodes the same.
  for (const Case& c : cases) {
    EmulatedDevice whole(4, 2);
    whole.Feed(c.bytes);
    EXPECT_EQ(whole.Screen(), c.screen) << c.what;
    // No case may leave an undecoded command, so every op used in the cases must be known.
    EXPECT_EQ(whole.UnknownCommands(), 0) << c.what;
    // The same bytes one at a time, as a slow line delivers them.
    EmulatedDevice split(4, 2);
    for (char byte : c.bytes) split.Feed(std::string(1, byte));
    EXPECT_EQ(split.Screen(), c.screen) << c.what << " (a byte at a time)";
  }
}

TEST(EmulatedDevice, KeepsSettingsAndCustomCharacters) {
  EmulatedDevice device(16, 2);
  EXPECT_TRUE(device.Autoscroll());  // as a board starts
  // Five commands: contrast 77, brightness 200, backlight off, autoscroll off, underline cursor
  // on.
  device.Feed(Bytes({0xFE, 0x50, 77, 0xFE, 0x99, 200, 0xFE, 0x46, 0xFE, 0x52, 0xFE, 0x4A}));
  EXPECT_EQ(device.Model().contrast, 77);
  EXPECT_EQ(device.Model().brightness, 200);
  EXPECT_FALSE(device.Model().backlight);
  EXPECT_FALSE(device.Autoscroll());
  EXPECT_TRUE(device.CursorShown());
  device.Feed(Bytes({0xFE, 0x42, 0, 0xFE, 0x4B}));
  EXPECT_TRUE(device.Model().backlight);
  EXPECT_FALSE(device.CursorShown());

  // Slot 0 gets rows 1..7 and 0xFF, and the test expects 0xFF kept as 0x1F.
  device.Feed(Bytes({0xFE, 0x4E, 0, 1, 2, 3, 4, 5, 6, 7, 0xFF}));
  const auto glyph = device.Model().GlyphFor(8);  // slot 0: the model's character 1
  EXPECT_EQ(glyph, (quorvel::virtual_display::Glyph{1, 2, 3, 4, 5, 6, 7, 0x1F}));
  // 5 + 2 + 1 = 8 commands over the three Feed calls.
  EXPECT_EQ(device.Commands(), 8);
  // Every byte of the three feeds counts: 12 + 5 + 11 = 28.
  EXPECT_EQ(device.BytesReceived(), 12 + 5 + 11);
}

TEST(EmulatedDevice, CountsAndSkipsUnknownCommands) {
  EmulatedDevice device(4, 1);
  // 0x01 is unknown, so it runs with no arguments and the 'a' after it is shown.
  device.Feed(Bytes({0xFE, 0x01, 'a'}));
  EXPECT_EQ(device.UnknownCommands(), 1);
  EXPECT_EQ(device.Screen(), "|a   |\n");
}

}  // namespace
