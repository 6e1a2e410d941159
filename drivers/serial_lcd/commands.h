// The serial command set that LCD backpacks speak (0xFE introduces a command; every other byte
// is shown at the cursor), as bytes: what each of the driver's entry points puts on the line.
// Free of any port or system, so that every entry point's bytes are tested on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::serial_lcd {

// The command bytes (each follows kCommand).
inline constexpr std::uint8_t kCommand = 0xFE;
inline constexpr std::uint8_t kBacklightOn = 0x42;  // + minutes (0: stays on)
inline constexpr std::uint8_t kBacklightOff = 0x46;
inline constexpr std::uint8_t kPosition = 0x47;  // + column, row (1-based)
inline constexpr std::uint8_t kUnderlineOff = 0x4B;
inline constexpr std::uint8_t kDefineChar = 0x4E;  // + slot 0..7, 8 rows
inline constexpr std::uint8_t kContrast = 0x50;    // + level
inline constexpr std::uint8_t kAutoscrollOff = 0x52;
inline constexpr std::uint8_t kBlockOff = 0x54;
inline constexpr std::uint8_t kClear = 0x58;
inline constexpr std::uint8_t kBrightness = 0x99;  // + level
inline constexpr std::uint8_t kSetSize = 0xD1;     // + columns, rows (the backpack's own)

// Tracks the cursor as the display does, so that a text goes out clipped to its row and with
// the position command only where the display's own cursor is not already there.
class CommandEncoder {
 public:
  // A display of the given size: optionally its size, then no scrolling, no cursor, cleared.
  std::string Open(std::uint32_t columns, std::uint32_t rows, bool send_size);
  static std::string Backlight(bool on);
  static std::string Contrast(std::uint8_t level);
  static std::string Brightness(std::uint8_t level);
  // No bytes: the position goes out with the next text that shows.
  void MoveTo(std::int32_t column, std::int32_t row);
  // The part of `text` that falls on the display, after a position command where needed. A
  // 0xFE in it, which the display would take for a command, goes out as a blank.
  std::string Text(std::string_view text);
  // Custom character `number` (1..8) into the display's slot that CustomCode shows; "" for
  // another number.
  static std::string CustomChar(std::int32_t number, const std::uint8_t* rows);
  // The byte that shows custom character `number`: 1..7 show slots 1..7; 8 uses slot 0, which
  // the controller also shows at code 8 (code 0 cannot travel in a text). 0 for another number.
  static std::uint8_t CustomCode(std::int32_t number);
  static std::uint8_t CustomSlot(std::int32_t number) {
    return static_cast<std::uint8_t>(number % 8);
  }

 private:
  long long columns_ = 0;
  long long rows_ = 0;
  long long column_ = 1;  // where the next text goes, 1-based; any value
  long long row_ = 1;
  bool display_known_ = false;  // the display's own cursor is at (display_column_, display_row_)
  long long display_column_ = 1;
  long long display_row_ = 1;
};

}  // namespace quorvel::serial_lcd
