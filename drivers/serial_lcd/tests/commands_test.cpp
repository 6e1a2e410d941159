// Each entry point's bytes on the line, exactly: the encoder alone, no port.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands.h"

namespace {

using quorvel::serial_lcd::CommandEncoder;

// Each int is narrowed to char, so values above 0x7F compare equal to the encoder's bytes in a
// std::string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// A 20 x 4 display just opened: cursor top-left, where the display's own cursor is too.
struct Case {
  const char* what;
  std::function<std::string(CommandEncoder&)> calls;  // the last call's bytes
  std::string bytes;
};

// Each case gets a fresh encoder opened at 20 x 4; Open's own bytes, and those of every call
// before the lambda's last, are not compared.
TEST(SerialLcdCommands, EachCallSendsItsCommand) {
  // Its last row, 0xE0, has no bit among the low five, so the slot cases expect 0x00 there.
  const std::uint8_t heart[8] = {0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0xE0};
  const std::vector<Case> cases = {
      {"open", [](CommandEncoder& e) { return e.Open(20, 4, false); },
       Bytes({0xFE, 0x52, 0xFE, 0x4B, 0xFE, 0x54, 0xFE, 0x58})},
      {"open with the backpack's size", [](CommandEncoder& e) { return e.Open(20, 4, true); },
       Bytes({0xFE, 0xD1, 20, 4, 0xFE, 0x52, 0xFE, 0x4B, 0xFE, 0x54, 0xFE, 0x58})},
      {"backlight on stays on", [](CommandEncoder&) { return CommandEncoder::Backlight(true); },
       Bytes({0xFE, 0x42, 0x00})},
      {"backlight off", [](CommandEncoder&) { return CommandEncoder::Backlight(false); },
       Bytes({0xFE, 0x46})},
      {"contrast", [](CommandEncoder&) { return CommandEncoder::Contrast(200); },
       Bytes({0xFE, 0x50, 200})},
      {"brightness", [](CommandEncoder&) { return CommandEncoder::Brightness(0); },
       Bytes({0xFE, 0x99, 0})},
      {"position alone sends nothing",
       [](CommandEncoder& e) {
         e.MoveTo(3, 2);
         return std::string();
       },
       ""},
      {"text where the display's cursor is: no position",
       [](CommandEncoder& e) { return e.Text("Hi"); }, "Hi"},
      {"text elsewhere: position first",
       [](CommandEncoder& e) {
         // The position goes out as the column and row given, then the text.
         e.MoveTo(3, 2);
         return e.Text("Hi");
       },
       Bytes({0xFE, 0x47, 3, 2, 'H', 'i'})},
      {"text after text runs on without a position",
       [](CommandEncoder& e) {
         // After "Hi" at column 3, the encoder's cursor and the display's are both at column 5 of
         // row 2, so "!" needs no position.
         e.MoveTo(3, 2);
         e.Text("Hi");
         return e.Text("!");
       },
       "!"},
      {"text after the row's last cell positions again",
       [](CommandEncoder& e) {
         // "ab" fills columns 19 and 20; column 1 of row 2 is where a wrap would land, yet a
         // position is still sent.
         e.MoveTo(19, 1);
         e.Text("ab");
         e.MoveTo(1, 2);
         return e.Text("c");
       },
       Bytes({0xFE, 0x47, 1, 2, 'c'})},
      {"text past the row's end is clipped",
       [](CommandEncoder& e) {
         // Columns 18 to 20 take "abc"; "def" would fall past column 20.
         e.MoveTo(18, 4);
         return e.Text("abcdef");
       },
       Bytes({0xFE, 0x47, 18, 4, 'a', 'b', 'c'})},
      {"text starting left of the display shows from column 1",
       [](CommandEncoder& e) {
         // 'a' and 'b' fall on columns -1 and 0, so 'c' is the first shown, at column 1.
         e.MoveTo(-1, 3);
         return e.Text("abcd");
       },
       Bytes({0xFE, 0x47, 1, 3, 'c', 'd'})},
      {"text below the display sends nothing",
       [](CommandEncoder& e) {
         // Row 5 is past the 4 rows, as column 21 in the next case is past the 20 columns.
         e.MoveTo(1, 5);
         return e.Text("abcd");
       },
       ""},
      {"text wholly right of the display sends nothing",
       [](CommandEncoder& e) {
         e.MoveTo(21, 1);
         return e.Text("abcd");
       },
       ""},
      {"the cursor moves on over clipped text",
       [](CommandEncoder& e) {
         // After "x" the display's cursor is at column 11; "ab" moves the encoder's to -1, so
         // "cdef" covers -1 to 2 and only 'e' and 'f' show, behind a position to column 1.
         e.MoveTo(10, 1);
         e.Text("x");
         e.MoveTo(-3, 1);
         e.Text("ab");  // columns -3 and -2, not shown
         return e.Text("cdef");
       },
       Bytes({0xFE, 0x47, 1, 1, 'e', 'f'})},
      {"a command byte in a text goes out as a blank",
       [](CommandEncoder& e) {
         // Split in two so the 'b' is not read as a further hex digit of \xFE.
         return e.Text(
             "a\xFE"
             "b");
       },
       "a b"},
      {"custom character codes pass through",
       [](CommandEncoder& e) { return e.Text("\x01\x07\x08"); }, Bytes({1, 7, 8})},
      {"custom character 1 into slot 1, rows cut to 5 pixels",
       [&heart](CommandEncoder&) { return CommandEncoder::CustomChar(1, heart); },
       Bytes({0xFE, 0x4E, 1, 0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0x00})},
      {"custom character 8 into slot 0",
       [&heart](CommandEncoder&) { return CommandEncoder::CustomChar(8, heart); },
       Bytes({0xFE, 0x4E, 0, 0x00, 0x0A, 0x1F, 0x1F, 0x0E, 0x04, 0x00, 0x00})},
      {"custom character 0 sends nothing",
       [&heart](CommandEncoder&) { return CommandEncoder::CustomChar(0, heart); }, ""},
      {"custom character 9 sends nothing",
       [&heart](CommandEncoder&) { return CommandEncoder::CustomChar(9, heart); }, ""},
  };
  for (const Case& c : cases) {
    CommandEncoder encoder;
    encoder.Open(20, 4, false);
    EXPECT_EQ(c.calls(encoder), c.bytes) << c.what;
  }
}

// The second Open clears to top-left and sets a 16-column width: "abc" from column 15 keeps only
// 'a' and 'b'.
TEST(SerialLcdCommands, OpenForgetsTheCursorOfTheLastDisplay) {
  CommandEncoder encoder;
  encoder.Open(20, 4, false);
  encoder.MoveTo(5, 3);
  encoder.Text("x");
  encoder.Open(16, 2, false);
  EXPECT_EQ(encoder.Text("y"), "y");  // top-left after the clear: no position needed
  encoder.MoveTo(15, 2);
  EXPECT_EQ(encoder.Text("abc"), Bytes({0xFE, 0x47, 15, 2, 'a', 'b'}));  // the new width clips
}

// Checks that each custom number 1 to 8 gets a nonzero code that a text can carry, that the code
// modulo 8 is its slot, and that no two numbers share a slot; numbers outside 1 to 8 give 0.
TEST(SerialLcdCommands, CustomCodesAreCodesATextCarriesAndMatchTheSlots) {
  for (std::int32_t number = 1; number <= 8; ++number) {
    const std::uint8_t code = CommandEncoder::CustomCode(number);
    EXPECT_NE(code, 0) << number;
    // The controller shows slot s at codes s and s + 8.
    EXPECT_EQ(code % 8, CommandEncoder::CustomSlot(number)) << number;
    // Each earlier number is compared, so every pair of the eight is checked once.
    for (std::int32_t other = 1; other < number; ++other) {
      EXPECT_NE(CommandEncoder::CustomSlot(other), CommandEncoder::CustomSlot(number));
    }
  }
  for (std::int32_t number : {-1, 0, 9, 256}) EXPECT_EQ(CommandEncoder::CustomCode(number), 0);
}

}  // namespace
