#include "checks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "binary_image.h"
#include "child_process.h"
#include "contract_run.h"
#include "driver_file.h"
#include "quorvel/displaydll.h"
#include "quorvel/entry_points.h"
#include "quorvel/platform.h"

namespace quorvel::check {

namespace {

// The contract's row for an exported name, or null for a name that is not an entry point.
const TEntryPointRow* RowNamed(const std::string& name) {
  const auto found = std::find_if(EntryPointRows.begin(), EntryPointRows.end(),
                                  [&](const TEntryPointRow& row) { return name == row.Name; });
  return found == EntryPointRows.end() ? nullptr : &*found;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A file small enough to be a driver is read whole; a larger one is not read at all.
constexpr std::uintmax_t kLargestDriver = 512u * 1024 * 1024;

CheckResult CheckFile(const Options& options, ImageFacts& facts, bool& usable,
                      std::string& trouble) {
  CheckResult result{"file", true, {}, {}};
  usable = false;
  const DriverFile file = ReadDriverFile(options.driver, kLargestDriver);
  switch (file.outcome) {
    case DriverFile::Outcome::Read:
      break;
    case DriverFile::Outcome::Missing:
      result.passed = false;
      result.details.push_back("no file named " + options.driver);
      result.fix = "give the path of the driver's library file";
      return result;
    case DriverFile::Outcome::NotRegular:
      result.passed = false;
      result.details.push_back(options.driver + " is " + file.kind + ", not a regular file");
      result.fix = "give the path of the driver's library file";
      return result;
    case DriverFile::Outcome::TooLarge:
      result.passed = false;
      result.details.push_back(std::to_string(file.size) + " bytes: larger than any driver (" +
                               std::to_string(kLargestDriver / (1024 * 1024)) +
                               " MB at most), so it was not read");
      result.fix = "give the path of the driver's library file";
      return result;
    case DriverFile::Outcome::Unreadable:
      result.passed = false;
      trouble = "cannot read " + options.driver + ": " + file.reason;
      return result;
  }
  const std::vector<std::uint8_t>& bytes = file.bytes;
  usable = true;
  facts = ReadImage(bytes);
  const ImageFacts host = HostImage();
  result.details.push_back(Describe(facts) + ", " + std::to_string(bytes.size()) + " bytes");
  if (facts.truncated) {
    result.passed = false;
    result.details.push_back("its headers reach past the end of the file: it is cut short");
    result.fix = "copy or build the driver again: the file is incomplete";
  } else if (facts.format == ImageFormat::Unknown) {
    result.passed = false;
    result.details.push_back(facts.problem.empty() ? "not a library at all" : facts.problem);
    result.fix = "give the path of the driver's library file";
  } else if (!facts.problem.empty()) {
    result.passed = false;
    result.details.push_back("malformed headers: " + facts.problem);
    result.fix = "build the driver again: its headers are damaged";
  } else if (facts.format != host.format) {
    result.passed = false;
    result.details.push_back(
        facts.format == ImageFormat::Elf
            ? "a Linux library: the Windows program loads Windows DLLs"
            : "a Windows DLL: on Linux the program loads ELF shared libraries");
    result.fix = facts.format == ImageFormat::Elf
                     ? "build the driver for Windows, e.g. with i686-w64-mingw32-gcc -shared"
                     : "build the driver for Linux, e.g. with gcc -shared -fPIC";
  } else if (facts.bits != host.bits || facts.machine != host.machine) {
    result.passed = false;
    result.details.push_back("built for another machine than this program (" + Describe(host) +
                             ")");
    result.fix = facts.format == ImageFormat::Pe
                     ? "build it as a 32-bit x86 DLL (i686-w64-mingw32-gcc, or MSVC for x86)"
                     : "build it for this machine's architecture";
  } else if (!facts.library) {
    result.passed = false;
    result.details.push_back("a program, not a library");
    result.fix = "build the driver as a shared library (-shared)";
  }
  return result;
}

CheckResult CheckEntryPoints(const std::map<std::string, bool>& slots, const ImageFacts& facts) {
  CheckResult result{"entry points", true, {}, {}};
  const std::vector<std::string>& exports = facts.exports;
  for (const TEntryPointRow& row : EntryPointRows) {
    const std::string name = row.Name;
    const auto found = slots.find(name);
    const bool exported = found != slots.end()
                              ? found->second
                              : std::binary_search(exports.begin(), exports.end(), name);
    std::string line = (exported ? "exported  " : "missing   ") + name;
    if (row.Required) line += "  (required)";
    if (!exported) {
      const std::string miss = NearMiss(name, exports);
      if (!miss.empty()) line += ": " + miss;
      if (row.Required) {
        result.passed = false;
        if (result.fix.empty()) {
          result.fix = miss.empty() ? "export " + name + " (see quorvel/displaydll.h)"
                                    : miss.substr(miss.rfind("; ") + 2);
        }
      }
    }
    result.details.push_back(line);
  }
  if (facts.names_left_unread) {
    result.details.push_back("its export table holds more names than are read (" +
                             std::to_string(kMostExportNames) + " names or " +
                             std::to_string(kMostExportNameBytes / (1024 * 1024)) +
                             " MB of them): the rest were left unread");
  }
  return result;
}

// What the child reported, line by line.
struct Transcript {
  bool hello = false;  // the child runs: anything after this is the driver's doing
  bool load_reported = false;
  bool loaded = false;
  std::string load_message;
  std::map<std::string, bool> slots;
  std::vector<std::pair<std::string, std::string>> texts;  // name, "missing" | "null" | text
  bool init_reported = false;
  bool opened = false;
  bool reinit_reported = false;
  bool reopened = false;
  std::vector<int> codes;
  std::vector<std::pair<std::string, int>> stack_faults;  // entry point, bytes left
  std::map<int, std::string> calls;
  std::vector<SlowCall> timings;
  int open_call = 0;  // announced and not finished
  bool ended = false;
  std::string garbled;  // the first line that made no sense, if any
};

// A whole decimal number, or nothing.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// Takes one line into the transcript; false for a line the child never writes. Lines come from
// the checker's own child, but that process also runs the driver, which can overwrite anything
// in it: nothing here trusts them.
bool Take(const std::string& line, Transcript& t) {
  const std::string_view whole = line;
  const size_t gap = whole.find(' ');
  const std::string_view kind = whole.substr(0, gap);
  const std::string_view rest = gap == std::string_view::npos ? "" : whole.substr(gap + 1);
  // "<first> <second>" of the rest, split at its first space.
  const size_t space = rest.find(' ');
  const std::string_view first = rest.substr(0, space);
  const std::string_view second = space == std::string_view::npos ? "" : rest.substr(space + 1);
  if (kind == "hello") {
    t.hello = true;
  } else if (!t.hello) {
    return false;  // every run begins with hello
  } else if (kind == "load") {
    if (rest != "ok" && first != "fail") return false;
    t.load_reported = true;
    t.loaded = rest == "ok";
    if (!t.loaded) t.load_message = std::string(second);
  } else if (kind == "slot") {
    if (space == std::string_view::npos || (second != "0" && second != "1")) return false;
    t.slots["DISPLAYDLL_" + std::string(first)] = second == "1";
  } else if (kind == "text") {
    const bool quoted = second.size() >= 2 && second.front() == '"' && second.back() == '"';
    if (space == std::string_view::npos || (!quoted && second != "missing" && second != "null")) {
      return false;
    }
    t.texts.emplace_back(first, second);
  } else if (kind == "call") {
    const auto n = NumberIn<int>(first);
    if (!n || space == std::string_view::npos) return false;
    t.open_call = *n;
    t.calls[*n] = std::string(second);
  } else if (kind == "done") {
    const auto n = NumberIn<int>(first);
    const auto micros = NumberIn<long long>(second);
    const auto call = n ? t.calls.find(*n) : t.calls.end();
    if (call == t.calls.end() || !micros) return false;
    t.timings.push_back({call->second, static_cast<double>(*micros) / 1000.0});
    if (*n == t.open_call) t.open_call = 0;
  } else if (kind == "init" || kind == "reinit") {
    if (rest != "0" && rest != "1") return false;
    (kind == "init" ? t.init_reported : t.reinit_reported) = true;
    (kind == "init" ? t.opened : t.reopened) = rest == "1";
  } else if (kind == "code") {
    const auto code = NumberIn<int>(second);
    if (!NumberIn<int>(first) || !code) return false;
    t.codes.push_back(*code);
  } else if (kind == "stackfault") {
    const auto bytes = NumberIn<int>(second);
    if (!bytes) return false;
    t.stack_faults.emplace_back(first, *bytes);
  } else if (kind == "end" && rest.empty()) {
    t.ended = true;
  } else {
    return false;
  }
  return true;
}

CheckResult CheckTexts(const Transcript& t) {
  CheckResult result{"texts", true, {}, {}};
  for (const auto& [name, value] : t.texts) {
    if (value == "missing" || value == "null") {
      result.details.push_back(name + ": " + value + " (shown as empty)");
      continue;
    }
    const std::string text = Unescaped(value.substr(1, value.size() - 2));
    std::string line = name + ": " + std::to_string(text.size()) + " bytes";
    if (text.empty()) line += " (empty)";
    const bool control = std::any_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (control) {
      line += ", with bytes below 32";
      result.passed = false;
      result.fix = "the texts are shown in the window's labels: leave control characters out";
    }
    result.details.push_back(line + ": " + value);
  }
  if (t.texts.empty()) result.details.push_back("not read: the driver could not be bound");
  return result;
}

std::string Ellipsized(const std::string& call) {
  return call.size() > 120 ? call.substr(0, 117) + "..." : call;
}

// The wait for the child's first word: its own start (this program, before any driver code) is
// not held to the limit for a driver call.
int StartLimit(const Options& options) {
  return std::max(options.timeout_ms, 10000);
}

}  // namespace

bool Report::Passed() const {
  return std::all_of(checks.begin(), checks.end(), [](const CheckResult& c) { return c.passed; });
}

int ContractArgumentBytes(const std::string& entry_point) {
  const TEntryPointRow* row = RowNamed(entry_point);
  return row ? row->ArgumentBytes : -1;
}

std::string NearMiss(const std::string& entry_point, const std::vector<std::string>& exports) {
  for (const std::string& name : exports) {
    // stdcall decoration: "_DISPLAYDLL_Init@16" or "DISPLAYDLL_Init@16". Export names are
    // the file's own bytes: any length, empty, or digits enough to overflow any integer.
    const std::string_view bare =
        !name.empty() && name.front() == '_' ? std::string_view(name).substr(1) : name;
    const size_t at = bare.find('@');
    if (at != std::string::npos && bare.substr(0, at) == entry_point && at + 1 < bare.size() &&
        std::all_of(bare.begin() + static_cast<long>(at) + 1, bare.end(),
                    [](unsigned char c) { return std::isdigit(c); })) {
      std::string miss = "exported decorated as " + name;
      const int expected = ContractArgumentBytes(entry_point);
      int bytes = 0;
      const char* last = bare.data() + bare.size();
      const bool counted = std::from_chars(bare.data() + at + 1, last, bytes).ec == std::errc();
      if (expected >= 0 && (!counted || bytes != expected)) {
        miss += " (its arguments take " +
                (counted ? std::to_string(bytes) + " bytes" : std::string("impossibly many")) +
                "; the contract's take " + std::to_string(expected) + ")";
      }
      return miss + "; link with -Wl,--kill-at or export through a .def file";
    }
  }
  for (const std::string& name : exports) {
    const bool mangled = name.rfind("_Z", 0) == 0 || name.rfind('?', 0) == 0;
    if (mangled && name.find(entry_point) != std::string::npos) {
      return "exported with a C++ name, " + name + "; declare it with extern \"C\"";
    }
  }
  for (const std::string& name : exports) {
    if (Lower(name) == Lower(entry_point)) {
      return "exported as " + name + "; the name must be " + entry_point +
             " exactly (letter case counts)";
    }
  }
  return {};
}

Report RunChecks(const Options& options) {
  Report report;
  report.driver = options.driver;
  ImageFacts facts;
  bool usable = false;
  report.checks.push_back(CheckFile(options, facts, usable, report.trouble));
  if (!usable) return report;

  if (options.inspect_only || !report.checks.back().passed) {
    // Nothing of the file is run: what its headers say is all there is to go on.
    CheckResult loading{"loading", report.checks.back().passed, {}, {}};
    loading.details.push_back(options.inspect_only ? "not tried (--inspect)"
                                                   : "not tried: the file cannot be a driver");
    if (!options.inspect_only) loading.fix = report.checks.back().fix;
    report.checks.push_back(loading);
    report.checks.push_back(CheckEntryPoints({}, facts));
    return report;
  }

  // Everything that runs driver code runs in a child: this tool's own program, started again.
  ChildProcess child;
  std::vector<std::string> arguments = {
      "--contract-run", options.driver, "--size",
      std::to_string(options.columns) + "x" + std::to_string(options.rows)};
  if (!options.default_parameters) {
    arguments.push_back("--params");
    arguments.push_back(options.parameters);
  }
  std::string error;
  Transcript t;
  if (!child.Start(options.program, arguments, error, ChildProcess::Lines::OwnChannel)) {
    report.trouble = "could not start its own child process " + options.program + ": " + error;
    return report;
  }
  // Read up to "end" only: a helper process the driver started may hold the channel open.
  enum class Hang { None, InRun, AtExit };
  Hang hang = Hang::None;
  for (std::string line; !t.ended;) {
    const int limit = t.hello ? options.timeout_ms : StartLimit(options);
    const ChildProcess::Read read = child.ReadLine(line, limit);
    if (read == ChildProcess::Read::Line) {
      if (!Take(line, t)) {
        t.garbled = line;
        child.Kill();
        break;
      }
      continue;
    }
    if (read == ChildProcess::Read::Timeout) {
      hang = Hang::InRun;
      child.Kill();
    }
    break;
  }
  // The child exits once the run is over: the driver's clean-up code runs then, and has to end.
  if (hang == Hang::None && t.garbled.empty() && !child.WaitFor(options.timeout_ms)) {
    hang = Hang::AtExit;
    child.Kill();
  }
  const ChildProcess::Ending ending = child.Wait();
  if (!t.hello) {
    // Nothing of the driver ran yet: the tool failed to run itself as its own child.
    report.trouble = "could not run its own child process " + options.program + ": " +
                     (!t.garbled.empty()   ? "it wrote \"" + Ellipsized(t.garbled) + "\""
                      : hang != Hang::None ? "it gave no sign of life within " +
                                                 std::to_string(StartLimit(options)) + " ms"
                                           : "the process " + ending.how + " before it began");
    return report;
  }
  const auto open = t.calls.find(t.open_call);
  const std::string under_way = open != t.calls.end() ? open->second : std::string();

  CheckResult entry_points = CheckEntryPoints(t.slots, facts);
  CheckResult loading{"loading", t.loaded, {}, {}};
  const std::string start_up_fix =
      "the driver's start-up code (DllMain, constructors) fails: debug it there";
  if (t.loaded) {
    loading.details.push_back("bound as QuorvelDemo binds it");
  } else if (t.load_reported) {
    const size_t tab = t.load_message.find('\t');
    loading.details.push_back(t.load_message.substr(0, tab));
    if (tab != std::string::npos && tab + 1 < t.load_message.size()) {
      loading.details.push_back("the system says: " + t.load_message.substr(tab + 1));
    }
    loading.fix = t.load_message.rfind("Wrong dll file", 0) == 0
                      ? entry_points.fix
                      : "make the library loadable: see what the system says";
  } else if (!t.garbled.empty()) {
    loading.details.push_back("not finished: the child process reported nonsense");
    loading.fix = "see the contract run";
  } else if (!under_way.empty()) {
    // Binding reads the driver's texts: the fault lies in that entry point, not in start-up.
    loading.details.push_back(std::string("not finished: the driver ") +
                              (hang == Hang::InRun ? "hung" : "crashed") + " in " +
                              Ellipsized(under_way));
    loading.fix = "see the contract run";
  } else {
    loading.details.push_back(hang == Hang::InRun
                                  ? "loading it did not finish within the time limit"
                                  : "crashed while loading it: the process " + ending.how);
    loading.fix = start_up_fix;
  }
  report.checks.push_back(loading);
  report.checks.push_back(entry_points);
  report.checks.push_back(CheckTexts(t));

  CheckResult run{"contract run", true, {}, {}};
  if (!t.garbled.empty()) {
    run.passed = false;
    run.details.push_back("the child process reported a line it never writes: \"" +
                          Ellipsized(t.garbled) + "\"; the process was ended");
    run.fix =
        "the driver wrote where it must not (over the host's memory, or to a file it did not "
        "open): look for a buffer overrun or a stray write";
  } else if (hang == Hang::InRun) {
    run.passed = false;
    run.details.push_back("hung in " + Ellipsized(under_way.empty() ? "loading" : under_way) +
                          ": no return within " + std::to_string(options.timeout_ms) +
                          " ms; the process was ended");
    run.fix = "an entry point must return promptly: the host calls it on its window's thread";
  } else if (!t.ended && !under_way.empty() && ending.normal) {
    // The process went on to exit cleanly: it was the channel, not the driver, that went.
    run.passed = false;
    run.details.push_back("stopped reporting in " + Ellipsized(under_way) + " (call " +
                          std::to_string(t.open_call) +
                          "), and the process then exited with status 0: the checker's channel "
                          "was closed or taken over");
    run.fix = "the driver closed or took over the host's files: it must leave them alone";
  } else if (!t.ended && !under_way.empty()) {
    run.passed = false;
    run.details.push_back("crashed in " + Ellipsized(under_way) + " (call " +
                          std::to_string(t.open_call) + "): the process " + ending.how);
    run.fix = "debug that entry point with those arguments";
  } else if (!t.ended && !t.load_reported) {
    run.passed = false;
    run.details.push_back("crashed while loading, in the driver's start-up code: the process " +
                          ending.how);
    run.fix = start_up_fix;
  } else if (!t.ended && hang == Hang::AtExit) {
    run.passed = false;
    run.details.push_back("stopped reporting between calls and did not end within " +
                          std::to_string(options.timeout_ms) + " ms; the process was ended");
    run.fix = "the driver closed or took over the host's files: it must leave them alone";
  } else if (!t.ended) {
    run.passed = false;
    run.details.push_back("the process " + ending.how + " between calls");
    run.fix = "the driver ended the process: it must leave that to the host";
  } else if (!t.loaded || !t.init_reported) {
    run.passed = false;
    run.details.push_back("not run: the driver could not be bound");
    run.fix = loading.fix;
  } else if (!t.opened) {
    run.passed = false;
    run.details.push_back("Init left the success flag at 0 with size " +
                          std::to_string(options.columns) + "x" + std::to_string(options.rows));
    run.fix = "set *success to a non-zero value once the display is ready";
  } else {
    run.details.push_back(std::to_string(t.timings.size()) + " calls, all returned");
    if (t.reinit_reported && !t.reopened) {
      run.passed = false;
      run.details.push_back("Init after Done reported failure");
      run.fix = "after Done the host may call Init again: open the display anew";
    }
    for (const auto& [entry, bytes] : t.stack_faults) {
      run.passed = false;
      if (bytes < 0) {
        // A stdcall entry point declared with more or wider parameters than the contract's.
        run.details.push_back(entry + " removed " + std::to_string(-static_cast<long long>(bytes)) +
                              " bytes more than its arguments from the stack");
        if (run.fix.empty()) {
          run.fix =
              "declare each entry point with the contract's parameters and their widths, as "
              "quorvel/displaydll.h gives them";
        }
        continue;
      }
      run.details.push_back(entry + " is not stdcall: it left " + std::to_string(bytes) +
                            " bytes on the stack");
      if (run.fix.empty()) {
        run.fix = "the contract is stdcall: declare the entry points with __stdcall";
      }
    }
    // Codes that "Тест" fills rows with must be writable and tell the characters apart.
    std::set<int> seen;
    for (size_t i = 0; i < t.codes.size(); ++i) {
      const int code = t.codes[i];
      std::string problem;
      if (code == 0)
        problem = "0, which ends a text, so nothing is written";
      else if (!seen.insert(code).second)
        problem = std::to_string(code) + ", given twice";
      else if (code >= 32 && code < 127) {
        problem = std::to_string(code) + ", the printable '" +
                  std::string(1, static_cast<char>(code)) + "'";
      }
      if (problem.empty()) continue;
      run.passed = false;
      run.details.push_back("custom character " + std::to_string(i + 1) + " shows as code " +
                            problem);
      if (run.fix.empty()) {
        run.fix =
            "DISPLAYDLL_CustomCharIndex: give each of 1..8 its own code, not 0 and not "
            "printable ASCII";
      }
    }
  }
  // After a complete run the process ends, and the driver's clean-up code runs (the host never
  // unloads a bound driver before that): it has to end the process cleanly too.
  if (t.ended && (hang == Hang::AtExit || !ending.normal)) {
    run.passed = false;
    run.details.push_back(
        hang == Hang::AtExit
            ? "after the run the process did not end within " + std::to_string(options.timeout_ms) +
                  " ms: the driver's clean-up code hangs while it is unloaded at exit"
        : ending.status > 0
            ? "after the run, as the driver was unloaded at exit, the process " + ending.how
            : "crashed after the run, as the driver was unloaded at exit: the process " +
                  ending.how);
    if (run.fix.empty()) {
      run.fix =
          "debug the driver's clean-up code (destructors, atexit handlers, DllMain on detach): "
          "it runs when the host ends";
    }
  }
  report.checks.push_back(run);

  report.slowest = t.timings;
  std::sort(report.slowest.begin(), report.slowest.end(),
            [](const SlowCall& a, const SlowCall& b) { return a.milliseconds > b.milliseconds; });
  if (report.slowest.size() > 3) report.slowest.resize(3);
  for (SlowCall& call : report.slowest) call.call = Ellipsized(call.call);
  return report;
}

}  // namespace quorvel::check
