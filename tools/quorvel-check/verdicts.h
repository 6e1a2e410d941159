// The verdicts of the checks: each a pure function of what was found (the file's bytes and
// headers, or the record of the child's run), so that every branch can be shown with a
// synthetic record as well as with a real driver.
#pragma once

#include <cstdint>
#include <string>

#include "binary_image.h"
#include "checks.h"
#include "child_run.h"
#include "driver_file.h"
#include "options.h"

namespace quorvel::check {

struct FileVerdict {
  CheckResult check;
  bool usable = false;  // its headers could be read: the other checks can go on
  std::string trouble;  // the file cannot be read at all: no check can be made
};

// The "file" check of the driver file `path` as read (`file`), with the facts of its headers
// (`facts`, empty unless it was read) and the image the program loads (`host`).
FileVerdict JudgeFile(const std::string& path, const DriverFile& file, const ImageFacts& facts,
                      const ImageFacts& host);

// With nothing of the file run (--inspect, or a file that cannot be a driver): the "entry points"
// check from its headers alone; loading, the texts and the contract run skipped.
void JudgeWithoutRun(const Options& options, const ImageFacts& facts, Report& report);

// With the file not read as a library at all: every check after the file check skipped.
void JudgeNothingRead(Report& report);

// Everything the child's run shows: the "loading", "entry points", "texts" and "contract run"
// checks and the slowest calls, or the trouble when the tool could not run its own child.
void JudgeRun(const Options& options, const ImageFacts& facts, const ChildRun& run, Report& report);

// Why the tool could not run its own child at all (the child never began), or empty.
std::string ChildTrouble(const Options& options, const ChildRun& run);

// A replay of the journal `journal` (its path, as given) from the child's run: one check, named
// after the journal, with the first difference, a fault with the journal's line, or how many
// calls were made and matched. `recorded_fault` is the line of the journal's last call when it
// never returned when recorded (0 otherwise).
CheckResult JudgeReplay(const Options& options, const std::string& journal, int recorded_fault,
                        const ChildRun& run);

}  // namespace quorvel::check
