// quorvel-check: checks a display driver against the contract, for its author and their CI.
// Usage: quorvel-check [options] DRIVER.dll (see --help). Exit status: 0 every check passed,
// 1 a check failed, 2 the tool could not run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "checks.h"
#include "contract_run.h"
#include "quorvel/platform.h"
#include "report.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "0"
#endif

namespace {

using namespace quorvel::check;

constexpr const char kUsage[] =
    "Usage: quorvel-check [options] DRIVER.dll\n"
    "Checks a character-display driver against the DISPLAYDLL_ contract.\n"
    "\n"
    "  --size COLSxROWS     display size for the run (default 16x2)\n"
    "  --params TEXT        start-up parameters (default: the driver's own default parameters)\n"
    "  --timeout MS         limit for any one driver call (default 2000)\n"
    "  --inspect            only look at the file and its exports; call nothing in it\n"
    "  --junit FILE         also write a JUnit XML report (one test case per check)\n"
    "  --json               print the report as JSON instead of text\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 when every check passes, 1 when a check fails, 2 when the tool could not\n"
    "run. The driver runs in a child process: a crash or a hang is reported, not suffered.\n";

int Trouble(const std::string& message) {
  std::cerr << "quorvel-check: " << message << "\n";
  return 2;
}

bool ParseSize(const std::string& text, int& columns, int& rows) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  try {
    size_t used = 0;
    columns = std::stoi(text.substr(0, x), &used);
    if (used != x) return false;
    rows = std::stoi(text.substr(x + 1), &used);
    return used == text.size() - x - 1 && columns >= 0 && rows >= 0 && columns <= 255 &&
           rows <= 255;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::string junit;
  bool json = false;
  bool contract_run = false;
  std::string channel;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "quorvel-check " << QUORVEL_VERSION << "\n";
      return 0;
    } else if (arg == "--size") {
      if (!value(text) || !ParseSize(text, options.columns, options.rows)) {
        return Trouble("--size wants COLSxROWS, each 0..255, e.g. 16x2");
      }
    } else if (arg == "--params") {
      if (!value(options.parameters)) return Trouble("--params wants a text");
      options.default_parameters = false;
    } else if (arg == "--timeout") {
      if (!value(text)) return Trouble("--timeout wants milliseconds");
      char* end = nullptr;
      const long ms = std::strtol(text.c_str(), &end, 10);
      if (!end || *end || ms <= 0 || ms > 3600000) return Trouble("--timeout wants 1..3600000 ms");
      options.timeout_ms = static_cast<int>(ms);
    } else if (arg == "--inspect") {
      options.inspect_only = true;
    } else if (arg == "--junit") {
      if (!value(junit)) return Trouble("--junit wants a file name");
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--contract-run") {
      contract_run = true;
    } else if (arg == "--channel") {
      if (!value(channel)) return Trouble("--channel wants the channel's ID");
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Trouble("unknown option " + arg + " (see --help)");
    } else if (options.driver.empty()) {
      options.driver = arg;
    } else {
      return Trouble("one driver at a time (see --help)");
    }
  }
  if (options.driver.empty()) return Trouble("no driver given (see --help)");

  if (contract_run) {
    RunRequest request{options.driver,
                       options.columns,
                       options.rows,
                       options.parameters,
                       options.default_parameters,
                       channel};
    return RunContract(request);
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
  if (!junit.empty()) {
    std::ofstream file(junit, std::ios::binary);
    file << JunitReport(report, seconds);
    if (!file) return Trouble("could not write " + junit);
  }
  std::cout << (json ? JsonReport(report) : TextReport(report));
  return report.Passed() ? 0 : 1;
}
