// What the program does with its command line before it needs a display.
#include "quorvel/app/start_up.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;

// One message passed to Tell, with its kind; the defaulted equality lets the matchers compare
// whole messages.
struct Told {
  std::string text;
  TTellKind kind;
  bool operator==(const Told&) const = default;
};

// Runs StartUp on `args`, with drivers listed from `default_folder` unless they name another.
class StartUpTest : public ::testing::Test {
 protected:
  // Each run clears the messages first, so each test sees only that run's; standard error is not
  // connected, and drivers_ starts empty, so tests that must draw no warning write a file into it
  // first.
  TStartUp Run(const std::vector<std::string>& args) {
    told_.clear();
    return StartUp(args, {.Tell =
                              [this](const std::string& text, TTellKind kind) {
                                told_.push_back({text, kind});
                              },
                          .ConnectStandardError = {},
                          .DefaultDriverFolder = drivers_.Path().string(),
                          .ToolkitOptions = {{"platform", true}}});
  }

  // drivers_ is the default driver folder; other_ holds the files and folders that the arguments
  // name.
  testing::TempDir drivers_;
  testing::TempDir other_;
  std::vector<Told> told_;
};

TEST_F(StartUpTest, HelpAndVersionAreAnsweredOnStandardOutput) {
  TStartUp start = Run({"--help"});
  EXPECT_EQ(start.ExitStatus, 0);
  // Help goes out as written while the version text gets a line end added; -platform xcb ahead of
  // -v is taken as the toolkit's option with its value, not as a mistake.
  EXPECT_THAT(told_, ::testing::ElementsAre(Told{HelpText(), TTellKind::Output}));
  start = Run({"-platform", "xcb", "-v"});
  EXPECT_EQ(start.ExitStatus, 0);
  EXPECT_THAT(told_, ::testing::ElementsAre(Told{VersionText() + "\n", TTellKind::Output}));
}

// args may hold the placeholders FILE, MISSING_DIR and BAD_JOURNAL, which are put in place of real
// paths when the case runs.
struct MistakeCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;
};

class Mistake : public StartUpTest, public ::testing::WithParamInterface<MistakeCase> {};

// Every mistake is one line on standard error and exit status 2, with no journal left open.
TEST_P(Mistake, IsToldWithStatusTwo) {
  const MistakeCase& c = GetParam();
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    // Only an argument equal to a placeholder is replaced, so MISSING_DIR/calls.log stays as
    // written; BAD_JOURNAL's third line is a call cut off after its opening parenthesis.
    if (arg == "FILE") arg = other_.WriteFile("file", "x");
    if (arg == "MISSING_DIR") arg = (other_.Path() / "missing").string();
    if (arg == "BAD_JOURNAL") {
      arg = other_.WriteFile("bad.log", "# quorvel journal 1\nWrite(\"A\")  1.0 ms\nWrite(\n");
    }
  }
  const TStartUp start = Run(args);
  // Each mistake ends with kExitMistake and no journal, told as a single error message that starts
  // with the program's name and ends with a line end.
  EXPECT_EQ(start.ExitStatus, kExitMistake);
  EXPECT_EQ(start.Journal, nullptr);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].kind, TTellKind::Error);
  EXPECT_THAT(told_[0].text, ::testing::StartsWith("QuorvelDemo: "));
  EXPECT_THAT(told_[0].text, HasSubstr(c.error));
  EXPECT_THAT(told_[0].text, ::testing::EndsWith("\n"));
}

// UnreadableReplay gives one unreadable path to both --replay and --log and expects the read
// error, so the replay is read before the log is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mistake,
    ::testing::Values(
        MistakeCase{"UnknownOption", {"--bogus"}, "Unknown option \"--bogus\". See --help."},
        MistakeCase{"MissingValue", {"--log"}, "Missing value for \"--log\". See --help."},
        MistakeCase{"StrayArgument", {"x.dll"}, "Unexpected argument \"x.dll\". See --help."},
        MistakeCase{"ZeroCallTimeout",
                    {"--call-timeout", "0"},
                    "Bad value \"0\" for \"--call-timeout\": a time in whole milliseconds, from 1 "
                    "to 2147483647. See --help."},
        MistakeCase{"FolderIsAFile", {"--driver-dir", "FILE"}, "No such folder: \""},
        MistakeCase{"NoSuchFolder", {"--driver-dir", "MISSING_DIR"}, "No such folder: \""},
        MistakeCase{"UnreadableReplay",
                    {"--replay", "MISSING_DIR/calls.log", "--log", "MISSING_DIR/calls.log"},
                    "Could not read the journal \""},
        MistakeCase{"MalformedReplay", {"--replay", "BAD_JOURNAL"}, ".log\": line 3, "},
        MistakeCase{"UnwritableJournal",
                    {"--log", "MISSING_DIR/calls.log"},
                    "Could not write the call journal \""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(StartUpTest, AFolderWithoutDriversIsSaidAndTheProgramGoesOn) {
  const TStartUp start = Run({"--driver-dir", other_.Path().string()});
  // An exit status of -1 means the program goes on; the folder comes back in its full form and the
  // empty list is only a warning.
  EXPECT_EQ(start.ExitStatus, -1);
  EXPECT_EQ(start.DriverFolder, platform::FullFolderPath(other_.Path().string()));
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].kind, TTellKind::Warning);
  EXPECT_EQ(told_[0].text, "QuorvelDemo: No driver (*.dll) in \"" + start.DriverFolder +
                               "\": the list stays empty.\n");
}

TEST_F(StartUpTest, DriversInTheFolderAreNoNews) {
  // A driver with the upper-case .DLL extension counts as one, so nothing is told.
  drivers_.WriteFile("mine.DLL", "x");
  const TStartUp start = Run({"--log", (other_.Path() / "calls.log").string()});
  EXPECT_EQ(start.ExitStatus, -1);
  EXPECT_EQ(start.DriverFolder, platform::FullFolderPath(drivers_.Path().string()));
  EXPECT_NE(start.Journal, nullptr);
  EXPECT_TRUE(told_.empty());
}

// The host program lies beside this program, whatever folder the drivers come from; with
// --in-process none is named, and the call timeout is passed on as given.
TEST_F(StartUpTest, NamesTheHostProgramBesideTheProgramUnlessInProcess) {
  drivers_.WriteFile("mine.dll", "x");
  TStartUp start = Run({"--driver-dir", drivers_.Path().string()});
  EXPECT_EQ(start.ExitStatus, -1);
  // The host program's path is the program's own folder plus HostProgramFile(), not the drivers
  // folder; --in-process leaves it empty and --call-timeout 750 becomes 750 milliseconds.
  EXPECT_EQ(start.HostProgram, platform::ProgramFolder() + std::string(HostProgramFile()));
  EXPECT_THAT(std::string(HostProgramFile()), ::testing::StartsWith("quorvel-host"));
  EXPECT_EQ(start.CallTimeout, kDefaultCallTimeout);
  start = Run({"--in-process", "--call-timeout", "750"});
  EXPECT_EQ(start.ExitStatus, -1);
  EXPECT_EQ(start.HostProgram, "");
  EXPECT_EQ(start.CallTimeout, std::chrono::milliseconds(750));
}

// --replay and --log may name one file: the journal is read whole before it is written anew.
TEST_F(StartUpTest, TheJournalToReplayIsReadBeforeTheLogIsOpened) {
  drivers_.WriteFile("mine.dll", "x");
  const std::string path =
      other_.WriteFile("run.log", "# quorvel journal 1\n# driver mine.dll\nDone()  1.0 ms\n");
  const TStartUp start = Run({"--log", path, "--replay", path});
  EXPECT_EQ(start.ExitStatus, -1);
  ASSERT_TRUE(start.Replay);
  // The header line is not an entry, so the read gives two: the driver note and Done(); the log
  // still opens on the same path afterwards.
  ASSERT_EQ(start.Replay->Entries.size(), 2u);
  EXPECT_EQ(start.Replay->Entries[1].Slot, DISPLAYDLL_SLOT_Done);
  EXPECT_NE(start.Journal, nullptr);
}

// A journal that cannot be written later is told on standard error once, as it happens.
TEST_F(StartUpTest, JournalFailureIsToldOnStandardErrorOnce) {
  drivers_.WriteFile("mine.dll", "x");
  TStartUp start;
  // Tries a device that opens but refuses every write, first the POSIX path then a Windows one,
  // and skips the test when neither opens.
  for (const char* full : {"/dev/full", "Z:\\dev\\full"}) {
    start = Run({"--log", full});
    if (start.Journal) break;
  }
  if (!start.Journal) GTEST_SKIP() << "no device that is always full";
  start.Journal->Note("driver one");
  start.Journal->Note("driver two");
  // Two failed notes give one warning, whose text ends with the first line that could not be
  // written.
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].kind, TTellKind::Warning);
  EXPECT_THAT(told_[0].text,
              ::testing::StartsWith("QuorvelDemo: Could not write the call journal"));
  EXPECT_THAT(told_[0].text, ::testing::EndsWith("# driver one\n"));
}

}  // namespace
}  // namespace quorvel::app
