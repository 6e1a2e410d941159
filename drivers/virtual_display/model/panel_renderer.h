// Draws a DisplayModel the way a real panel looks: dots lit or faint on a backlit panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "display_model.h"
#include "parameters.h"

namespace quorvel::virtual_display {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A rectangle of the panel's picture, in its pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Where things are on the drawn panel, in screen pixels.
class PanelGeometry {
 public:
  // `scale` is shrunk where needed to keep the picture within kMaxSide pixels a side.
  PanelGeometry(int columns, int rows, int scale);
  static constexpr int kMaxSide = 4096;

  int Scale() const { return scale_; }
  int Width() const { return Margin() * 2 + columns_ * CellPitchX() - (columns_ ? Gap() : 0); }
  int Height() const { return Margin() * 2 + rows_ * CellPitchY() - (rows_ ? Gap() : 0); }
  // Top-left of dot (dot_x 0..4 from the left, dot_y 0..7 from the top) of a cell.
  int DotLeft(int column, int dot_x) const {
    return Margin() + column * CellPitchX() + dot_x * scale_;
  }
  int DotTop(int row, int dot_y) const { return Margin() + row * CellPitchY() + dot_y * scale_; }
  // A dot's side: one pixel short of its pitch, so that neighbours stay apart.
  int DotSize() const { return scale_ > 1 ? scale_ - 1 : 1; }
  // The cells whose dots reach into pixels [from, to): the first column (row) and one past the
  // last.
  std::pair<int, int> ColumnsAcross(int from, int to) const {
    return Across(from, to, CellPitchX(), columns_);
  }
  std::pair<int, int> RowsAcross(int from, int to) const {
    return Across(from, to, CellPitchY(), rows_);
  }
  // The whole picture.
  PixelRect Bounds() const { return {0, 0, Width(), Height()}; }

 private:
  int Gap() const { return scale_; }
  int Margin() const { return scale_ * 3; }
  int CellPitchX() const { return 5 * scale_ + Gap(); }
  int CellPitchY() const { return 8 * scale_ + Gap(); }
  std::pair<int, int> Across(int from, int to, int pitch, int count) const;

  int columns_, rows_, scale_;
};

// The colours of a panel under its current settings.
struct PanelColours {
  Rgb panel;    // lit by the backlight, scaled by brightness
  Rgb dot_on;   // a set dot: darkness scaled by contrast
  Rgb dot_off;  // an unset dot: a faint trace, as on real glass
};
PanelColours ColoursFor(Scheme scheme, bool backlight, std::uint8_t brightness,
                        std::uint8_t contrast);

// A picture as 0xAARRGGBB words, row after row, top row first; reused between frames.
struct PanelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  Rgb At(int x, int y) const;
};

// Renders the whole panel.
void RenderPanel(const DisplayModel& model, const Settings& settings, PanelImage& image);

// The picture of the part of a panel that a window shows, kept between paints. Updating it
// costs what changed: everything when the part shown, the panel's size, scale or colours
// changed; otherwise only the cells the model reports changed, and only where they are shown.
class PanelCanvas {
 public:
  // Brings the picture of `shown` (clipped to the panel) up to date; takes the model's changes.
  void Update(DisplayModel& model, const Settings& settings, PixelRect shown);
  // The part of the panel the picture holds; pixel (0, 0) of Image() is its top-left.
  const PixelRect& Region() const { return region_; }
  const PanelImage& Image() const { return image_; }
  // Cells drawn by the last Update, and the part of the panel they cover (empty when none).
  std::size_t CellsDrawn() const { return cells_drawn_; }
  const PixelRect& Drawn() const { return drawn_; }

 private:
  PanelImage image_;
  PixelRect region_;
  int columns_ = -1;
  int rows_ = -1;
  int scale_ = 0;
  PanelColours colours_{};
  std::size_t cells_drawn_ = 0;
  PixelRect drawn_;
};

}  // namespace quorvel::virtual_display
