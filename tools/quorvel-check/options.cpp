/*
 * Turns the tool's arguments into a CommandLine: an action plus the Options that the parent's
 * checks and the child's contract run both read. Arguments are read left to right. --help and
 * --version return at once, and any malformed or unknown option returns Trouble with its message.
 * The first non-option argument becomes the driver, and a second one is refused. Cross-checks run
 * after the loop, and --contract-run changes the action only once they pass, so the child is held
 * to the same rules.
 */
#include "options.h"

#include <cstdlib>
#include <exception>

namespace quorvel::check {

namespace {

constexpr const char kUsage[] =
    "Usage: quorvel-check [options] DRIVER.dll\n"
    "Checks a character-display driver against the DISPLAYDLL_ contract.\n"
    "\n"
    "  --size COLSxROWS     display size for the run (default 16x2)\n"
    "  --params TEXT        start-up parameters (default: the driver's own default parameters)\n"
    "  --timeout MS         limit for any one driver call (default 2000)\n"
    "  --watch MS           how long the run watches after its last call for a crash in a\n"
    "                       thread of the driver (default 1500)\n"
    "  --inspect            only look at the file and its exports; call nothing in it\n"
    "  --replay JOURNAL     make a journal's calls (QuorvelDemo --log) again instead of the\n"
    "                       contract run, comparing the results it recorded; may be repeated\n"
    "  --expect-fault       each journal ends in a call that never returned: the same fault\n"
    "                       must happen there again\n"
    "  --junit FILE         also write a JUnit XML report (one test case per check)\n"
    "  --json               print the report as JSON instead of text\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 when every check passes, 1 when a check fails, 2 when the tool could not\n"
    "run. The driver runs in a child process: a crash or a hang is reported, not suffered.\n";

// Accepts x or X as the separator, and each side must be one number from 0 to 255. stoi's `used`
// count must cover the whole side: for "16x2", x is 2, columns uses 2 characters and rows uses 1,
// which equals 4-2-1. For "16x2a", rows uses 1 of 2 characters and is refused. An empty or
// out-of-range side makes stoi throw, which ends as false.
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

const char* Usage() {
  return kUsage;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  Options& options = line.options;
  // Returns a copy of `line` so that each failure can end the parse with `return trouble(...)`.
  auto trouble = [&line](const std::string& error) {
    line.action = CommandLine::Action::Trouble;
    line.error = error;
    return line;
  };
  bool contract_run = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value, advancing `i` so that the value is not
    // parsed again as an option. Returns false at the end of the list. A value starting with '-'
    // is still taken.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (arg == "--size") {
      if (!value(text) || !ParseSize(text, options.columns, options.rows)) {
        return trouble("--size wants COLSxROWS, each 0..255, e.g. 16x2");
      }
    } else if (arg == "--params") {
      if (!value(options.parameters)) return trouble("--params wants a text");
      options.default_parameters = false;
    } else if (arg == "--timeout") {
      if (!value(text)) return trouble("--timeout wants milliseconds");
      char* end = nullptr;
      const long ms = std::strtol(text.c_str(), &end, 10);
      // `*end` is non-zero when characters follow the digits, as in "20s". An empty text gives 0,
      // which `ms <= 0` already refuses.
      if (!end || *end || ms <= 0 || ms > 3600000) return trouble("--timeout wants 1..3600000 ms");
      options.timeout_ms = static_cast<int>(ms);
    } else if (arg == "--watch") {
      if (!value(text)) return trouble("--watch wants milliseconds");
      char* end = nullptr;
      const long ms = std::strtol(text.c_str(), &end, 10);
      // Unlike the timeout, 0 is allowed here, so the empty text, which strtol reads as 0, has to
      // be refused on its own.
      if (!end || *end || text.empty() || ms < 0 || ms > 600000) {
        return trouble("--watch wants 0..600000 ms");
      }
      options.watch_ms = static_cast<int>(ms);
    } else if (arg == "--replay") {
      if (!value(text)) return trouble("--replay wants a journal file");
      options.replays.push_back(text);
    } else if (arg == "--expect-fault") {
      options.expect_fault = true;
    } else if (arg == "--inspect") {
      options.inspect_only = true;
    } else if (arg == "--junit") {
      if (!value(options.junit)) return trouble("--junit wants a file name");
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--contract-run") {
      contract_run = true;
    } else if (arg == "--channel") {
      if (!value(options.channel)) return trouble("--channel wants the channel's ID");
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return trouble("unknown option " + arg + " (see --help)");
    } else if (options.driver.empty()) {
      options.driver = arg;
    } else {
      return trouble("one driver at a time (see --help)");
    }
  }
  // Reached also with --contract-run, so the child always has a driver to load.
  if (options.driver.empty()) return trouble("no driver given (see --help)");
  if (!options.replays.empty() && options.inspect_only) {
    return trouble("--inspect calls nothing in the driver and --replay makes calls: give one");
  }
  if (options.expect_fault && options.replays.empty()) {
    return trouble("--expect-fault is for --replay: a journal that ends in a fault");
  }
  if (contract_run) line.action = CommandLine::Action::ContractRun;
  return line;
}

}  // namespace quorvel::check
