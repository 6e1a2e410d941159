/*
 * Turns each display call into bytes of the 0xFE command set while tracking two cursors. One is
 * the logical cursor, which MoveTo sets and every Text advances. The other is the display's own,
 * which is known after Open or after a text that stopped short of the last column. Open must come
 * first: until then the size is 0 by 0, so every Text returns nothing. Text sends a position
 * command only when the two cursors differ.
 */
#include "commands.h"

#include <algorithm>

namespace quorvel::serial_lcd {

namespace {

std::string Command(std::uint8_t op) {
  return {static_cast<char>(kCommand), static_cast<char>(op)};
}

std::string Command(std::uint8_t op, std::uint8_t argument) {
  return Command(op) + static_cast<char>(argument);
}

// Keeps the low 8 bits because the command carries one byte; 300 becomes 44.
std::uint8_t Byte(long long value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

std::string CommandEncoder::Open(std::uint32_t columns, std::uint32_t rows, bool send_size) {
  // Sizes are cut to one byte, so 256 columns become 0.
  columns_ = columns & 0xFF;
  rows_ = rows & 0xFF;
  column_ = 1;
  row_ = 1;
  std::string bytes;
  if (send_size) {
    bytes += Command(kSetSize, Byte(columns_));
    bytes += static_cast<char>(Byte(rows_));
  }
  // The contract clips at the row's end: a display left scrolling would move every row up when
  // the last cell is written.
  bytes += Command(kAutoscrollOff);
  bytes += Command(kUnderlineOff);
  bytes += Command(kBlockOff);
  bytes += Command(kClear);  // also puts the display's cursor top-left
  display_known_ = true;
  display_column_ = 1;
  display_row_ = 1;
  return bytes;
}

std::string CommandEncoder::Backlight(bool on) {
  // The on command carries 0 minutes, which keeps the backlight on.
  return on ? Command(kBacklightOn, 0) : Command(kBacklightOff);
}

std::string CommandEncoder::Contrast(std::uint8_t level) {
  return Command(kContrast, level);
}

std::string CommandEncoder::Brightness(std::uint8_t level) {
  return Command(kBrightness, level);
}

void CommandEncoder::MoveTo(std::int32_t column, std::int32_t row) {
  // Not clamped: Text clips whatever column and row arrive here.
  column_ = column;
  row_ = row;
}

std::string CommandEncoder::Text(std::string_view text) {
  const long long first = column_;
  const auto length = static_cast<long long>(text.size());
  // Advanced before any clipping, so text that falls off the display still moves the cursor.
  column_ += length;
  if (row_ < 1 || row_ > rows_) return {};
  const long long shown_first = std::max(first, 1LL);
  // Example: column_ -1, "hello", 20 columns gives shown_first 1 and shown_last 3, and the
  // substring from offset 2 with length 3 is "llo".
  const long long shown_last = std::min(first + length - 1, columns_);
  if (shown_first > shown_last) return {};

  std::string bytes;
  // Example: after a text in columns 1..3 of row 2, the display cursor is at (4, 2), so a text at
  // column 4 of row 2 needs no position command.
  if (!display_known_ || display_column_ != shown_first || display_row_ != row_) {
    bytes += Command(kPosition, Byte(shown_first));
    bytes += static_cast<char>(Byte(row_));
  }
  const auto shown = text.substr(static_cast<size_t>(shown_first - first),
                                 static_cast<size_t>(shown_last - shown_first + 1));
  for (char c : shown) bytes += static_cast<std::uint8_t>(c) == kCommand ? ' ' : c;
  // Past the last column displays differ (some wrap, some stop): the next text positions.
  display_known_ = shown_last < columns_;
  display_column_ = shown_last + 1;
  display_row_ = row_;
  return bytes;
}

std::string CommandEncoder::CustomChar(std::int32_t number, const std::uint8_t* rows) {
  if (!CustomCode(number) || !rows) return {};
  std::string bytes = Command(kDefineChar, CustomSlot(number));
  // rows must hold at least 8 bytes. Each is cut to its low five bits.
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>(rows[i] & 0x1F);
  return bytes;
}

std::uint8_t CommandEncoder::CustomCode(std::int32_t number) {
  // 0 marks a refused number, and CustomChar returns nothing for it.
  if (number < 1 || number > 8) return 0;
  return static_cast<std::uint8_t>(number);
}

}  // namespace quorvel::serial_lcd
