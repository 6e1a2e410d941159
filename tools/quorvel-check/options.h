// quorvel-check's command line, parsed into one set of options: the checks the parent makes
// and the contract run its child makes read the same struct.
#pragma once

#include <string>
#include <vector>

namespace quorvel::check {

struct Options {
  std::string driver;
  int columns = 16;
  int rows = 2;
  std::string parameters;
  bool default_parameters = true;  // use the driver's own default parameters
  int timeout_ms = 2000;           // for any one driver call
  int watch_ms = 1500;             // after the last call, for a crash in a thread of the driver
  bool inspect_only = false;
  // Journals whose calls to make again against the driver instead of the contract run, each
  // its own check (the child is given one at a time); and whether each ends in a recorded fault
  // that must happen again.
  std::vector<std::string> replays;
  bool expect_fault = false;
  std::string junit;  // a file for the JUnit report, if any
  bool json = false;
  std::string program;  // this tool's own path, to start the child with
  std::string channel;  // in the child: the ID of its channel to the parent ("--channel")
};

struct CommandLine {
  // Check: check the driver; ContractRun: be the checker's child ("--contract-run");
  // Help, Version: print them; Trouble: `error` says what is wrong with the options.
  enum class Action { Check, ContractRun, Help, Version, Trouble };
  Action action = Action::Check;
  Options options;
  std::string error;
};

// The options of `arguments` (without the program's name), or what is wrong with them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
const char* Usage();

}  // namespace quorvel::check
