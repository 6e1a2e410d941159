/*
 * Turns a DisplayModel into 32-bit pixels: ColoursFor derives panel and dot colours from scheme,
 * backlight, brightness and contrast, PanelGeometry places every dot, and RenderRegion paints a
 * rectangle of the panel in its background colour and draws each cell overlapping it. RenderPanel
 * draws the whole panel; PanelCanvas::Update keeps only the shown region and, when nothing but
 * cells changed, redraws just those, recording their box in drawn_.
 */
#include "panel_renderer.h"

#include <algorithm>
#include <cmath>

namespace quorvel::virtual_display {

namespace {

struct SchemeColours {
  Rgb lit, unlit, ink;
};

SchemeColours ColoursOf(Scheme scheme) {
  switch (scheme) {
    case Scheme::YellowGreen:
      return {{178, 204, 40}, {92, 100, 70}, {24, 34, 12}};
    case Scheme::BlueWhite:
      break;
  }
  return {{40, 76, 250}, {12, 18, 58}, {236, 242, 255}};
}

// Blends linearly: weight 0 gives from, 255 gives to; e.g. from 12 to 40 at weight 128 gives 12 +
// 28 * 128 / 255 = 26.
Rgb Mix(Rgb from, Rgb to, int weight /* 0..255 */) {
  auto channel = [weight](int a, int b) {
    return static_cast<std::uint8_t>(a + (b - a) * weight / 255);
  };
  return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

std::uint32_t Pack(Rgb c) {
  return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

}  // namespace

// The scale is clamped to 1..8, then lowered one step at a time until Width() and Height() fit
// kMaxSide, stopping at 1 even if they still do not.
PanelGeometry::PanelGeometry(int columns, int rows, int scale)
    : columns_(std::max(columns, 0)), rows_(std::max(rows, 0)), scale_(std::clamp(scale, 1, 8)) {
  while (scale_ > 1 && (Width() > kMaxSide || Height() > kMaxSide)) --scale_;
}

PanelColours ColoursFor(Scheme scheme, bool backlight, std::uint8_t brightness,
                        std::uint8_t contrast) {
  const SchemeColours colours = ColoursOf(scheme);
  // Without backlight the panel is the unlit colour whatever the brightness; with it, brightness
  // blends unlit toward lit.
  const Rgb panel = backlight ? Mix(colours.unlit, colours.lit, brightness) : colours.unlit;
  // Contrast darkens dots the way a panel's drive voltage does: steeply at first, so that the
  // middle setting already reads well; unset dots keep a faint trace.
  const int weight = static_cast<int>(std::lround(std::sqrt(contrast / 255.0) * 255.0));
  // Set dots take the full weight and unset ones a tenth of it: contrast 64 gives sqrt(64/255) *
  // 255 ≈ 127.7, so weight 128, and 12 for unset dots.
  return {panel, Mix(panel, colours.ink, weight), Mix(panel, colours.ink, weight / 10)};
}

Rgb PanelImage::At(int x, int y) const {
  const std::uint32_t p =
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p)};
}

// Gives the half-open range of cells, out of count, that overlap pixels [from, to): first is the
// first cell ending after from, and last is one past the last cell starting before to, never below
// first. E.g. with margin 10, pitch 20 and gap 4, cells 0 and 1 cover 10..25 and 30..45, and from
// 27, to 31 give (27 - 10 + 4) / 20 = 1 and (31 - 10 - 1) / 20 + 1 = 2: cell 1 alone.
std::pair<int, int> PanelGeometry::Across(int from, int to, int pitch, int count) const {
  // Cell i covers [Margin() + i * pitch, Margin() + i * pitch + pitch - Gap()).
  const int first = std::max(0, (from - Margin() - (pitch - Gap()) + pitch) / pitch);
  const int last = to <= Margin() ? 0 : std::min(count, (to - Margin() - 1) / pitch + 1);
  return {std::min(first, count), std::max(last, std::min(first, count))};
}

namespace {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

// Fills `rect` (panel pixels) within the picture of `region`.
void Fill(PanelImage& image, const PixelRect& region, const PixelRect& rect, std::uint32_t colour) {
  const PixelRect clipped = Intersect(rect, region);
  for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
    std::uint32_t* line =
        &image.pixels[static_cast<size_t>(y - region.y) * static_cast<size_t>(image.width) +
                      static_cast<size_t>(clipped.x - region.x)];
    std::fill(line, line + clipped.width, colour);
  }
}

void DrawCell(const DisplayModel& model, const PanelGeometry& geometry, std::uint32_t on,
              std::uint32_t off, int column, int row, const PixelRect& region, PanelImage& image) {
  // Looks up the glyph for the cell's code and bounds the cell from its top-left dot to the far
  // edge of its bottom-right dot.
  const Glyph glyph = model.GlyphFor(model.CharAt(column, row));
  const int size = geometry.DotSize();
  const int left = geometry.DotLeft(column, 0);
  const int top = geometry.DotTop(row, 0);
  const PixelRect cell{left, top, geometry.DotLeft(column, 4) + size - left,
                       geometry.DotTop(row, 7) + size - top};
  if (Intersect(cell, region) == cell) {
    // Wholly shown, as nearly every cell is: no clipping per dot.
    const int pitch = geometry.Scale();
    for (int dot_y = 0; dot_y < 8; ++dot_y) {
      const unsigned bits = glyph[static_cast<size_t>(dot_y)];
      const int dot_top = top + dot_y * pitch - region.y;
      for (int y = dot_top; y < dot_top + size; ++y) {
        std::uint32_t* line =
            &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                          static_cast<size_t>(left - region.x)];
        for (int dot_x = 0; dot_x < 5; ++dot_x) {
          // Bit 4 is the leftmost dot; dots start Scale() pixels apart and each fills DotSize()
          // pixels, while the rest of the row keeps its earlier colour.
          std::fill_n(line + dot_x * pitch, size, (bits >> (4 - dot_x)) & 1 ? on : off);
        }
      }
    }
    return;
  }
  for (int dot_y = 0; dot_y < 8; ++dot_y) {
    for (int dot_x = 0; dot_x < 5; ++dot_x) {
      const bool set = (glyph[static_cast<size_t>(dot_y)] >> (4 - dot_x)) & 1;
      Fill(image, region,
           {geometry.DotLeft(column, dot_x), geometry.DotTop(row, dot_y), size, size},
           set ? on : off);
    }
  }
}

// Draws `region` of the panel afresh into `image`; gives the number of cells drawn.
std::size_t RenderRegion(const DisplayModel& model, const PanelGeometry& geometry,
                         const PanelColours& colours, const PixelRect& region, PanelImage& image) {
  image.width = region.width;
  image.height = region.height;
  // The picture starts out all panel colour, so afterwards only the dots need drawing.
  image.pixels.assign(static_cast<size_t>(region.width) * static_cast<size_t>(region.height),
                      Pack(colours.panel));
  const std::uint32_t on = Pack(colours.dot_on);
  const std::uint32_t off = Pack(colours.dot_off);
  const auto [first_column, end_column] = geometry.ColumnsAcross(region.x, region.x + region.width);
  const auto [first_row, end_row] = geometry.RowsAcross(region.y, region.y + region.height);
  std::size_t drawn = 0;
  for (int row = first_row; row < end_row; ++row) {
    for (int column = first_column; column < end_column; ++column) {
      DrawCell(model, geometry, on, off, column, row, region, image);
      ++drawn;
    }
  }
  return drawn;
}

}  // namespace

void RenderPanel(const DisplayModel& model, const Settings& settings, PanelImage& image) {
  const PanelGeometry geometry(model.Columns(), model.Rows(), settings.scale);
  // Passing Bounds() as the region makes the picture cover the whole panel, with its origin at the
  // panel's.
  RenderRegion(model, geometry,
               ColoursFor(settings.scheme, model.backlight, model.brightness, model.contrast),
               geometry.Bounds(), image);
}

void PanelCanvas::Update(DisplayModel& model, const Settings& settings, PixelRect shown) {
  const PanelGeometry geometry(model.Columns(), model.Rows(), settings.scale);
  const PanelColours colours =
      ColoursFor(settings.scheme, model.backlight, model.brightness, model.contrast);
  // Only the shown part of the panel is kept, so a big panel in a small window costs only the
  // visible pixels.
  const PixelRect region = Intersect(shown, geometry.Bounds());
  // Changes are taken on every call, full redraw or not, so they never pile up for the next call.
  const DisplayModel::Changes changes = model.TakeChanges();

  const bool same_colours = colours.panel == colours_.panel && colours.dot_on == colours_.dot_on &&
                            colours.dot_off == colours_.dot_off;
  // A new size, scale, visible region or colour moves or recolours pixels beyond the listed cells,
  // so the whole region is drawn again and drawn_ covers all of it.
  if (changes.all || region != region_ || model.Columns() != columns_ || model.Rows() != rows_ ||
      geometry.Scale() != scale_ || !same_colours) {
    region_ = region;
    columns_ = model.Columns();
    rows_ = model.Rows();
    scale_ = geometry.Scale();
    colours_ = colours;
    cells_drawn_ = RenderRegion(model, geometry, colours, region, image_);
    image_.pixels.shrink_to_fit();  // a smaller window gives its memory back
    drawn_ = region;
    return;
  }

  // Otherwise only the changed cells that overlap the region are redrawn into the kept picture,
  // and drawn_ becomes their bounding box; with no changes drawn_ stays empty.
  cells_drawn_ = 0;
  drawn_ = {};
  int right = 0;
  int bottom = 0;
  const auto [first_column, end_column] = geometry.ColumnsAcross(region.x, region.x + region.width);
  const auto [first_row, end_row] = geometry.RowsAcross(region.y, region.y + region.height);
  for (int cell : changes.cells) {
    const int row = cell / columns_;
    const int column = cell % columns_;
    if (row < first_row || row >= end_row || column < first_column || column >= end_column) {
      continue;
    }
    DrawCell(model, geometry, Pack(colours.dot_on), Pack(colours.dot_off), column, row, region_,
             image_);
    const int left = geometry.DotLeft(column, 0);
    const int top = geometry.DotTop(row, 0);
    if (cells_drawn_++ == 0) {
      drawn_.x = left;
      drawn_.y = top;
    }
    drawn_.x = std::min(drawn_.x, left);
    drawn_.y = std::min(drawn_.y, top);
    right = std::max(right, geometry.DotLeft(column, 4) + geometry.DotSize());
    bottom = std::max(bottom, geometry.DotTop(row, 7) + geometry.DotSize());
  }
  if (cells_drawn_ > 0) {
    // Clipping to region_ keeps a partly shown cell from reporting pixels outside the picture.
    drawn_ = Intersect({drawn_.x, drawn_.y, right - drawn_.x, bottom - drawn_.y}, region_);
  }
}

}  // namespace quorvel::virtual_display
