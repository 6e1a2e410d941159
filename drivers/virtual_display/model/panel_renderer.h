// Draws a DisplayModel the way a real panel looks: dots lit or faint on a backlit panel.
#pragma once

#include <cstdint>
#include <vector>

#include "display_model.h"
#include "parameters.h"

namespace quorvel::virtual_display {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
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

 private:
  int Gap() const { return scale_; }
  int Margin() const { return scale_ * 3; }
  int CellPitchX() const { return 5 * scale_ + Gap(); }
  int CellPitchY() const { return 8 * scale_ + Gap(); }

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

// A picture as 0xAARRGGBB words, row after row; reused between frames.
struct PanelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  Rgb At(int x, int y) const;
};

void RenderPanel(const DisplayModel& model, const Settings& settings, PanelImage& image);

}  // namespace quorvel::virtual_display
