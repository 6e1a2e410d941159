// quorvel-check's command line: every option into its field, and every mistake told, a row
// each.
#include "options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::check {
namespace {

using Action = CommandLine::Action;

// Every option set away from its default, with the driver last, so each field can be traced to its
// own option.
TEST(CommandLine, EveryOptionReachesItsField) {
  // The size's separator may be an uppercase X; giving --params at all clears default_parameters.
  const CommandLine line =
      ParseCommandLine({"--size", "40X4", "--params", "port=2", "--timeout", "250", "--watch", "0",
                        "--inspect", "--junit", "r.xml", "--json", "d.so"});
  // On a failed parse the streamed error says why.
  ASSERT_EQ(line.action, Action::Check) << line.error;
  const Options& o = line.options;
  EXPECT_EQ(o.driver, "d.so");
  EXPECT_EQ(o.columns, 40);
  EXPECT_EQ(o.rows, 4);
  EXPECT_EQ(o.parameters, "port=2");
  EXPECT_FALSE(o.default_parameters);
  EXPECT_EQ(o.timeout_ms, 250);
  EXPECT_EQ(o.watch_ms, 0);
  EXPECT_TRUE(o.inspect_only);
  EXPECT_EQ(o.junit, "r.xml");
  EXPECT_TRUE(o.json);
}

// Journals to replay come in the order given, each its own.
TEST(CommandLine, JournalsToReplay) {
  // The driver may sit between options; each --replay appends its journal in the order given.
  const CommandLine line =
      ParseCommandLine({"--replay", "a.log", "d.so", "--replay", "b.log", "--expect-fault"});
  ASSERT_EQ(line.action, Action::Check) << line.error;
  EXPECT_EQ(line.options.replays, (std::vector<std::string>{"a.log", "b.log"}));
  EXPECT_TRUE(line.options.expect_fault);
  // Without --replay the list stays empty.
  EXPECT_TRUE(ParseCommandLine({"d.so"}).options.replays.empty());
}

// A driver alone leaves every default: 16x2, the driver's default parameters, a 2000 ms timeout
// and a 1500 ms watch.
TEST(CommandLine, DefaultsWithADriverAlone) {
  const CommandLine line = ParseCommandLine({"-"});  // "-" is a name, not an option
  ASSERT_EQ(line.action, Action::Check);
  EXPECT_EQ(line.options.driver, "-");
  EXPECT_EQ(line.options.columns, 16);
  EXPECT_EQ(line.options.rows, 2);
  EXPECT_TRUE(line.options.default_parameters);
  EXPECT_EQ(line.options.timeout_ms, 2000);
  EXPECT_EQ(line.options.watch_ms, 1500);
  EXPECT_FALSE(line.options.inspect_only || line.options.json);
}

// The child is started with the parent's options and its channel: it reads the same struct.
TEST(CommandLine, TheChildsRun) {
  // --contract-run takes the driver as its own value; a 0x0 size and an empty --params are both
  // accepted, and the channel is kept as text.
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

// One row: the arguments, the action expected, and the error expected, empty unless the action is
// Trouble.
struct LineCase {
  std::vector<std::string> arguments;
  Action action;
  const char* error;  // for Trouble
};

// Prints the arguments so a failing row shows its command line in gtest's output.
void PrintTo(const LineCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << ' ';
}

class CommandLines : public ::testing::TestWithParam<LineCase> {};

// Action and error are checked together, so a row expecting success also needs an empty error.
TEST_P(CommandLines, GiveTheirActionOrTheirMistake) {
  const CommandLine line = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(line.action, GetParam().action);
  EXPECT_EQ(line.error, GetParam().error);
}

// A row that must fail with exactly this message.
LineCase Mistake(std::vector<std::string> arguments, const char* error) {
  return {std::move(arguments), Action::Trouble, error};
}

// One message covers every bad size: a wrong separator, a value over 255, a negative, trailing
// text or no value at all.
constexpr char kSize[] = "--size wants COLSxROWS, each 0..255, e.g. 16x2";
// The rows try 0, 3600001 and "5s" outside the range and accept 3600000 at its top.
constexpr char kTimeout[] = "--timeout wants 1..3600000 ms";
// Unlike the timeout, zero is allowed; -1, 600001, an empty text and "1.5" are refused.
constexpr char kWatch[] = "--watch wants 0..600000 ms";

// Arguments are read left to right, so the first mistake decides the error, and an option left
// without a value at the end says what it wanted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        LineCase{{"--help"}, Action::Help, ""}, LineCase{{"d.so", "-h"}, Action::Help, ""},
        LineCase{{"--version"}, Action::Version, ""},
        // Read in order: a mistake before --help is told.
        Mistake({"--frobnicate", "--help"}, "unknown option --frobnicate (see --help)"),
        Mistake({}, "no driver given (see --help)"),
        Mistake({"a.so", "b.so"}, "one driver at a time (see --help)"),
        Mistake({"--size", "16by2", "d.so"}, kSize), Mistake({"--size", "256x2", "d.so"}, kSize),
        Mistake({"--size", "16x-1", "d.so"}, kSize), Mistake({"--size", "16x2x", "d.so"}, kSize),
        Mistake({"d.so", "--size"}, kSize), Mistake({"d.so", "--params"}, "--params wants a text"),
        Mistake({"d.so", "--timeout"}, "--timeout wants milliseconds"),
        Mistake({"--timeout", "0", "d.so"}, kTimeout),
        Mistake({"--timeout", "3600001", "d.so"}, kTimeout),
        Mistake({"--timeout", "5s", "d.so"}, kTimeout),
        LineCase{{"--timeout", "3600000", "d.so"}, Action::Check, ""},
        Mistake({"d.so", "--watch"}, "--watch wants milliseconds"),
        Mistake({"--watch", "-1", "d.so"}, kWatch), Mistake({"--watch", "600001", "d.so"}, kWatch),
        Mistake({"--watch", "", "d.so"}, kWatch), Mistake({"--watch", "1.5", "d.so"}, kWatch),
        LineCase{{"--watch", "600000", "d.so"}, Action::Check, ""},
        Mistake({"d.so", "--junit"}, "--junit wants a file name"),
        Mistake({"d.so", "--channel"}, "--channel wants the channel's ID"),
        Mistake({"d.so", "--replay"}, "--replay wants a journal file"),
        Mistake({"--replay", "a.log", "--inspect", "d.so"},
                "--inspect calls nothing in the driver and --replay makes calls: give one"),
        Mistake({"--expect-fault", "d.so"},
                "--expect-fault is for --replay: a journal that ends in a fault")));

}  // namespace
}  // namespace quorvel::check
