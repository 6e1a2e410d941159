#include "quorvel/app/command_line.h"

#include "quorvel/platform.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must name the program's version"
#endif

namespace quorvel::app {

namespace {

constexpr const TOptionInfo* kOptions[] = {&kLogOption, &kDriverDirOption, &kHelpOption,
                                           &kVersionOption};

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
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
    if (left.size() < 20) left.resize(20, ' ');
    text += left + "  " + std::string(option->Description) + "\n";
  }
  return text;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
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
    if (arg.rfind("--", 0) != 0) {
      line.Error = "Unexpected argument " + Quoted(arg) + ".";
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    std::string* target = name == kLogOption.Name         ? &line.LogFile
                          : name == kDriverDirOption.Name ? &line.DriverDir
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
  const char last = dir.back();
#ifdef _WIN32
  if (last == '\\' || last == '/' || last == ':') return dir;
  return dir + '\\';
#else
  if (last == '/') return dir;
  return dir + '/';
#endif
}

}  // namespace quorvel::app
