// What the program makes of its command line before it needs a display, the same in both
// programs: help and version, the driver folder, the journal, and every mistake told on standard
// error with exit status 2.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/command_line.h"
#include "quorvel/app/journal_format.h"

namespace quorvel::app {

// Where a text for a person goes.
enum class TTellKind {
  Output,   // standard output: help and version
  Error,    // standard error; a program without one may show a box
  Warning,  // standard error where there is one, nowhere else
};

struct TStartUpHooks {
  // Says `text` (whole lines).
  std::function<void(const std::string& text, TTellKind kind)> Tell;
  // Makes standard error usable for a journal written to "-"; false when there is none. Empty:
  // it is usable.
  std::function<bool()> ConnectStandardError;
  // The folder drivers come from unless --driver-dir names another (the program's own).
  std::string DefaultDriverFolder;
  std::vector<TToolkitOption> ToolkitOptions;
};

inline constexpr int kExitMistake = 2;

struct TStartUp {
  int ExitStatus = -1;       // -1: go on and show the window; else end with this status
  std::string DriverFolder;  // a full path, ending with its separator
  std::unique_ptr<TCallJournal> Journal;
  std::optional<TJournal> Replay;  // --replay's journal, read whole
  // The host program drivers are bound in, a full path (TQuorvel::SetHostProgram); empty with
  // --in-process.
  std::string HostProgram;
  std::chrono::milliseconds CallTimeout = kDefaultCallTimeout;
};

// The file name of the host program that ships beside this one ("quorvel-host", with the
// system's suffix for programs).
std::string_view HostProgramFile();

// Reads `args` (those after the program's name) and does what needs no display: answers help and
// version (exit 0), tells a mistake (exit 2), reads the journal to replay, opens the journal and
// says when the driver folder
// holds no driver. A journal write that fails later is told on standard error, once.
TStartUp StartUp(const std::vector<std::string>& args, const TStartUpHooks& hooks);

}  // namespace quorvel::app
