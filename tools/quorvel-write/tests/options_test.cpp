// quorvel-write's command line: every option into its field, the size read as the window's Size
// fields read it, and every mistake told, a row each.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::write {
namespace {

using TAction = TWriteCommandLine::TAction;

// Both value forms appear, "--size=20x4" and "--params port=2". One-based inputs come back
// 0-based: --char 3 gives Index 2, --char 8 gives 7, and --at 2,3 gives Column 1, Row 2.
TEST(WriteOptions, EveryOptionReachesItsField) {
  const auto line = ParseWriteCommandLine({"--driver",    "d.dll",
                                           "--size=20x4", "--params",
                                           "port=2",      "--brightness",
                                           "0",           "--contrast=255",
                                           "--backlight", "off",
                                           "--char",      "3:1,2,3,4,5,6,7,255",
                                           "--char",      "8:0,0,0,0,0,0,0,0",
                                           "--at",        "2,3",
                                           "--follow",    "--no-done",
                                           "--log",       "j.txt",
                                           "one",         "two"});
  // The streamed Error shows which argument failed when the line is not accepted.
  ASSERT_EQ(line.Action, TAction::Write) << line.Error;
  const TWriteOptions& o = line.Options;
  EXPECT_EQ(o.Driver, "d.dll");
  EXPECT_EQ(o.SizeX, 20);
  EXPECT_EQ(o.SizeY, 4);
  EXPECT_EQ(o.Params, "port=2");
  // A given 0 must be an engaged optional holding 0, not the absent default checked in the next
  // test.
  EXPECT_EQ(o.Brightness, 0);
  EXPECT_EQ(o.Contrast, 255);
  EXPECT_EQ(o.BackLight, false);
  // Two --char options are kept in the order given.
  ASSERT_EQ(o.Chars.size(), 2u);
  EXPECT_EQ(o.Chars[0].Index, 2);
  EXPECT_EQ(o.Chars[0].Rows, (TCustomCharRows{1, 2, 3, 4, 5, 6, 7, 255}));
  EXPECT_EQ(o.Chars[1].Index, 7);
  EXPECT_EQ(o.Column, 1);
  EXPECT_EQ(o.Row, 2);
  EXPECT_TRUE(o.Follow);
  EXPECT_TRUE(o.NoDone);
  EXPECT_EQ(o.LogFile, "j.txt");
  EXPECT_EQ(o.Texts, (std::vector<std::string>{"one", "two"}));
}

// Only --driver is given, so each optional stays empty and the numbers keep the defaults declared
// in TWriteOptions.
TEST(WriteOptions, DefaultsWithADriverAlone) {
  const auto line = ParseWriteCommandLine({"--driver", "d.dll"});
  ASSERT_EQ(line.Action, TAction::Write) << line.Error;
  const TWriteOptions& o = line.Options;
  EXPECT_EQ(o.SizeX, 16);
  EXPECT_EQ(o.SizeY, 2);
  EXPECT_FALSE(o.Params);  // the driver's own
  EXPECT_FALSE(o.Brightness);
  EXPECT_FALSE(o.Contrast);
  EXPECT_FALSE(o.BackLight);
  EXPECT_EQ(o.Column, 0);
  EXPECT_EQ(o.Row, 0);
  EXPECT_FALSE(o.Follow);
  EXPECT_FALSE(o.NoDone);
  EXPECT_TRUE(o.Texts.empty());
}

TEST(WriteOptions, TextsThatLookLikeOptions) {
  // "-" alone and everything after "--" are texts; an empty --params is a value.
  const auto line =
      ParseWriteCommandLine({"-", "--driver", "d.dll", "--params", "", "--", "--follow", "-h"});
  ASSERT_EQ(line.Action, TAction::Write) << line.Error;
  EXPECT_EQ(line.Options.Texts, (std::vector<std::string>{"-", "--follow", "-h"}));
  // An empty --params is engaged with "", unlike the unset Params of the defaults test.
  EXPECT_EQ(line.Options.Params, "");
  // After "--", "--follow" and "-h" are texts, so Follow stays false and no Help is returned.
  EXPECT_FALSE(line.Options.Follow);
}

struct TSizeCase {
  const char* Text;
  std::int32_t X, Y;
};

// The halves as Size X and Size Y read them (hexadecimal, a sign, blanks before); the size splits
// at the one "x" that leaves two numbers.
TEST(WriteOptions, SizesAsTheSizeFieldsReadThem) {
  // In "0x14x4" only the split before "4" reads, giving 20 and 4. "-1x+2" and "256x1" show that a
  // size, unlike --at, is not held to 1..255, and "0x0" has a single split.
  const TSizeCase cases[] = {
      {"20x4", 20, 4},   {"40X2", 40, 2},  {"0x14x4", 20, 4}, {"20x0x4", 20, 4}, {"$28x$4", 40, 4},
      {" 16x 2", 16, 2}, {"-1x+2", -1, 2}, {"256x1", 256, 1}, {"0x0", 0, 0},     {"xFFxx1", 255, 1},
  };
  for (const auto& c : cases) {
    // Each case goes through the whole parser with a driver, so a size that reads must also pass
    // ReadSize's one-split rule.
    const auto line = ParseWriteCommandLine({"--driver", "d", "--size", c.Text});
    ASSERT_EQ(line.Action, TAction::Write) << c.Text << ": " << line.Error;
    EXPECT_EQ(line.Options.SizeX, c.X) << c.Text;
    EXPECT_EQ(line.Options.SizeY, c.Y) << c.Text;
  }
}

struct TMistakeCase {
  std::vector<std::string> Args;
  const char* Error;
};

TEST(WriteOptions, EveryMistakeIsTold) {
  // Each message must match in full, so rewording an option's Form breaks these rows. An empty
  // line and a lone text both fail only at the final driver check, "4294967296x1" is past the
  // 32-bit range, and an empty --log fails where an empty --params passes.
  const TMistakeCase cases[] = {
      {{}, "--driver is required"},
      {{"text"}, "--driver is required"},
      {{"--driver"}, "--driver needs a value: a driver's path"},
      {{"--driver="}, "--driver takes a driver's path, not \"\""},
      {{"--driver", "d", "--colour", "red"}, "unknown option --colour"},
      {{"--driver", "d", "-x"}, "unknown option -x"},
      {{"--driver", "d", "--size", "20"}, "--size takes COLSxROWS, not \"20\""},
      {{"--driver", "d", "--size", "20x"}, "--size takes COLSxROWS, not \"20x\""},
      {{"--driver", "d", "--size", "ax4"}, "--size takes COLSxROWS, not \"ax4\""},
      {{"--driver", "d", "--size", "4294967296x1"}, "--size takes COLSxROWS, not \"4294967296x1\""},
      {{"--driver", "d", "--brightness", "256"}, "--brightness takes a number 0..255, not \"256\""},
      {{"--driver", "d", "--contrast", "-1"}, "--contrast takes a number 0..255, not \"-1\""},
      {{"--driver", "d", "--contrast", "12a"}, "--contrast takes a number 0..255, not \"12a\""},
      {{"--driver", "d", "--backlight", "yes"}, "--backlight takes on or off, not \"yes\""},
      {{"--driver", "d", "--char", "0:1,2,3,4,5,6,7,8"},
       "--char takes N:R1,R2,...,R8 (N 1..8, eight rows 0..255), not \"0:1,2,3,4,5,6,7,8\""},
      {{"--driver", "d", "--char", "9:1,2,3,4,5,6,7,8"},
       "--char takes N:R1,R2,...,R8 (N 1..8, eight rows 0..255), not \"9:1,2,3,4,5,6,7,8\""},
      {{"--driver", "d", "--char", "1:1,2,3,4,5,6,7"},
       "--char takes N:R1,R2,...,R8 (N 1..8, eight rows 0..255), not \"1:1,2,3,4,5,6,7\""},
      {{"--driver", "d", "--char", "1:1,2,3,4,5,6,7,8,9"},
       "--char takes N:R1,R2,...,R8 (N 1..8, eight rows 0..255), not \"1:1,2,3,4,5,6,7,8,9\""},
      {{"--driver", "d", "--char", "1:1,2,3,4,5,6,7,256"},
       "--char takes N:R1,R2,...,R8 (N 1..8, eight rows 0..255), not \"1:1,2,3,4,5,6,7,256\""},
      {{"--driver", "d", "--char", "1,2,3,4,5,6,7,8"},
       "--char takes N:R1,R2,...,R8 (N 1..8, eight rows 0..255), not \"1,2,3,4,5,6,7,8\""},
      {{"--driver", "d", "--at", "0,1"},
       "--at takes COL,ROW (1..255 each; 1,1 is the top-left cell), not \"0,1\""},
      {{"--driver", "d", "--at", "3"},
       "--at takes COL,ROW (1..255 each; 1,1 is the top-left cell), not \"3\""},
      {{"--driver", "d", "--follow=yes"}, "--follow takes no value"},
      {{"--driver", "d", "--log", ""}, "--log takes FILE, not \"\""},
  };
  for (const auto& c : cases) {
    const auto line = ParseWriteCommandLine(c.Args);
    // Streams the expected error so a failing row can be identified.
    EXPECT_EQ(line.Action, TAction::Mistake) << c.Error;
    EXPECT_EQ(line.Error, c.Error);
  }
}

TEST(WriteOptions, HelpAndVersion) {
  EXPECT_EQ(ParseWriteCommandLine({"--help"}).Action, TAction::Help);
  // -h returns before "--size bad" is read, so the bad value is never reported.
  EXPECT_EQ(ParseWriteCommandLine({"-h", "--size", "bad"}).Action, TAction::Help);
  EXPECT_EQ(ParseWriteCommandLine({"-v"}).Action, TAction::Version);
  EXPECT_EQ(ParseWriteCommandLine({"--version"}).Action, TAction::Version);
  // The help names every option the parser takes.
  const std::string text = WriteHelpText();
  // These names are kValueOptions' plus the two flags; an option added to the parser is checked
  // here only once it is added to this list.
  for (const char* option : {"--driver", "--size", "--params", "--brightness", "--contrast",
                             "--backlight", "--char", "--at", "--follow", "--no-done", "--log"})
    EXPECT_NE(text.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace quorvel::write
