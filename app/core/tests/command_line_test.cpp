// The program's own command-line reading (the front ends without a parser of their own).
#include <gtest/gtest.h>

#include "quorvel/app/command_line.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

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

TEST_P(Parse, ReadsOptionsOrSaysWhatIsWrong) {
  const ParseCase& c = GetParam();
  const TCommandLine line = ParseCommandLine(c.args);
  EXPECT_EQ(line.Error, c.error);
  if (!line.Error.empty()) return;
  EXPECT_EQ(line.Help, c.help);
  EXPECT_EQ(line.Version, c.version);
  EXPECT_EQ(line.LogFile, c.log);
  EXPECT_EQ(line.DriverDir, c.driver_dir);
}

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
        ParseCase{"StrayArgument",
                  {"driver.dll"},
                  false,
                  false,
                  "",
                  "",
                  "Unexpected argument \"driver.dll\"."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HelpText, NamesEveryOptionWithItsValue) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: QuorvelDemo [options]\n", 0), 0u) << help;
  for (const char* option :
       {"\n  --log FILE  ", "\n  --driver-dir DIR  ", "\n  -h, --help  ", "\n  -v, --version  "}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(VersionText, IsNameAndDottedVersion) {
  EXPECT_EQ(VersionText(), "QuorvelDemo " + std::string(ProgramVersion()));
  EXPECT_EQ(std::count(ProgramVersion().begin(), ProgramVersion().end(), '.'), 2);
}

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

TEST(DriverFolder, EndsWithOneSeparator) {
  testing::TempDir dir;
  const std::string plain = dir.Path().string();
  std::string error;
  EXPECT_EQ(DriverFolder(plain, error), plain + kSeparator);
  EXPECT_EQ(error, "");
  EXPECT_EQ(DriverFolder(plain + kSeparator, error), plain + kSeparator);
}

TEST(DriverFolder, RejectsWhatIsNoFolder) {
  testing::TempDir dir;
  const std::string file = dir.WriteFile("driver.dll", "x");
  const std::string missing = (dir.Path() / "missing").string();
  for (const std::string& path : {file, missing}) {
    std::string error;
    EXPECT_EQ(DriverFolder(path, error), "");
    EXPECT_EQ(error, "No such folder: \"" + path + "\".");
  }
}

}  // namespace
}  // namespace quorvel::app
