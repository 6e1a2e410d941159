/*
 * Tests the driver's model beneath the Qt view: the built-in font, the character grid, the
 * parameter parser and its error text, the panel renderer and the canvas that redraws only what
 * changed, the call log, and the display object that ties them together. Each test drives the
 * model directly, with no window. The display tests replace the Qt view with a fake view that
 * counts Open, Hide and Changed calls, so a test can check what the driver asked of the window and
 * what it wrote to the log.
 */
#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <vector>

#include "model/call_log.h"
#include "model/display_model.h"
#include "model/panel_renderer.h"
#include "model/parameters.h"
#include "model/virtual_display.h"

namespace quorvel::virtual_display {
namespace {

// Reads a row back as text by casting each cell's code to char; custom codes 8..15 come back as
// control characters.
std::string RowText(const DisplayModel& model, int row) {
  std::string text;
  for (int column = 0; column < model.Columns(); ++column) {
    text += static_cast<char>(model.CharAt(column, row));
  }
  return text;
}

// Glyphs exist for printable ASCII 32..126 and for 0xC0..0xFF; control codes, 127 and the
// 0x80..0x9F range return null rather than an empty glyph.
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

// Starts at 33 because the space is the one glyph allowed to be blank; the inner loop starts at a
// + 1 so each pair of codes is compared once.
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
  // Row by row, 0x04 is the middle dot of five (00100) and 0x0C adds the dot left of it (01100).
  EXPECT_EQ(*FontGlyph('1'), (Glyph{0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00}));
  EXPECT_EQ(FontGlyph(' ')->at(3), 0);
}

// An accented small letter stands on the line its base letter stands on: row 7 is for
// descenders only.
TEST(Font, AccentedSmallLettersStandOnTheirBaseLettersLine) {
  // Index of the lowest row with any dot set, or -1 for a blank glyph.
  const auto lowest_row = [](const Glyph& glyph) {
    int lowest = -1;
    for (int row = 0; row < 8; ++row) {
      if (glyph[static_cast<std::size_t>(row)] != 0) lowest = row;
    }
    return lowest;
  };
  // Each entry is an inclusive range of codes whose letters share the base letter's lowest row.
  const struct {
    unsigned char first, last;
    char base;
  } letters[] = {{0xE0, 0xE5, 'a'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'}, {0xF1, 0xF1, 'n'},
                 {0xF2, 0xF6, 'o'}, {0xF9, 0xFC, 'u'}, {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'}};
  for (const auto& letter : letters) {
    const int base = lowest_row(*FontGlyph(static_cast<unsigned char>(letter.base)));
    for (int code = letter.first; code <= letter.last; ++code) {
      EXPECT_EQ(lowest_row(*FontGlyph(static_cast<unsigned char>(code))), base)
          << std::hex << code << " against " << letter.base;
    }
  }
}

// Positions given to SetCursor count from 1: column 6 of row 2 lands at index 5 of the second row,
// as the leading five spaces show.
TEST(DisplayModel, WritesAtTheCursorAndClipsPastTheRowEnd) {
  DisplayModel model;
  model.Open(8, 2);
  EXPECT_EQ(RowText(model, 0), "        ");
  model.Write("Hello");
  model.SetCursor(6, 2);
  model.Write("world");  // columns 6..8 fit, the rest is clipped, the next row untouched
  EXPECT_EQ(RowText(model, 0), "Hello   ");
  EXPECT_EQ(RowText(model, 1), "     wor");
  // The cursor moves past the clipped letters too: index 5 plus five letters gives 10.
  EXPECT_EQ(model.CursorColumn(), 10);

  // Column 0 and row 3 of a two-row panel are both outside; writing there changes no cell, and the
  // next in-range position still works.
  model.SetCursor(0, 1);  // outside: nothing is drawn, and a later in-range position works
  model.Write("x");
  model.SetCursor(1, 3);
  model.Write("y");
  model.SetCursor(3, 1);
  model.Write("!");
  // Column 3 is index 2, so the '!' replaces the first 'l'.
  EXPECT_EQ(RowText(model, 0), "He!lo   ");
  EXPECT_EQ(RowText(model, 1), "     wor");
}

// 300 columns clamp to 255 and -1 rows to 0; writing to a panel with no rows must draw nothing and
// not fail.
TEST(DisplayModel, SizesAreClampedAndOpeningClears) {
  DisplayModel model;
  model.Open(300, -1);
  EXPECT_EQ(model.Columns(), 255);
  EXPECT_EQ(model.Rows(), 0);
  model.Write("nothing to draw on");
  // Opening again, even at the same size, blanks every cell that was written.
  model.Open(4, 1);
  model.Write("abcd");
  model.Open(4, 1);
  EXPECT_EQ(RowText(model, 0), "    ");
}

// DefineCustom accepts numbers 1..8 only; CustomCode maps n to code 7 + n (1 to 8, 8 to 15) and
// returns 0 outside 1..8.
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

  // A zero-terminated string, so code 8 shows custom character 1, then 'A', then code 15 for
  // character 8.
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

// One bad item discards the whole text: "scale=4;scheme=red" falls back to scale 3, not 4.
TEST_P(Parameters, ParseOrFallBackToDefaults) {
  const ParsedParameters parsed = ParseParameters(GetParam().text);
  EXPECT_EQ(parsed.settings.scale, GetParam().scale);
  EXPECT_EQ(parsed.settings.scheme, GetParam().scheme);
  EXPECT_EQ(parsed.error.empty(), GetParam().understood) << parsed.error;
}

// Keys and values are case-insensitive, spaces around items are ignored, and both ';' and ','
// separate items; an empty string is valid and gives the defaults.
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

// The reason shown in the log quotes what the driver received, in its own letter case, with
// every byte outside printable ASCII as \xNN: a person compares it with what their host sent.
TEST(ParameterReasons, QuoteWhatWasReceived) {
  // The ESC byte shows as \x1B and the byte 0xE9 as \xE9, in uppercase hex; a double quote inside
  // the text is escaped as \x22 so it cannot end the quotation.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"scale=9", "scale must be 1..8, not \"9\""},
      {"SCALE=Four", "scale must be 1..8, not \"Four\""},
      {"scale=\x1b[2J\xe9", "scale must be 1..8, not \"\\x1B[2J\\xE9\""},
      {"scale=4;Scheme=Red", "unknown scheme \"Red\""},
      {"Port=COM1", "unknown key \"Port\""},
      {"a\"b", "\"a\\x22b\" is not key=value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseParameters(c.text).error, c.reason) << c.text;
  }
}

// Rendering: a cell's dots are lit exactly where its glyph has bits.
class Rendering : public ::testing::Test {
 protected:
  // Two cells, 'L' and code 9 (custom character 2), with contrast and brightness at their maximum
  // so set dots get the full "on" colour.
  Rendering() {
    model_.Open(2, 1);
    const std::uint8_t rows[8] = {0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00, 0x1F, 0x01};
    model_.DefineCustom(2, rows);
    const char text[] = {'L', 9, 0};
    model_.Write(text);
    model_.contrast = 255;
    model_.brightness = 255;
  }
  // The pixel at the top-left of one dot in row 0, placed by the same geometry the renderer uses
  // at the fixture's scale.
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

// Checks every dot of both cells against its glyph bit and, after that, the gaps and margins.
TEST_F(Rendering, DotsAreSetWhereTheBitsAreAndNowhereElse) {
  const PanelImage image = Render();
  const PanelColours colours = ColoursFor(settings_.scheme, true, 255, 255);
  const Glyph glyphs[2] = {*FontGlyph('L'), model_.GlyphFor(9)};
  for (int column = 0; column < 2; ++column) {
    for (int dot_y = 0; dot_y < 8; ++dot_y) {
      for (int dot_x = 0; dot_x < 5; ++dot_x) {
        // The leftmost dot is bit 4: 'L' row 0 is 0x10, so only dot 0 is set.
        const bool set = (glyphs[column][static_cast<size_t>(dot_y)] >> (4 - dot_x)) & 1;
        EXPECT_EQ(Dot(image, column, dot_x, dot_y), set ? colours.dot_on : colours.dot_off)
            << "cell " << column << " dot " << dot_x << "," << dot_y;
      }
    }
  }
  // Between dots and around the cells: bare panel.
  const PanelGeometry geometry(2, 1, settings_.scale);
  // (0, 0) lies in the margin, and the pixel one dot width right of the first dot lies in the gap
  // between dots.
  EXPECT_EQ(image.At(0, 0), colours.panel);
  EXPECT_EQ(image.At(geometry.DotLeft(0, 0) + geometry.DotSize(), geometry.DotTop(0, 0)),
            colours.panel);
  EXPECT_EQ(image.width, geometry.Width());
  EXPECT_EQ(image.height, geometry.Height());
}

// Sum of the three channels, 0..765; used only to compare colours as lighter or darker.
int Lightness(Rgb c) {
  return c.r + c.g + c.b;
}

// Brightness only matters with the backlight on, so the dark picture stays the same when
// brightness goes back up.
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
  // At contrast 0 a set dot is drawn in the panel colour, while 128 gives a colour distinct from
  // both the panel and full contrast.
  EXPECT_EQ(Dot(faded, 0, 0, 0), faded.At(0, 0));  // no contrast: set dots vanish into the panel
  model_.contrast = 128;
  const Rgb half = Dot(Render(), 0, 0, 0);
  model_.contrast = 255;
  const Rgb full = Dot(Render(), 0, 0, 0);
  EXPECT_NE(half, full);
  EXPECT_NE(half, faded.At(0, 0));
}

// Under this scheme the relation flips: a set dot is darker than the panel around it.
TEST_F(Rendering, YellowGreenDrawsDarkDotsOnALitPanel) {
  settings_.scheme = Scheme::YellowGreen;
  const PanelImage image = Render();
  EXPECT_LT(Lightness(Dot(image, 0, 0, 0)), Lightness(image.At(0, 0)));
}

// At scale 3 a 16-column panel is 3 * 3 * 2 + 16 * 18 - 3 = 18 + 288 - 3 = 303 pixels wide; a
// scale above 8 clamps to 8, one below 1 to 1, and a huge panel lowers its scale to stay within
// kMaxSide.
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

// Incremental drawing: whatever happened, the kept picture is what a full render gives.
struct Step {
  const char* what;
  std::function<void(DisplayModel&, Settings&)> apply;
};

void WriteAt(DisplayModel& model, int column, int row, const char* text) {
  model.SetCursor(column, row);
  model.Write(text);
}

// Custom rows and a row of codes 8 and 9 (custom characters 1 and 2), terminated by 0 for Write.
const std::uint8_t kDiamond[8] = {4, 10, 17, 10, 4, 0, 0, 0};
const std::uint8_t kBar[8] = {31, 31, 0, 0, 0, 0, 31, 31};
const char kCustomRow[] = {8, 9, 8, 'x', 9, 0};

// Steps are applied cumulatively, each a kind of change that the canvas must notice or must handle
// without error.
const std::vector<Step> kSteps = {
    {"text", [](DisplayModel& m, Settings&) { WriteAt(m, 1, 1, "Hello"); }},
    {"same text again", [](DisplayModel& m, Settings&) { WriteAt(m, 1, 1, "Hello"); }},
    {"past the right edge", [](DisplayModel& m, Settings&) { WriteAt(m, 5, 2, "clipped here"); }},
    {"left of and above the panel",
     [](DisplayModel& m, Settings&) {
       WriteAt(m, -3, 1, "abcdef");
       WriteAt(m, 2, 0, "zz");
     }},
    {"below the panel", [](DisplayModel& m, Settings&) { WriteAt(m, 1, 9, "nothing"); }},
    {"custom characters shown", [](DisplayModel& m, Settings&) { WriteAt(m, 1, 3, kCustomRow); }},
    {"custom character defined while shown",
     [](DisplayModel& m, Settings&) { m.DefineCustom(1, kDiamond); }},
    {"another redefined", [](DisplayModel& m, Settings&) { m.DefineCustom(2, kBar); }},
    {"contrast", [](DisplayModel& m, Settings&) { m.contrast = 255; }},
    {"brightness", [](DisplayModel& m, Settings&) { m.brightness = 10; }},
    {"backlight off", [](DisplayModel& m, Settings&) { m.backlight = false; }},
    {"text while dark", [](DisplayModel& m, Settings&) { WriteAt(m, 3, 2, "é!"); }},
    {"scheme", [](DisplayModel&, Settings& s) { s.scheme = Scheme::YellowGreen; }},
    {"scale",
     [](DisplayModel& m, Settings& s) {
       // A new scale resizes every cell, so the whole kept picture changes size.
       s.scale = 2;
       WriteAt(m, 1, 1, "Hi");
     }},
    {"reopened at another size",
     [](DisplayModel& m, Settings&) {
       // Reopening changes the picture's size and blanks it; 'Z' lands in the last column, so 'q'
       // is clipped.
       m.Open(9, 4);
       WriteAt(m, 8, 4, "Zq");
     }},
};

// The parameter is the index of the last step applied; all steps before it are replayed first.
class IncrementalDrawing : public ::testing::TestWithParam<size_t> {};

TEST_P(IncrementalDrawing, KeptPictureEqualsAFullRender) {
  DisplayModel model;
  Settings settings;
  model.Open(8, 3);
  const std::uint8_t heart[8] = {0, 10, 31, 31, 14, 4, 0, 0};
  model.DefineCustom(1, heart);
  PanelCanvas whole;
  PanelCanvas part;  // a window showing only part of the panel
  // Recomputed after each step, since the scale and panel size change the picture's size.
  auto part_of = [&settings, &model] {
    const PanelGeometry geometry(model.Columns(), model.Rows(), settings.scale);
    return PixelRect{geometry.Width() / 3, 7, geometry.Width() / 2, geometry.Height() / 2};
  };
  // Every step up to this one, drawing after each as a window painting after a burst would.
  for (size_t i = 0; i <= GetParam(); ++i) {
    SCOPED_TRACE(kSteps[i].what);
    kSteps[i].apply(model, settings);
    DisplayModel copy = model;  // both canvases see the same changes
    // A region far larger than any panel shows all of it; the assertions below expect the kept
    // picture to match the panel's full size.
    whole.Update(model, settings, {0, 0, 100000, 100000});
    part.Update(copy, settings, part_of());

    PanelImage full;
    RenderPanel(model, settings, full);
    ASSERT_EQ(whole.Image().width, full.width);
    ASSERT_EQ(whole.Image().height, full.height);
    EXPECT_TRUE(whole.Image().pixels == full.pixels);
    // The partial picture is compared with the full render offset by its region's origin.
    const PixelRect region = part.Region();
    ASSERT_EQ(part.Image().width, region.width);
    bool same = true;
    for (int y = 0; y < region.height && same; ++y) {
      for (int x = 0; x < region.width && same; ++x) {
        same = part.Image().At(x, y) == full.At(region.x + x, region.y + y);
      }
    }
    EXPECT_TRUE(same) << "the part shown differs from the full picture";
  }
}

// 15 parameters, one per entry of kSteps, indices 0..14.
INSTANTIATE_TEST_SUITE_P(Sequences, IncrementalDrawing, ::testing::Range<size_t>(0, 15),
                         [](const ::testing::TestParamInfo<size_t>& step) {
                           return "UpToStep" + std::to_string(step.param);
                         });

// A 40 x 4 panel has 160 cells, all drawn the first time.
TEST(IncrementalDrawingCost, OnlyChangedCellsAreDrawnAgain) {
  DisplayModel model;
  Settings settings;
  model.Open(40, 4);
  PanelCanvas canvas;
  const PixelRect all{0, 0, 100000, 100000};
  canvas.Update(model, settings, all);
  EXPECT_EQ(canvas.CellsDrawn(), 160u);
  canvas.Update(model, settings, all);
  EXPECT_EQ(canvas.CellsDrawn(), 0u);  // nothing changed
  WriteAt(model, 3, 2, "abc");
  WriteAt(model, 4, 2, "b");  // already there: no change
  canvas.Update(model, settings, all);
  // Only "abc" changed cells; rewriting the same 'b' counts as no change, so 3 cells, not 4.
  EXPECT_EQ(canvas.CellsDrawn(), 3u);
  const char custom[] = {8, 8, 0};
  WriteAt(model, 1, 1, custom);
  canvas.Update(model, settings, all);
  model.DefineCustom(1, kDiamond);  // redraws the two cells that show it
  canvas.Update(model, settings, all);
  EXPECT_EQ(canvas.CellsDrawn(), 2u);
  model.contrast = 7;  // every cell's colours change
  canvas.Update(model, settings, all);
  EXPECT_EQ(canvas.CellsDrawn(), 160u);
}

// The kept pixels match the shown region, 640 x 480, even though the panel is 255 x 255 cells; the
// capacity checks make sure a smaller region also releases the larger buffer.
TEST(IncrementalDrawingCost, PictureHoldsOnlyThePartShown) {
  DisplayModel model;
  Settings settings;
  model.Open(255, 255);
  PanelCanvas canvas;
  canvas.Update(model, settings, {100, 200, 640, 480});
  EXPECT_EQ(canvas.Image().pixels.size(), 640u * 480u);
  EXPECT_LE(canvas.Image().pixels.capacity(), 640u * 480u);
  canvas.Update(model, settings, {0, 0, 320, 240});
  EXPECT_LE(canvas.Image().pixels.capacity(), 320u * 240u);
}

// Line takes a number counted over every line ever appended: after 5 are dropped, Line(5) is the
// oldest line still kept.
TEST(CallLog, KeepsTheNewestLinesAndCountsTheDropped) {
  CallLog log;
  EXPECT_EQ(log.Heading(), "Calls received, newest last:");
  const size_t extra = 5;
  for (size_t i = 0; i < CallLog::kKeptLines + extra; ++i) log.Append("call " + std::to_string(i));
  EXPECT_EQ(log.Total(), CallLog::kKeptLines + extra);
  EXPECT_EQ(log.Dropped(), extra);
  EXPECT_EQ(log.Lines().size(), CallLog::kKeptLines);
  EXPECT_EQ(log.Line(extra), "call 5");
  EXPECT_EQ(log.Lines().back(), "call " + std::to_string(CallLog::kKeptLines + extra - 1));
  EXPECT_EQ(log.Heading(), "Calls received, newest last (the 5 oldest are no longer shown):");
}

// The kept part is exactly kLongestLine characters, followed by a note giving the original length.
TEST(CallLog, CutsHugeLinesAndSaysHowLongTheyWere) {
  CallLog log;
  log.Append(std::string(1000000, 'x'));
  const std::string& line = log.Lines().back();
  EXPECT_EQ(line.substr(0, CallLog::kLongestLine), std::string(CallLog::kLongestLine, 'x'));
  EXPECT_EQ(line.substr(CallLog::kLongestLine),
            "... (cut: the whole line is 1000000 characters long)");
}

// A cut that would fall inside a \xNN escape is made before it, for every place it may fall.
TEST(CallLog, CutsBeforeAnEscapeRatherThanThroughIt) {
  // Each literal \x01 is four characters; leads of 0..3 move the cut to every position within an
  // escape, and the kept text must end on an escape boundary.
  for (std::size_t lead = 0; lead < 4; ++lead) {
    std::string text(lead, 'a');
    while (text.size() < 3 * CallLog::kLongestLine) text += "\\x01";
    CallLog log;
    log.Append(text);
    const std::string& line = log.Lines().back();
    const std::string kept = line.substr(0, line.find("... (cut:"));
    EXPECT_LE(kept.size(), CallLog::kLongestLine) << lead;
    EXPECT_GT(kept.size(), CallLog::kLongestLine - 4) << lead;
    EXPECT_EQ((kept.size() - lead) % 4, 0u) << lead;  // only whole escapes kept
  }
}

// A view that records what the driver asked of it.
class FakeView : public DisplayView {
 public:
  // Counts each call; when it cannot open it returns false and gives the reason that Init writes
  // to the log.
  explicit FakeView(bool can_open) : can_open_(can_open) {}
  bool Open(std::string& why_not) override {
    ++opened;
    if (!can_open_) why_not = "no screen here";
    return can_open_;
  }
  void Hide() override { ++hidden; }
  void Changed() override { ++changed; }
  int opened = 0, hidden = 0, changed = 0;

 private:
  bool can_open_;
};

// Init clamps 300 columns to 255, replaces the bad scale with 3, and then logs a drop to scale 2
// because a 255-column panel at scale 3 exceeds 4096 pixels.
TEST(VirtualDisplay, CallsUpdateTheModelLogAndTellTheWindow) {
  VirtualDisplay display;
  auto owned = std::make_unique<FakeView>(true);
  FakeView& view = *owned;
  display.SetView(std::move(owned));
  EXPECT_TRUE(display.Init(300, 2, "scale=9"));  // the low byte is what a host sends; 300 clamps
  EXPECT_EQ(display.Model().Columns(), 255);
  EXPECT_EQ(display.CurrentSettings().scale, 3);
  EXPECT_EQ(display.Title(), "Virtual display 255 \u00d7 2");
  // Position (2, 1) is index 1 of row 0, which is why CharAt(1, 0) below reads 'a'.
  display.SetPosition(2, 1);
  display.Write("ab\x01");
  const std::uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Both calls are rejected, and each logs the call followed by an indented reason line.
  display.CustomChar(9, rows);
  display.CustomChar(3, nullptr);
  // The log records 256 as received even though only its low byte, 0, sets the backlight.
  display.SetBacklight(0x100);  // only the low byte counts: off
  EXPECT_FALSE(display.Model().backlight);
  display.Done();
  EXPECT_EQ(view.opened, 1);
  EXPECT_EQ(view.hidden, 1);
  // A lower bound only: the test does not fix how many times each call notifies the view.
  EXPECT_GE(view.changed, 6);
  EXPECT_EQ(display.Model().CharAt(1, 0), 'a');
  const std::vector<std::string> expected = {
      "Init(300, 2, \"scale=9\")",
      "  bad parameters (scale must be 1..8, not \"9\"); using scale=3;scheme=blue-white",
      "  drawn at scale=2: at scale=3 the panel would be over 4096 pixels a side",
      "SetPosition(2, 1)",
      "Write(\"ab\\x01\")",
      "CustomChar(9, [1, 2, 3, 4, 5, 6, 7, 8])",
      "  ignored: number must be 1..8",
      "CustomChar(3, null)",
      "  ignored: no rows given",
      "SetBacklight(256)",
      "Done()"};
  EXPECT_EQ(std::vector<std::string>(display.Log().Lines().begin(), display.Log().Lines().end()),
            expected);
}

// Init fails without a view, and also when the view refuses to open; in that case the view's
// reason is the last line of the log.
TEST(VirtualDisplay, InitFailsWhereNoWindowCanBeShown) {
  VirtualDisplay without_view;
  EXPECT_FALSE(without_view.Init(16, 2, ""));
  VirtualDisplay headless;
  headless.SetView(std::make_unique<FakeView>(false));
  EXPECT_FALSE(headless.Init(16, 2, nullptr));
  EXPECT_EQ(headless.Log().Lines().back(), "  failed: no screen here");
}

}  // namespace
}  // namespace quorvel::virtual_display
