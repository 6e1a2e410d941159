#include "display_model.h"

#include <algorithm>

namespace quorvel::virtual_display {

void DisplayModel::Open(int columns, int rows) {
  columns_ = std::clamp(columns, 0, kMaxSize);
  rows_ = std::clamp(rows, 0, kMaxSize);
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), ' ');
  cursor_column_ = 0;
  cursor_row_ = 0;
}

void DisplayModel::SetCursor(std::int32_t column, std::int32_t row) {
  cursor_column_ = static_cast<long long>(column) - 1;
  cursor_row_ = static_cast<long long>(row) - 1;
}

void DisplayModel::Write(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p, ++cursor_column_) {
    if (cursor_row_ < 0 || cursor_row_ >= rows_ || cursor_column_ < 0 ||
        cursor_column_ >= columns_) {
      continue;
    }
    cells_[static_cast<size_t>(cursor_row_ * columns_ + cursor_column_)] =
        static_cast<std::uint8_t>(*p);
  }
}

bool DisplayModel::DefineCustom(std::int32_t number, const std::uint8_t* rows) {
  if (number < 1 || number > 8 || !rows) return false;
  Glyph& glyph = custom_[static_cast<size_t>(number - 1)];
  for (size_t i = 0; i < glyph.size(); ++i) glyph[i] = rows[i] & 0x1F;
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
