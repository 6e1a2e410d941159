// The character display the virtual driver shows: its text, cursor, custom characters and
// settings, kept apart from any toolkit so that it can be tested and drawn anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font5x8.h"

namespace quorvel::virtual_display {

class DisplayModel {
 public:
  // Custom characters 1..8 show at codes 8..15: codes a zero-terminated string can carry, where
  // real controllers mirror their eight user characters.
  static constexpr int kFirstCustomCode = 8;
  static constexpr int kMaxSize = 255;

  // Starts a blank display of the given size (each clamped to 0..255), cursor top-left.
  void Open(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Moves the cursor; 1-based, as the driver receives it. Any value is kept: text written
  // outside the display is clipped.
  void SetCursor(std::int32_t column, std::int32_t row);
  long long CursorColumn() const { return cursor_column_; }
  long long CursorRow() const { return cursor_row_; }

  // Puts each byte of `text` at the cursor and advances it; past the end of a row it is clipped.
  void Write(const char* text);

  // Loads custom character `number` (1..8) from eight rows; false for any other number.
  bool DefineCustom(std::int32_t number, const std::uint8_t* rows);
  // The code that shows custom character `number` (1..8), or 0 for any other number.
  static std::uint8_t CustomCode(std::int32_t number);

  // The character code in a cell (a blank outside the display).
  std::uint8_t CharAt(int column, int row) const;
  // What a code looks like: a custom character, a glyph of the font, or nothing.
  Glyph GlyphFor(std::uint8_t code) const;

  // What changed the look of the cells since the last TakeChanges: either every cell (a new
  // size) or the listed cells, each once. Settings are not tracked here; they change colours,
  // which whoever draws compares for itself.
  struct Changes {
    bool all = false;
    std::vector<int> cells;  // row * Columns() + column
  };
  Changes TakeChanges();

  bool backlight = true;
  std::uint8_t contrast = 128;
  std::uint8_t brightness = 128;

 private:
  void MarkChanged(size_t cell);

  int columns_ = 0;
  int rows_ = 0;
  long long cursor_column_ = 0;
  long long cursor_row_ = 0;
  std::vector<std::uint8_t> cells_;
  std::array<Glyph, 8> custom_{};
  bool all_changed_ = true;
  std::vector<std::uint8_t> changed_;  // per cell: listed in changed_cells_ already
  std::vector<int> changed_cells_;
};

}  // namespace quorvel::virtual_display
