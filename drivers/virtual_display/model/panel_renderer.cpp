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

PanelGeometry::PanelGeometry(int columns, int rows, int scale)
    : columns_(std::max(columns, 0)), rows_(std::max(rows, 0)), scale_(std::clamp(scale, 1, 8)) {
  while (scale_ > 1 && (Width() > kMaxSide || Height() > kMaxSide)) --scale_;
}

PanelColours ColoursFor(Scheme scheme, bool backlight, std::uint8_t brightness,
                        std::uint8_t contrast) {
  const SchemeColours colours = ColoursOf(scheme);
  const Rgb panel = backlight ? Mix(colours.unlit, colours.lit, brightness) : colours.unlit;
  // Contrast darkens dots the way a panel's drive voltage does: steeply at first, so that the
  // middle setting already reads well; unset dots keep a faint trace.
  const int weight = static_cast<int>(std::lround(std::sqrt(contrast / 255.0) * 255.0));
  return {panel, Mix(panel, colours.ink, weight), Mix(panel, colours.ink, weight / 10)};
}

Rgb PanelImage::At(int x, int y) const {
  const std::uint32_t p =
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p)};
}

void RenderPanel(const DisplayModel& model, const Settings& settings, PanelImage& image) {
  const PanelGeometry geometry(model.Columns(), model.Rows(), settings.scale);
  const PanelColours colours =
      ColoursFor(settings.scheme, model.backlight, model.brightness, model.contrast);
  image.width = geometry.Width();
  image.height = geometry.Height();
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
                      Pack(colours.panel));

  const std::uint32_t on = Pack(colours.dot_on);
  const std::uint32_t off = Pack(colours.dot_off);
  const int size = geometry.DotSize();
  for (int row = 0; row < model.Rows(); ++row) {
    for (int column = 0; column < model.Columns(); ++column) {
      const Glyph glyph = model.GlyphFor(model.CharAt(column, row));
      for (int dot_y = 0; dot_y < 8; ++dot_y) {
        const int top = geometry.DotTop(row, dot_y);
        for (int dot_x = 0; dot_x < 5; ++dot_x) {
          const bool set = (glyph[static_cast<size_t>(dot_y)] >> (4 - dot_x)) & 1;
          const int left = geometry.DotLeft(column, dot_x);
          for (int y = top; y < top + size; ++y) {
            std::uint32_t* line =
                &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)];
            std::fill(line + left, line + left + size, set ? on : off);
          }
        }
      }
    }
  }
}

}  // namespace quorvel::virtual_display
