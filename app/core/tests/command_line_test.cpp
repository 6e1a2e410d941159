// The program's own command-line reading (the front ends without a parser of their own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "quorvel/app/command_line.h"
#include "quorvel/platform.h"
#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

// One command line and what ParseCommandLine should read from it. The other fields are compared
// only when the expected error is empty.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  bool help;
  bool version;
  const char* log;
  const char* driver_dir;
  const char* error;  // empty: none
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

// Options of a toolkit, as Qt's.
const std::vector<TToolkitOption> kToolkit = {{"platform", true}, {"reverse", false}};

// When an error is expected, only the message is compared, since the other fields then mean
// nothing.
TEST_P(Parse, ReadsOptionsOrSaysWhatIsWrong) {
  const ParseCase& c = GetParam();
  const TCommandLine line = ParseCommandLine(c.args, kToolkit);
  EXPECT_EQ(line.Error, c.error);
  if (!line.Error.empty()) return;
  EXPECT_EQ(line.Help, c.help);
  EXPECT_EQ(line.Version, c.version);
  EXPECT_EQ(line.LogFile, c.log);
  EXPECT_EQ(line.DriverDir, c.driver_dir);
}

// A value can follow as the next argument or after "=". Only the first "=" splits, so "a=b" stays
// whole. The next argument is taken even if it starts with "--". Toolkit options are accepted with
// one or two dashes and in the "=" form, and their values are consumed. That is why "--log" after
// "-platform" is not read as an option, leaving LogFile empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    ::testing::Values(
        ParseCase{"Nothing", {}, false, false, "", "", ""},
        ParseCase{"LogSeparateValue", {"--log", "calls.txt"}, false, false, "calls.txt", "", ""},
        ParseCase{"LogJoinedValue", {"--log=-"}, false, false, "-", "", ""},
        ParseCase{"ValueMayLookLikeAnOption", {"--log", "--x"}, false, false, "--x", "", ""},
        ParseCase{"BothValues",
                  {"--driver-dir", "C:\\drivers", "--log", "a b.txt"},
                  false,
                  false,
                  "a b.txt",
                  "C:\\drivers",
                  ""},
        ParseCase{"EqualsInsideValue", {"--driver-dir=a=b"}, false, false, "", "a=b", ""},
        ParseCase{"HelpShortAndLong", {"-h"}, true, false, "", "", ""},
        ParseCase{"HelpWindowsStyle", {"/?"}, true, false, "", "", ""},
        ParseCase{"Version", {"--version"}, false, true, "", "", ""},
        ParseCase{"VersionShort", {"-v", "--log", "x"}, false, true, "x", "", ""},
        ParseCase{"MissingValue", {"--log"}, false, false, "", "", "Missing value for \"--log\"."},
        ParseCase{"EmptyValue",
                  {"--driver-dir="},
                  false,
                  false,
                  "",
                  "",
                  "Empty value for \"--driver-dir\"."},
        ParseCase{
            "UnknownOption", {"--logs", "x"}, false, false, "", "", "Unknown option \"--logs\"."},
        ParseCase{"SingleDashUnknown", {"-x"}, false, false, "", "", "Unknown option \"-x\"."},
        ParseCase{"ToolkitOptionsPassedOver",
                  {"-platform", "offscreen", "--reverse", "--platform=xcb", "--log", "a"},
                  false,
                  false,
                  "a",
                  "",
                  ""},
        ParseCase{"ToolkitValueIsNotReadAsAnOption",
                  {"-platform", "--log", "--driver-dir", "d"},
                  false,
                  false,
                  "",
                  "d",
                  ""},
        ParseCase{"ToolkitOptionWithoutItsValue",
                  {"--log", "a", "-platform"},
                  false,
                  false,
                  "",
                  "",
                  "Missing value for \"-platform\"."},
        ParseCase{"StrayArgument",
                  {"driver.dll"},
                  false,
                  false,
                  "",
                  "",
                  "Unexpected argument \"driver.dll\"."}),
    [](const auto& test) { return std::string(test.param.name); });

// rfind at position 0 checks that the text starts with the usage line. Each option is looked for
// as its own line, indented two spaces and followed by two spaces. No line may be longer than 80
// characters.
TEST(HelpText, NamesEveryOptionWithItsValueInShortLines) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: QuorvelDemo [options]\n", 0), 0u) << help;
  for (const char* option : {"\n  --log FILE  ", "\n  --driver-dir DIR  ", "\n  --replay JOURNAL  ",
                             "\n  --in-process  ", "\n  --call-timeout MS  ", "\n  -h, --help  ",
                             "\n  -v, --version  "}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// One command line with the process choice and the timeout in milliseconds it should give; error
// empty means none.
struct WhereCase {
  const char* name;
  std::vector<std::string> args;
  bool in_process;
  long long timeout_ms;
  std::string error;  // empty: none
};

class WhereDriversRun : public ::testing::TestWithParam<WhereCase> {};

// Where drivers are bound and how long a call may take before the window offers to end it: the
// defaults, each form of the values, and every value that is no usable time.
TEST_P(WhereDriversRun, ReadsTheProcessAndTheCallTimeout) {
  const WhereCase& c = GetParam();
  const TCommandLine line = ParseCommandLine(c.args, kToolkit);
  EXPECT_EQ(line.Error, c.error);
  if (!line.Error.empty()) return;
  EXPECT_EQ(line.InProcess, c.in_process);
  // The expected 5000 when no timeout is given is the default.
  EXPECT_EQ(line.CallTimeout.count(), c.timeout_ms);
}

// The limits in the message are 1 and 2147483647, the largest 32-bit signed value.
std::string BadTimeout(const std::string& value) {
  return "Bad value \"" + value +
         "\" for \"--call-timeout\": a time in whole milliseconds, from 1 to 2147483647.";
}

// The last timeout given wins. Leading zeros are accepted, so "00000000001" is 1. A sign, a blank,
// a unit or a fraction is rejected. 2147483648 is one past the largest value and is rejected, and
// a far longer number gives the same message. "=" with nothing after it and no value at all give
// different messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhereDriversRun,
    ::testing::Values(
        WhereCase{"Defaults", {"--log", "x"}, false, 5000, ""},
        WhereCase{"InProcess", {"--in-process"}, true, 5000, ""},
        WhereCase{"TimeoutSeparate", {"--call-timeout", "250"}, false, 250, ""},
        WhereCase{"TimeoutJoinedWithInProcess", {"--call-timeout=1", "--in-process"}, true, 1, ""},
        WhereCase{"TimeoutLongest", {"--call-timeout", "2147483647"}, false, 2147483647, ""},
        WhereCase{
            "LaterTimeoutWins", {"--call-timeout", "100", "--call-timeout", "900"}, false, 900, ""},
        WhereCase{"TimeoutZero", {"--call-timeout", "0"}, false, 0, BadTimeout("0")},
        WhereCase{"TimeoutNegative", {"--call-timeout=-5"}, false, 0, BadTimeout("-5")},
        WhereCase{"TimeoutNotANumber", {"--call-timeout", "soon"}, false, 0, BadTimeout("soon")},
        WhereCase{"TimeoutWithUnit", {"--call-timeout", "5s"}, false, 0, BadTimeout("5s")},
        WhereCase{"TimeoutFraction", {"--call-timeout", "1.5"}, false, 0, BadTimeout("1.5")},
        WhereCase{"TimeoutBlankBefore", {"--call-timeout", " 100"}, false, 0, BadTimeout(" 100")},
        WhereCase{
            "TimeoutTooLong", {"--call-timeout", "2147483648"}, false, 0, BadTimeout("2147483648")},
        WhereCase{"TimeoutLeadingZeros", {"--call-timeout", "00000000001"}, false, 1, ""},
        WhereCase{"TimeoutFarTooLong",
                  {"--call-timeout", "99999999999999999999999"},
                  false,
                  0,
                  BadTimeout("99999999999999999999999")},
        WhereCase{
            "TimeoutEmpty", {"--call-timeout="}, false, 0, "Empty value for \"--call-timeout\"."},
        WhereCase{"TimeoutMissing",
                  {"--call-timeout"},
                  false,
                  0,
                  "Missing value for \"--call-timeout\"."},
        WhereCase{"InProcessTakesNoValue",
                  {"--in-process=yes"},
                  false,
                  0,
                  "\"--in-process\" takes no value."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ParseCommandLine, ReadsTheJournalToReplay) {
  // The form without a toolkit list works too, and "--replay" may come with "--log".
  EXPECT_EQ(ParseCommandLine({"--replay", "run.log", "--log", "again.log"}).ReplayFile, "run.log");
  EXPECT_EQ(ParseCommandLine({"--replay=run.log"}).ReplayFile, "run.log");
  EXPECT_EQ(ParseCommandLine({"--replay"}).Error, "Missing value for \"--replay\".");
}

// The README shows the help as both programs print it.
TEST(HelpText, IsTheOneTheReadmeShows) {
  // QUORVEL_SOURCE_DIR is joined to the literal at compile time; the README is read in binary so
  // its line ends match the "\n" in HelpText.
  std::ifstream readme(QUORVEL_SOURCE_DIR "/README.md", std::ios::binary);
  ASSERT_TRUE(readme) << "no README at " QUORVEL_SOURCE_DIR;
  const std::string text(std::istreambuf_iterator<char>(readme), {});
  // The help must appear exactly, as the whole body of one fenced block.
  EXPECT_NE(text.find("```\n" + HelpText() + "```\n"), std::string::npos) << HelpText();
}

TEST(VersionText, IsNameAndDottedVersion) {
  EXPECT_EQ(VersionText(), "QuorvelDemo " + std::string(ProgramVersion()));
  // Exactly two dots means three numbers in the version.
  EXPECT_EQ(std::count(ProgramVersion().begin(), ProgramVersion().end(), '.'), 2);
}

const char kSeparator = platform::PathSeparator();

TEST(DriverFolder, EndsWithOneSeparator) {
  testing::TempDir dir;
  const std::string plain = dir.Path().string();
  std::string error;
  // The separator is added when missing, never doubled when present, and error stays empty when
  // the folder is found.
  EXPECT_EQ(DriverFolder(plain, error), plain + kSeparator);
  EXPECT_EQ(error, "");
  EXPECT_EQ(DriverFolder(plain + kSeparator, error), plain + kSeparator);
}

// A relative folder is taken against the current folder at start-up, once: a driver that later
// changes the current folder cannot make the drivers in it unfindable.
TEST(DriverFolder, RelativeFolderIsMadeFullOnce) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "drivers");
  const std::string expected = (dir.Path() / "drivers").string() + kSeparator;
  std::string folder;
  std::string error;
  {
    // The relative folder is resolved while dir is the current folder.
    testing::ScopedCurrentDir inside(dir.Path());
    folder = DriverFolder("drivers", error);
    EXPECT_EQ(error, "");
  }
  // This is the full path, fixed while inside dir.
  EXPECT_EQ(folder, expected);
  testing::Recorder recorder("rec_full");
  std::filesystem::copy_file(recorder.Path(), dir.Path() / "drivers" / "moved.dll");
  // From dir's parent, "drivers" would name another folder, yet the full path kept in folder still
  // finds the copy.
  testing::ScopedCurrentDir elsewhere(dir.Path().parent_path());
  TQuorvel lcd;
  lcd.SetDLLName(folder + "moved.dll");
  // Reading the name loads the copied driver, which shows that the stored path still leads to it.
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
}

TEST(DriverFolder, RejectsWhatIsNoFolder) {
  testing::TempDir dir;
  const std::string file = dir.WriteFile("driver.dll", "x");
  const std::string missing = (dir.Path() / "missing").string();
  // A file and a missing path both give an empty folder and the same message.
  for (const std::string& path : {file, missing}) {
    std::string error;
    EXPECT_EQ(DriverFolder(path, error), "");
    EXPECT_EQ(error, "No such folder: \"" + path + "\".");
  }
}

}  // namespace
}  // namespace quorvel::app
