#include "quorvel/app/command_line.h"

#include "quorvel/platform.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must name the program's version"
#endif

namespace quorvel::app {

namespace {

constexpr const TOptionInfo* kOptions[] = {&kLogOption, &kDriverDirOption, &kReplayOption,
                                           &kHelpOption, &kVersionOption};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The toolkit option `arg` names ("-platform", "--style=x"), or null.
const TToolkitOption* ToolkitOption(const std::string& arg,
                                    const std::vector<TToolkitOption>& options) {
  if (arg.size() < 2 || arg[0] != '-') return nullptr;
  const std::size_t start = arg[1] == '-' ? 2 : 1;
  const std::string name = arg.substr(start, arg.find('=') - start);
  for (const TToolkitOption& option : options) {
    if (option.Name == name) return &option;
  }
  return nullptr;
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
  for (const TOptionInfo* option : kOptions) {
    std::string left =
        option->ShortName.empty() ? "  " : "  -" + std::string(option->ShortName) + ", ";
    left += "--" + std::string(option->Name);
    if (!option->ValueName.empty()) left += " " + std::string(option->ValueName);
    if (left.size() < 18) left.resize(18, ' ');
    text += left + "  " + std::string(option->Description) + "\n";
  }
  return text;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<TToolkitOption>& toolkit_options) {
  TCommandLine line;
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
      if (!option->TakesValue || arg.find('=') != std::string::npos) continue;
      if (i + 1 < args.size()) {
        ++i;
      } else {
        line.Error = "Missing value for " + Quoted(arg) + ".";
      }
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      line.Error = (arg.size() > 1 && arg[0] == '-' ? "Unknown option " : "Unexpected argument ") +
                   Quoted(arg) + ".";
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    std::string* target = name == kLogOption.Name         ? &line.LogFile
                          : name == kDriverDirOption.Name ? &line.DriverDir
                          : name == kReplayOption.Name    ? &line.ReplayFile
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
    if (line.Error.empty() && target->empty()) {
      line.Error = "Empty value for " + Quoted("--" + name) + ".";
    }
  }
  return line;
}

std::string DriverFolder(const std::string& dir, std::string& error) {
  error.clear();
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
