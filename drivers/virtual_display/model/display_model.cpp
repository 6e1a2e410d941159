/*
 * Holds the display's cells and custom glyphs and tracks which cells changed look: MarkChanged
 * lists each cell once, flagging it in changed_, until TakeChanges hands the list over and clears
 * those flags; while all_changed_ is set, as after Open, single cells are not listed.
 */
#include "display_model.h"

#include <algorithm>

namespace quorvel::virtual_display {

void DisplayModel::Open(int columns, int rows) {
  columns_ = std::clamp(columns, 0, kMaxSize);
  rows_ = std::clamp(rows, 0, kMaxSize);
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), ' ');
  cursor_column_ = 0;
  cursor_row_ = 0;
  all_changed_ = true;
  changed_.assign(cells_.size(), 0);
  changed_cells_.clear();
}

void DisplayModel::MarkChanged(size_t cell) {
  if (all_changed_ || changed_[cell]) return;
  changed_[cell] = 1;
  changed_cells_.push_back(static_cast<int>(cell));
}

DisplayModel::Changes DisplayModel::TakeChanges() {
  Changes changes{all_changed_, {}};
  changes.cells.swap(changed_cells_);
  // Clearing only the listed cells' flags is enough, as no flag is ever set without its cell being
  // listed.
  for (int cell : changes.cells) changed_[static_cast<size_t>(cell)] = 0;
  all_changed_ = false;
  if (changes.all) changes.cells.clear();
  return changes;
}

void DisplayModel::SetCursor(std::int32_t column, std::int32_t row) {
  // Subtracting in long long keeps INT32_MIN from overflowing; SetPosition(1,1) gives cursor 0,0.
  cursor_column_ = static_cast<long long>(column) - 1;
  cursor_row_ = static_cast<long long>(row) - 1;
}

void DisplayModel::Write(const char* text) {
  if (!text) return;
  // The column advances for every byte, clipped or not: from column -2, "abcd" shows c and d in
  // columns 0 and 1.
  for (const char* p = text; *p; ++p, ++cursor_column_) {
    if (cursor_row_ < 0 || cursor_row_ >= rows_ || cursor_column_ < 0 ||
        cursor_column_ >= columns_) {
      continue;
    }
    const auto cell = static_cast<size_t>(cursor_row_ * columns_ + cursor_column_);
    const auto code = static_cast<std::uint8_t>(*p);
    // Rewriting the same byte marks nothing, so unchanged text costs no redraw.
    if (cells_[cell] == code) continue;
    cells_[cell] = code;
    MarkChanged(cell);
  }
}

bool DisplayModel::DefineCustom(std::int32_t number, const std::uint8_t* rows) {
  if (number < 1 || number > 8 || !rows) return false;
  Glyph glyph{};
  // Only the five pixel bits of each row are kept, so rows that differ only in bits 5 to 7 count
  // as equal below.
  for (size_t i = 0; i < glyph.size(); ++i) glyph[i] = rows[i] & 0x1F;
  Glyph& kept = custom_[static_cast<size_t>(number - 1)];
  if (glyph == kept) return true;
  kept = glyph;
  // Every cell showing that character changes its look.
  const std::uint8_t code = CustomCode(number);
  for (size_t cell = 0; cell < cells_.size(); ++cell) {
    if (cells_[cell] == code) MarkChanged(cell);
  }
  return true;
}

std::uint8_t DisplayModel::CustomCode(std::int32_t number) {
  if (number < 1 || number > 8) return 0;
  return static_cast<std::uint8_t>(kFirstCustomCode + number - 1);
}

std::uint8_t DisplayModel::CharAt(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return ' ';
  return cells_[static_cast<size_t>(row * columns_ + column)];
}

Glyph DisplayModel::GlyphFor(std::uint8_t code) const {
  if (code >= kFirstCustomCode && code < kFirstCustomCode + 8) {
    return custom_[static_cast<size_t>(code - kFirstCustomCode)];
  }
  const Glyph* glyph = FontGlyph(code);
  return glyph ? *glyph : Glyph{};
}

}  // namespace quorvel::virtual_display
