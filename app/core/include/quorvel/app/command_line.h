// The program's command line, the same on every platform: its options are described here once,
// read by ParseCommandLine and told by HelpText in both programs.
#pragma once

#include <chrono>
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
    "log", "FILE", "journal every driver call to FILE (\"-\": standard error)"};
inline constexpr TOptionInfo kDriverDirOption = {
    "driver-dir", "DIR", "list and bind the drivers in DIR, not the program's folder"};
inline constexpr TOptionInfo kReplayOption = {
    "replay", "JOURNAL", "once shown, bind JOURNAL's driver and make its calls again"};
inline constexpr TOptionInfo kInProcessOption = {
    "in-process", "", "bind drivers in this process, not in the host program"};
inline constexpr TOptionInfo kCallTimeoutOption = {
    "call-timeout", "MS", "offer to end a driver call after MS ms (default 5000)"};
inline constexpr TOptionInfo kHelpOption = {"help", "", "show the options and quit", "h"};
inline constexpr TOptionInfo kVersionOption = {"version", "", "show the version and quit", "v"};

inline constexpr std::chrono::milliseconds kDefaultCallTimeout{5000};

// An option of the window toolkit's own (Qt's "-platform NAME", say): left for the toolkit,
// with its value, under one dash or two, also as "-name=value".
struct TToolkitOption {
  std::string_view Name;
  bool TakesValue = false;
};

// The program's version, e.g. "0.1.0".
std::string_view ProgramVersion();
// What --version prints: "QuorvelDemo 0.1.0".
std::string VersionText();
// What --help prints: usage, summary and the options, in lines of at most 80 characters.
std::string HelpText();

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  std::string LogFile;     // empty: no journal
  std::string DriverDir;   // empty: the program's own folder
  std::string ReplayFile;  // empty: no journal to make again
  bool InProcess = false;  // bind in this process rather than in the host program
  // How long a driver call may run before the window offers to end the driver.
  std::chrono::milliseconds CallTimeout = kDefaultCallTimeout;
  std::string Error;  // why the arguments cannot be used; empty when they can
};

// Reads the arguments after the program's name: "--name value", "--name=value", "-h" for help,
// "-v" for the version; a toolkit's option is passed over. An unknown option, a missing value, a
// value given to a flag, a call timeout that is no whole number of milliseconds from 1 on, or a
// stray argument sets Error.
TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<TToolkitOption>& toolkit_options = {});

// The folder to list and bind drivers from, as a full path ending with its separator (so that a
// driver that changes the current folder cannot move it); empty with `error` set when `dir` is no
// folder or cannot be read.
std::string DriverFolder(const std::string& dir, std::string& error);

}  // namespace quorvel::app
