// quorvel-write's run in the process, against the recording drivers: what reaches the driver for
// texts, standard input and --follow's screens, and each failure with its exit status.
#include "write_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace quorvel::write {
namespace {

using testing::DriverPath;
using testing::Recorder;
using Calls = std::vector<std::string>;

// What binding rec_full and opening it at `size` with its default parameters sends.
Calls Opening(const std::string& size) {
  return {"DriverName()",        "Usage()",
          "DefaultParameters()", "Init(" + size + ",\"rec:1\",flag=0)",
          "SetContrast(128)",    "SetBrightness(128)",
          "SetBacklight(1)",     "CustomCharIndex(1)",
          "CustomCharIndex(2)",  "CustomCharIndex(3)",
          "CustomCharIndex(4)",  "CustomCharIndex(5)",
          "CustomCharIndex(6)",  "CustomCharIndex(7)",
          "CustomCharIndex(8)"};
}

Calls Joined(Calls calls, const Calls& more) {
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

struct TRun {
  int Status;
  std::string Errors;
};

TRun RunTool(const TWriteOptions& options, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream errors;
  const int status = RunWrite(options, in, errors);
  return {status, errors.str()};
}

TWriteOptions WithDriver(const std::string& name) {
  TWriteOptions options;
  options.Driver = DriverPath(name);
  return options;
}

TEST(WriteRun, TextsWithEverySetting) {
  Recorder recorder("rec_full");
  TWriteOptions options = WithDriver("rec_full");
  options.SizeX = 0x10A;  // Init sends the low byte, and rows are fitted to it
  options.SizeY = 4;
  options.Params = "port=2";
  options.Brightness = 10;
  options.Contrast = 20;
  options.BackLight = false;
  options.Chars = {{2, {1, 2, 3, 4, 5, 6, 7, 8}}};
  options.Column = 3;
  options.Row = 1;
  options.Texts = {"abcdefghij", std::string("x\x03y\x01", 4)};
  const TRun run = RunTool(options, "standard input is not read\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Errors, "");
  const Calls expected = {
      "DriverName()", "Usage()", "DefaultParameters()", "Init(10,4,\"port=2\",flag=0)",
      "SetContrast(20)", "SetBrightness(10)", "SetBacklight(0)", "CustomCharIndex(1)",
      "CustomCharIndex(2)", "CustomCharIndex(3)", "CustomCharIndex(4)", "CustomCharIndex(5)",
      "CustomCharIndex(6)", "CustomCharIndex(7)", "CustomCharIndex(8)",
      "CustomChar(3,[1,2,3,4,5,6,7,8])",
      // The driver's cells are 1-based; seven columns are left right of column 4.
      "SetPosition(4,2)", "Write(\"abcdefg\")", "SetPosition(4,3)",
      "Write(\"x\\xCBy\\xC9   \")",  // custom characters 3 and 1 as codes 203 and 201
      "Done()"};
  EXPECT_EQ(recorder.Calls(), expected);
}

TEST(WriteRun, StandardInputsLinesAsTheWindowWritesThem) {
  Recorder recorder("rec_full");
  TWriteOptions options = WithDriver("rec_full");
  options.NoDone = true;
  const TRun run = RunTool(options, "first line is longer than sixteen\r\n\nthird\nfourth");
  EXPECT_EQ(run.Status, 0) << run.Errors;
  // Every line is written, also past the last row, as the window's Write does.
  EXPECT_EQ(recorder.Calls(),
            Joined(Opening("16,2"), {"SetPosition(1,1)", "Write(\"first line is lo\")",
                                     "SetPosition(1,2)", "Write(\"                \")",
                                     "SetPosition(1,3)", "Write(\"third           \")",
                                     "SetPosition(1,4)", "Write(\"fourth          \")"}));
}

TEST(WriteRun, FollowWritesEachBlockAsAScreen) {
  Recorder recorder("rec_full");
  TWriteOptions options = WithDriver("rec_full");
  options.SizeX = 4;
  options.SizeY = 3;
  options.Follow = true;
  options.Texts = {"hi"};
  // A short block blanks the rows it leaves out; a form feed ends a block mid-line; blank lines
  // in a row end one block; the last block needs no end.
  const TRun run = RunTool(options, "a\nb\n\n\n\nc\fd\ne\n\f\nf\r\n");
  EXPECT_EQ(run.Status, 0) << run.Errors;
  const auto screen = [](const char* r1, const char* r2, const char* r3) {
    return Calls{"SetPosition(1,1)", std::string("Write(\"") + r1 + "\")",
                 "SetPosition(1,2)", std::string("Write(\"") + r2 + "\")",
                 "SetPosition(1,3)", std::string("Write(\"") + r3 + "\")"};
  };
  Calls expected = Joined(Opening("4,3"), {"SetPosition(1,1)", "Write(\"hi  \")"});
  for (const Calls& more : {screen("a   ", "b   ", "    "), screen("c   ", "    ", "    "),
                            screen("d   ", "e   ", "    "), screen("f   ", "    ", "    ")})
    expected = Joined(expected, more);
  expected.push_back("Done()");
  EXPECT_EQ(recorder.Calls(), expected);
}

struct TBlocksCase {
  const char* Input;
  std::vector<Calls> Blocks;
};

TEST(WriteRun, BlockReader) {
  const TBlocksCase cases[] = {
      {"", {}},
      {"\n\n\f\f\n", {}},
      {"a", {{"a"}}},
      {"a\nb\n\nc\n", {{"a", "b"}, {"c"}}},
      {"a\fb\fc", {{"a"}, {"b"}, {"c"}}},
      {"a\nb\f\nc\n\fd", {{"a", "b"}, {"c"}, {"d"}}},  // the rest of a form feed's line is blank
      {"a\r\n\r\nb\r\n", {{"a"}, {"b"}}},
      {" \n\t\n", {{" ", "\t"}}},  // blanks are text
  };
  for (const auto& c : cases) {
    std::istringstream in(c.Input);
    TBlockReader reader(in);
    std::vector<Calls> blocks;
    for (Calls block; reader.Next(block);) blocks.push_back(block);
    EXPECT_EQ(blocks, c.Blocks) << c.Input;
  }
}

struct TFailureCase {
  std::string Driver;
  int Status;
  std::string Error;  // the start of what is told
};

TEST(WriteRun, FailuresAreToldWithTheirStatus) {
  testing::TempDir dir;
  const std::string not_a_library = dir.WriteFile("text.dll", "not a library");
  const std::string missing = (dir.Path() / "missing.dll").string();
  const TFailureCase cases[] = {
      {missing, 1, "quorvel-write: Could not find dll file \"" + missing + "\"\n"},
      {not_a_library, 1, "quorvel-write: Could not load dll \"" + not_a_library + "\": "},
      {DriverPath("rec_no_setposition"), 1,
       "quorvel-write: Wrong dll file \"" + DriverPath("rec_no_setposition") +
           "\": it lacks DISPLAYDLL_SetPosition, which every driver needs.\n"},
      {DriverPath("rec_init_fails"), 1,
       "quorvel-write: the driver could not open the display (Init failed)"},
  };
  for (const auto& c : cases) {
    TWriteOptions options;
    options.Driver = c.Driver;
    options.Texts = {"x"};
    const TRun run = RunTool(options);
    EXPECT_EQ(run.Status, c.Status) << c.Driver;
    EXPECT_EQ(run.Errors.substr(0, c.Error.size()), c.Error) << run.Errors;
  }
  // The system's reason follows "Could not load": something more than the component's words.
  TWriteOptions options;
  options.Driver = not_a_library;
  EXPECT_GT(RunTool(options).Errors.size(),
            ("quorvel-write: Could not load dll \"" + not_a_library + "\": \n").size());
}

TEST(WriteRun, AJournalThatCannotBeWrittenIsAMistake) {
  testing::TempDir dir;
  TWriteOptions options = WithDriver("rec_full");
  options.LogFile = (dir.Path() / "no-such-folder" / "j.txt").string();
  const TRun run = RunTool(options);
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Errors.rfind("quorvel-write: could not write the call journal \"", 0), 0u)
      << run.Errors;
}

}  // namespace
}  // namespace quorvel::write
