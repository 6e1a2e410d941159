// The program's command line, the same on every platform. The options are described here once;
// a front end with a parser of its own (Qt's) declares them from this table, the others use
// ParseCommandLine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::app {

struct TOptionInfo {
  std::string_view Name;       // long name, without the dashes
  std::string_view ValueName;  // empty for a flag
  std::string_view Description;
  std::string_view ShortName = {};  // one letter, without the dash; empty for none
};

inline constexpr std::string_view kProgramName = "QuorvelDemo";
inline constexpr std::string_view kProgramSummary = "A test bench for character-display drivers.";

inline constexpr TOptionInfo kLogOption = {
    "log", "FILE",
    "Write every call into the driver to FILE, one line per call with its result and duration "
    "(\"-\": standard error)."};
inline constexpr TOptionInfo kDriverDirOption = {
    "driver-dir", "DIR", "List and bind the drivers in DIR instead of the program's own folder."};
inline constexpr TOptionInfo kHelpOption = {"help", "", "Show this help and quit.", "h"};
inline constexpr TOptionInfo kVersionOption = {"version", "", "Show the version and quit.", "v"};

// The program's version, e.g. "0.1.0".
std::string_view ProgramVersion();
// What --version prints: "QuorvelDemo 0.1.0".
std::string VersionText();
// What --help prints: usage, summary and the options.
std::string HelpText();

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  std::string LogFile;    // empty: no journal
  std::string DriverDir;  // empty: the program's own folder
  std::string Error;      // why the arguments cannot be used; empty when they can
};

// Reads the arguments after the program's name: "--name value", "--name=value", "-h" for help,
// "-v" for the version. An unknown option, a missing value or a stray argument sets Error.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The folder to list and bind drivers from, ending with its separator; empty with `error` set
// when `dir` is no folder.
std::string DriverFolder(const std::string& dir, std::string& error);

}  // namespace quorvel::app
