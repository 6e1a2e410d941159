// quorvel-check's command line: every option into its field, and every mistake told, a row
// each.
#include "options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvel::check {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, EveryOptionReachesItsField) {
  const CommandLine line =
      ParseCommandLine({"--size", "40X4", "--params", "port=2", "--timeout", "250", "--inspect",
                        "--junit", "r.xml", "--json", "d.so"});
  ASSERT_EQ(line.action, Action::Check) << line.error;
  const Options& o = line.options;
  EXPECT_EQ(o.driver, "d.so");
  EXPECT_EQ(o.columns, 40);
  EXPECT_EQ(o.rows, 4);
  EXPECT_EQ(o.parameters, "port=2");
  EXPECT_FALSE(o.default_parameters);
  EXPECT_EQ(o.timeout_ms, 250);
  EXPECT_TRUE(o.inspect_only);
  EXPECT_EQ(o.junit, "r.xml");
  EXPECT_TRUE(o.json);
}

TEST(CommandLine, DefaultsWithADriverAlone) {
  const CommandLine line = ParseCommandLine({"-"});  // "-" is a name, not an option
  ASSERT_EQ(line.action, Action::Check);
  EXPECT_EQ(line.options.driver, "-");
  EXPECT_EQ(line.options.columns, 16);
  EXPECT_EQ(line.options.rows, 2);
  EXPECT_TRUE(line.options.default_parameters);
  EXPECT_EQ(line.options.timeout_ms, 2000);
  EXPECT_FALSE(line.options.inspect_only || line.options.json);
}

// The child is started with the parent's options and its channel: it reads the same struct.
TEST(CommandLine, TheChildsRun) {
  const CommandLine line = ParseCommandLine(
      {"--contract-run", "d.so", "--size", "0x0", "--params", "", "--channel", "7"});
  ASSERT_EQ(line.action, Action::ContractRun) << line.error;
  EXPECT_EQ(line.options.driver, "d.so");
  EXPECT_EQ(line.options.columns, 0);
  EXPECT_EQ(line.options.rows, 0);
  EXPECT_EQ(line.options.parameters, "");
  EXPECT_FALSE(line.options.default_parameters);
  EXPECT_EQ(line.options.channel, "7");
}

struct LineCase {
  std::vector<std::string> arguments;
  Action action;
  const char* error;  // for Trouble
};

void PrintTo(const LineCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << ' ';
}

class CommandLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, GiveTheirActionOrTheirMistake) {
  const CommandLine line = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(line.action, GetParam().action);
  EXPECT_EQ(line.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        LineCase{{"--help"}, Action::Help, ""}, LineCase{{"d.so", "-h"}, Action::Help, ""},
        LineCase{{"--version"}, Action::Version, ""},
        // Read in order: a mistake before --help is told.
        LineCase{{"--frobnicate", "--help"},
                 Action::Trouble,
                 "unknown option --frobnicate (see --help)"},
        LineCase{{}, Action::Trouble, "no driver given (see --help)"},
        LineCase{{"a.so", "b.so"}, Action::Trouble, "one driver at a time (see --help)"},
        LineCase{{"--size", "16by2", "d.so"},
                 Action::Trouble,
                 "--size wants COLSxROWS, each 0..255, e.g. 16x2"},
        LineCase{{"--size", "256x2", "d.so"},
                 Action::Trouble,
                 "--size wants COLSxROWS, each 0..255, e.g. 16x2"},
        LineCase{{"--size", "16x-1", "d.so"},
                 Action::Trouble,
                 "--size wants COLSxROWS, each 0..255, e.g. 16x2"},
        LineCase{{"--size", "16x2x", "d.so"},
                 Action::Trouble,
                 "--size wants COLSxROWS, each 0..255, e.g. 16x2"},
        LineCase{
            {"d.so", "--size"}, Action::Trouble, "--size wants COLSxROWS, each 0..255, e.g. 16x2"},
        LineCase{{"d.so", "--params"}, Action::Trouble, "--params wants a text"},
        LineCase{{"d.so", "--timeout"}, Action::Trouble, "--timeout wants milliseconds"},
        LineCase{{"--timeout", "0", "d.so"}, Action::Trouble, "--timeout wants 1..3600000 ms"},
        LineCase{
            {"--timeout", "3600001", "d.so"}, Action::Trouble, "--timeout wants 1..3600000 ms"},
        LineCase{{"--timeout", "5s", "d.so"}, Action::Trouble, "--timeout wants 1..3600000 ms"},
        LineCase{{"--timeout", "3600000", "d.so"}, Action::Check, ""},
        LineCase{{"d.so", "--junit"}, Action::Trouble, "--junit wants a file name"},
        LineCase{{"d.so", "--channel"}, Action::Trouble, "--channel wants the channel's ID"}));

}  // namespace
}  // namespace quorvel::check
