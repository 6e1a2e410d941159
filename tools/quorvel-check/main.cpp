// quorvel-check: checks a display driver against the contract, for its author and their CI.
// Usage: quorvel-check [options] DRIVER.dll (see --help). Exit status: 0 every check passed,
// 1 a check failed, 2 the tool could not run.
#include <chrono>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "checks.h"
#include "contract_run.h"
#include "options.h"
#include "quorvel/platform.h"
#include "report.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "0"
#endif

namespace {

using namespace quorvel::check;

int Trouble(const std::string& message) {
  std::cerr << "quorvel-check: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  Options& options = line.options;
  switch (line.action) {
    case CommandLine::Action::Help:
      std::cout << Usage();
      return 0;
    case CommandLine::Action::Version:
      std::cout << "quorvel-check " << QUORVEL_VERSION << "\n";
      return 0;
    case CommandLine::Action::Trouble:
      return Trouble(line.error);
    case CommandLine::Action::ContractRun:
      return RunContract(options);
    case CommandLine::Action::Check:
      break;
  }

  options.program = quorvel::platform::ProgramPath();
  const auto start = std::chrono::steady_clock::now();
  Report report;
  try {
    report = RunChecks(options);
  } catch (const std::exception& error) {  // out of memory, or a fault of the tool's own
    return Trouble(std::string("could not finish the checks: ") + error.what());
  }
  if (!report.trouble.empty()) return Trouble(report.trouble);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The report first: a JUnit file that cannot be written must not lose it.
  std::cout << (options.json ? JsonReport(report) : TextReport(report)) << std::flush;
  if (!options.junit.empty()) {
    std::ofstream file(options.junit, std::ios::binary);
    file << JunitReport(report, seconds);
    file.close();
    if (!file)
      return Trouble("the checks were made, but the JUnit report could not be written to " +
                     options.junit);
  }
  return report.Passed() ? 0 : 1;
}
