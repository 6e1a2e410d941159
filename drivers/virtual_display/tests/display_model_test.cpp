#include <gtest/gtest.h>

#include <string>

#include "model/display_model.h"
#include "model/panel_renderer.h"
#include "model/parameters.h"

namespace quorvel::virtual_display {
namespace {

std::string RowText(const DisplayModel& model, int row) {
  std::string text;
  for (int column = 0; column < model.Columns(); ++column) {
    text += static_cast<char>(model.CharAt(column, row));
  }
  return text;
}

TEST(Font, CoversPrintableAsciiAndLatin1Letters) {
  for (int code = 32; code < 127; ++code)
    EXPECT_NE(FontGlyph(static_cast<unsigned char>(code)), nullptr) << code;
  for (int code = 0xC0; code <= 0xFF; ++code) {
    EXPECT_NE(FontGlyph(static_cast<unsigned char>(code)), nullptr) << code;
  }
  for (int code : {0, 7, 31, 127, 0x80, 0x9F}) {
    EXPECT_EQ(FontGlyph(static_cast<unsigned char>(code)), nullptr) << code;
  }
}

TEST(Font, GlyphsStayWithinFiveColumnsAndDiffer) {
  for (int a = 33; a <= 0xFF; ++a) {
    const Glyph* glyph = FontGlyph(static_cast<unsigned char>(a));
    if (!glyph) continue;
    for (auto row : *glyph) EXPECT_EQ(row & ~0x1F, 0) << a;
    EXPECT_NE(*glyph, Glyph{}) << "blank glyph for " << a;
    for (int b = a + 1; b <= 0xFF; ++b) {
      const Glyph* other = FontGlyph(static_cast<unsigned char>(b));
      if (other) {
        EXPECT_NE(*glyph, *other) << a << " looks like " << b;
      }
    }
  }
  // A few shapes, row by row.
  EXPECT_EQ(*FontGlyph('L'), (Glyph{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F, 0x00}));
  EXPECT_EQ(*FontGlyph('1'), (Glyph{0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}));
  EXPECT_EQ(FontGlyph(' ')->at(3), 0);
}

TEST(DisplayModel, WritesAtTheCursorAndClipsPastTheRowEnd) {
  DisplayModel model;
  model.Open(8, 2);
  EXPECT_EQ(RowText(model, 0), "        ");
  model.Write("Hello");
  model.SetCursor(6, 2);
  model.Write("world");  // columns 6..8 fit, the rest is clipped, the next row untouched
  EXPECT_EQ(RowText(model, 0), "Hello   ");
  EXPECT_EQ(RowText(model, 1), "     wor");
  EXPECT_EQ(model.CursorColumn(), 10);

  model.SetCursor(0, 1);  // outside: nothing is drawn, and a later in-range position works
  model.Write("x");
  model.SetCursor(1, 3);
  model.Write("y");
  model.SetCursor(3, 1);
  model.Write("!");
  EXPECT_EQ(RowText(model, 0), "He!lo   ");
  EXPECT_EQ(RowText(model, 1), "     wor");
}

TEST(DisplayModel, SizesAreClampedAndOpeningClears) {
  DisplayModel model;
  model.Open(300, -1);
  EXPECT_EQ(model.Columns(), 255);
  EXPECT_EQ(model.Rows(), 0);
  model.Write("nothing to draw on");
  model.Open(4, 1);
  model.Write("abcd");
  model.Open(4, 1);
  EXPECT_EQ(RowText(model, 0), "    ");
}

TEST(DisplayModel, CustomCharactersShowAtCodesEightToFifteen) {
  DisplayModel model;
  model.Open(4, 1);
  const std::uint8_t rows[8] = {4, 10, 10, 21, 21, 10, 10, 0xE4};
  EXPECT_TRUE(model.DefineCustom(1, rows));
  EXPECT_FALSE(model.DefineCustom(0, rows));
  EXPECT_FALSE(model.DefineCustom(9, rows));
  EXPECT_EQ(DisplayModel::CustomCode(1), 8);
  EXPECT_EQ(DisplayModel::CustomCode(8), 15);
  EXPECT_EQ(DisplayModel::CustomCode(0), 0);
  EXPECT_EQ(DisplayModel::CustomCode(9), 0);

  const char text[] = {8, 'A', 15, 0};
  model.Write(text);
  // Only the five pixel bits are kept.
  EXPECT_EQ(model.GlyphFor(model.CharAt(0, 0)), (Glyph{4, 10, 10, 21, 21, 10, 10, 4}));
  EXPECT_EQ(model.GlyphFor(model.CharAt(1, 0)), *FontGlyph('A'));
  EXPECT_EQ(model.GlyphFor(model.CharAt(2, 0)), Glyph{});  // custom character 8 not loaded yet
  EXPECT_EQ(model.GlyphFor(0x90), Glyph{});                // no glyph: an empty cell
}

struct ParameterCase {
  const char* text;
  int scale;
  Scheme scheme;
  bool understood;
};

class Parameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(Parameters, ParseOrFallBackToDefaults) {
  const ParsedParameters parsed = ParseParameters(GetParam().text);
  EXPECT_EQ(parsed.settings.scale, GetParam().scale);
  EXPECT_EQ(parsed.settings.scheme, GetParam().scheme);
  EXPECT_EQ(parsed.error.empty(), GetParam().understood) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Parameters,
    ::testing::Values(ParameterCase{"", 3, Scheme::BlueWhite, true},
                      ParameterCase{kDefaultParameters, 3, Scheme::BlueWhite, true},
                      ParameterCase{"scale=5;scheme=yellow-green", 5, Scheme::YellowGreen, true},
                      ParameterCase{" SCHEME=Yellow-Green , scale=1 ", 1, Scheme::YellowGreen,
                                    true},
                      ParameterCase{"scale=9", 3, Scheme::BlueWhite, false},
                      ParameterCase{"scale=0", 3, Scheme::BlueWhite, false},
                      ParameterCase{"scale=", 3, Scheme::BlueWhite, false},
                      ParameterCase{"scale=4;scheme=red", 3, Scheme::BlueWhite, false},
                      ParameterCase{"port=COM1", 3, Scheme::BlueWhite, false},
                      ParameterCase{"garbage", 3, Scheme::BlueWhite, false}));

// Rendering: a cell's dots are lit exactly where its glyph has bits.
class Rendering : public ::testing::Test {
 protected:
  Rendering() {
    model_.Open(2, 1);
    const std::uint8_t rows[8] = {0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00, 0x1F, 0x01};
    model_.DefineCustom(2, rows);
    const char text[] = {'L', 9, 0};
    model_.Write(text);
    model_.contrast = 255;
    model_.brightness = 255;
  }
  Rgb Dot(const PanelImage& image, int column, int dot_x, int dot_y) const {
    const PanelGeometry geometry(model_.Columns(), model_.Rows(), settings_.scale);
    return image.At(geometry.DotLeft(column, dot_x), geometry.DotTop(0, dot_y));
  }
  PanelImage Render() const {
    PanelImage image;
    RenderPanel(model_, settings_, image);
    return image;
  }

  DisplayModel model_;
  Settings settings_;
};

TEST_F(Rendering, DotsAreSetWhereTheBitsAreAndNowhereElse) {
  const PanelImage image = Render();
  const PanelColours colours = ColoursFor(settings_.scheme, true, 255, 255);
  const Glyph glyphs[2] = {*FontGlyph('L'), model_.GlyphFor(9)};
  for (int column = 0; column < 2; ++column) {
    for (int dot_y = 0; dot_y < 8; ++dot_y) {
      for (int dot_x = 0; dot_x < 5; ++dot_x) {
        const bool set = (glyphs[column][static_cast<size_t>(dot_y)] >> (4 - dot_x)) & 1;
        EXPECT_EQ(Dot(image, column, dot_x, dot_y), set ? colours.dot_on : colours.dot_off)
            << "cell " << column << " dot " << dot_x << "," << dot_y;
      }
    }
  }
  // Between dots and around the cells: bare panel.
  const PanelGeometry geometry(2, 1, settings_.scale);
  EXPECT_EQ(image.At(0, 0), colours.panel);
  EXPECT_EQ(image.At(geometry.DotLeft(0, 0) + geometry.DotSize(), geometry.DotTop(0, 0)),
            colours.panel);
  EXPECT_EQ(image.width, geometry.Width());
  EXPECT_EQ(image.height, geometry.Height());
}

int Lightness(Rgb c) {
  return c.r + c.g + c.b;
}

TEST_F(Rendering, BacklightBrightnessAndContrastChangeThePicture) {
  const Rgb lit = Render().At(0, 0);
  model_.brightness = 60;
  const Rgb dim = Render().At(0, 0);
  model_.backlight = false;
  const Rgb dark = Render().At(0, 0);
  EXPECT_GT(Lightness(lit), Lightness(dim));
  EXPECT_GT(Lightness(dim), Lightness(dark));
  model_.brightness = 255;
  EXPECT_EQ(Render().At(0, 0), dark);  // without the backlight, brightness changes nothing

  model_.backlight = true;
  model_.contrast = 0;
  const PanelImage faded = Render();
  EXPECT_EQ(Dot(faded, 0, 0, 0), faded.At(0, 0));  // no contrast: set dots vanish into the panel
  model_.contrast = 128;
  const Rgb half = Dot(Render(), 0, 0, 0);
  model_.contrast = 255;
  const Rgb full = Dot(Render(), 0, 0, 0);
  EXPECT_NE(half, full);
  EXPECT_NE(half, faded.At(0, 0));
}

TEST_F(Rendering, YellowGreenDrawsDarkDotsOnALitPanel) {
  settings_.scheme = Scheme::YellowGreen;
  const PanelImage image = Render();
  EXPECT_LT(Lightness(Dot(image, 0, 0, 0)), Lightness(image.At(0, 0)));
}

TEST(PanelGeometry, ScaleShrinksToKeepHugePanelsDrawable) {
  const PanelGeometry small(16, 2, 3);
  EXPECT_EQ(small.Scale(), 3);
  EXPECT_EQ(small.Width(), 3 * 3 * 2 + 16 * 18 - 3);
  const PanelGeometry huge(255, 255, 8);
  EXPECT_LE(huge.Width(), PanelGeometry::kMaxSide);
  EXPECT_LE(huge.Height(), PanelGeometry::kMaxSide);
  EXPECT_GE(huge.Scale(), 1);
  EXPECT_EQ(PanelGeometry(4, 1, 99).Scale(), 8);
  EXPECT_EQ(PanelGeometry(4, 1, -2).Scale(), 1);
}

}  // namespace
}  // namespace quorvel::virtual_display
