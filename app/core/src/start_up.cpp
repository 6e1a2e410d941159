/*
 * Turns the command line into a TStartUp, telling the user about problems through hooks. The steps
 * run in order: parse, answer --help or --version, choose the host program unless the driver runs
 * in-process, settle the driver folder, read the replay journal, open the call journal, and warn
 * when the folder holds no driver. Any failure tells an error and returns with exit status
 * kExitMistake.
 */
#include "quorvel/app/start_up.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "quorvel/app/form_logic.h"
#include "quorvel/platform.h"

namespace quorvel::app {

TStartUp StartUp(const std::vector<std::string>& args, const TStartUpHooks& hooks) {
  TStartUp start;
  const auto fail = [&](const std::string& message) {
    hooks.Tell(std::string(kProgramName) + ": " + message + "\n", TTellKind::Error);
    start.ExitStatus = kExitMistake;
    start.Journal.reset();
    return std::move(start);
  };
  const TCommandLine line = ParseCommandLine(args, hooks.ToolkitOptions);
  if (!line.Error.empty()) return fail(line.Error + " See --help.");
  if (line.Help || line.Version) {
    // Help text goes out as it is; only the version text gets a line end.
    hooks.Tell(line.Help ? HelpText() : VersionText() + "\n", TTellKind::Output);
    start.ExitStatus = 0;
    return start;
  }

  // The host program is expected next to this program.
  if (!line.InProcess)
    start.HostProgram = platform::ProgramFolder() + std::string(HostProgramFile());
  start.CallTimeout = line.CallTimeout;

  std::string error;
  start.DriverFolder =
      DriverFolder(line.DriverDir.empty() ? hooks.DefaultDriverFolder : line.DriverDir, error);
  if (start.DriverFolder.empty()) return fail(error);

  // Read before the journal is opened: --replay and --log may name the same file.
  if (!line.ReplayFile.empty()) {
    std::ifstream in(line.ReplayFile, std::ios::binary);
    if (!in) {
      return fail("Could not read the journal \"" + line.ReplayFile +
                  "\": " + std::strerror(errno));
    }
    start.Replay = ReadJournal(in, error);
    if (!start.Replay) {
      return fail("Cannot replay the journal \"" + line.ReplayFile + "\": " + ErrorBoxText(error));
    }
  }

  if (!line.LogFile.empty()) {
    // "-" stands for standard error; when the hook exists and cannot connect it, start-up fails.
    if (line.LogFile == "-" && hooks.ConnectStandardError && !hooks.ConnectStandardError()) {
      return fail("There is no standard error to write the call journal to.");
    }
    start.Journal = TCallJournal::Open(line.LogFile, error);
    if (!start.Journal) {
      return fail("Could not write the call journal \"" + line.LogFile + "\": " + error);
    }
    // Later write failures of the journal are told as warnings through a copy of the Tell hook.
    start.Journal->OnFailure([tell = hooks.Tell](const std::string& message) {
      tell(std::string(kProgramName) + ": " + message + "\n", TTellKind::Warning);
    });
  }

  // An empty driver folder is only a warning; start-up still succeeds.
  if (ListDriverFiles(start.DriverFolder).empty()) {
    hooks.Tell(std::string(kProgramName) + ": No driver (*.dll) in \"" + start.DriverFolder +
                   "\": the list stays empty.\n",
               TTellKind::Warning);
  }
  return start;
}

}  // namespace quorvel::app
