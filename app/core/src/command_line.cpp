/*
 * Turns the arguments after the program's name into a `TCommandLine`, and builds the help and
 * version texts and the driver folder's full path. `ParseCommandLine` walks the arguments once and
 * stops at the first mistake, which it keeps as a sentence in `Error`. Help and version only set
 * flags. Toolkit options are passed over together with their values. Options that take a value
 * accept either "--name=value" or the next argument. `DriverFolder` returns the path with `error`
 * empty, or gives an error.
 */
#include "quorvel/app/command_line.h"

#include <algorithm>
#include <optional>

#include "quorvel/platform.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must name the program's version"
#endif

namespace quorvel::app {

namespace {

// Help lists the options in this order, and `HelpText` indexes this array in step with its own
// list of left columns.
constexpr const TOptionInfo* kOptions[] = {&kLogOption,       &kDriverDirOption,   &kReplayOption,
                                           &kInProcessOption, &kCallTimeoutOption, &kHelpOption,
                                           &kVersionOption};

// The longest call timeout taken: about 24 days, what a 32-bit count of milliseconds holds.
constexpr long long kLongestCallTimeout = 2'147'483'647;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The toolkit option `arg` names ("-platform", "--style=x"), or null.
const TToolkitOption* ToolkitOption(const std::string& arg,
                                    const std::vector<TToolkitOption>& options) {
  if (arg.size() < 2 || arg[0] != '-') return nullptr;
  const std::size_t start = arg[1] == '-' ? 2 : 1;
  // "--style=x" gives start 2 and '=' at 7, so the name is "style". Without '=', `npos - start` is
  // a huge length and `substr` takes the rest: "-platform" gives "platform".
  const std::string name = arg.substr(start, arg.find('=') - start);
  for (const TToolkitOption& option : options) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// A call timeout: whole milliseconds, 1 or more, digits only (no sign, unit or blank).
std::optional<std::chrono::milliseconds> CallTimeoutValue(const std::string& text) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kLongestCallTimeout) return std::nullopt;  // before it can overflow
  }
  // Leading zeros are accepted ("0050" is 50 ms), but "0" and "000" are refused by the lower
  // bound.
  if (value < 1 || value > kLongestCallTimeout) return std::nullopt;
  return std::chrono::milliseconds(value);
}

}  // namespace

std::string_view ProgramVersion() {
  return QUORVEL_VERSION;
}

std::string VersionText() {
  return std::string(kProgramName) + " " + std::string(ProgramVersion());
}

std::string HelpText() {
  std::string text = "Usage: " + std::string(kProgramName) + " [options]\n" +
                     std::string(kProgramSummary) + "\n\nOptions:\n";
  // The descriptions in one column, right of the longest option.
  std::vector<std::string> lefts;
  std::size_t width = 0;
  for (const TOptionInfo* option : kOptions) {
    std::string left =
        option->ShortName.empty() ? "  " : "  -" + std::string(option->ShortName) + ", ";
    left += "--" + std::string(option->Name);
    if (!option->ValueName.empty()) left += " " + std::string(option->ValueName);
    width = std::max(width, left.size());
    lefts.push_back(std::move(left));
  }
  for (std::size_t i = 0; i < lefts.size(); ++i) {
    // Each left part is padded to the widest one, so every description starts two spaces past it.
    lefts[i].resize(width, ' ');
    text += lefts[i] + "  " + std::string(kOptions[i]->Description) + "\n";
  }
  return text;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<TToolkitOption>& toolkit_options) {
  TCommandLine line;
  // The loop condition ends parsing at the first error, so later arguments are never looked at.
  for (std::size_t i = 0; i < args.size() && line.Error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "/?") {
      line.Help = true;
      continue;
    }
    if (arg == "-v" || arg == "--version") {
      line.Version = true;
      continue;
    }
    if (const TToolkitOption* option = ToolkitOption(arg, toolkit_options)) {
      // A toolkit option that takes a value swallows the next argument whatever it is, even one
      // that starts with '-'. At the end of the arguments, the value is reported missing.
      if (!option->TakesValue || arg.find('=') != std::string::npos) continue;
      if (i + 1 < args.size()) {
        ++i;
      } else {
        line.Error = "Missing value for " + Quoted(arg) + ".";
      }
      continue;
    }
    // Past this point only "--" options are handled. A single-dash word becomes "Unknown option",
    // and a bare word or a lone "-" becomes "Unexpected argument".
    if (arg.rfind("--", 0) != 0) {
      line.Error = (arg.size() > 1 && arg[0] == '-' ? "Unknown option " : "Unexpected argument ") +
                   Quoted(arg) + ".";
      continue;
    }
    const std::size_t equals = arg.find('=');
    // "--log=x" has '=' at 5, so the name is `substr(2, 3)`, "log".
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    if (name == kInProcessOption.Name) {
      if (equals != std::string::npos) {
        line.Error = Quoted("--" + name) + " takes no value.";
      } else {
        line.InProcess = true;
      }
      continue;
    }
    std::string timeout;
    // The timeout's text goes to a local string so it can be checked below. A repeated option
    // overwrites the earlier value, and "--log --help" takes "--help" as the log file.
    std::string* target = name == kLogOption.Name           ? &line.LogFile
                          : name == kDriverDirOption.Name   ? &line.DriverDir
                          : name == kReplayOption.Name      ? &line.ReplayFile
                          : name == kCallTimeoutOption.Name ? &timeout
                                                            : nullptr;
    if (!target) {
      line.Error = "Unknown option " + Quoted("--" + name) + ".";
    } else if (equals != std::string::npos) {
      *target = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      *target = args[++i];
    } else {
      line.Error = "Missing value for " + Quoted("--" + name) + ".";
    }
    // This only runs when no error is set, so `target` is non-null here. It catches both "--log="
    // and an empty next argument.
    if (line.Error.empty() && target->empty()) {
      line.Error = "Empty value for " + Quoted("--" + name) + ".";
    }
    if (line.Error.empty() && target == &timeout) {
      if (const auto value = CallTimeoutValue(timeout)) {
        line.CallTimeout = *value;
      } else {
        line.Error = "Bad value " + Quoted(timeout) + " for " + Quoted("--" + name) +
                     ": a time in whole milliseconds, from 1 to " +
                     std::to_string(kLongestCallTimeout) + ".";
      }
    }
  }
  return line;
}

std::string DriverFolder(const std::string& dir, std::string& error) {
  error.clear();
  // The checks run in order: the folder exists, then it can be read, then its full path is
  // resolved. Each failure returns an empty string.
  if (dir.empty() || !platform::FolderExists(dir)) {
    error = "No such folder: " + Quoted(dir) + ".";
    return {};
  }
  if (const std::string reason = platform::FolderReadError(dir); !reason.empty()) {
    error = "Cannot read the folder " + Quoted(dir) + ": " + reason + ".";
    return {};
  }
  std::string full = platform::FullFolderPath(dir);
  if (full.empty()) error = "Cannot tell where the folder " + Quoted(dir) + " is.";
  return full;
}

}  // namespace quorvel::app
