#include "report.h"

#include <algorithm>
#include <cstdio>

#include "quorvel/platform.h"
#include "quorvel/utf8.h"

namespace quorvel::check {

namespace {

struct Counts {
  int passed = 0;
  int failed = 0;
  int skipped = 0;
};

// A skipped check counts in neither the passes nor the failures.
Counts Count(const Report& report) {
  Counts counts;
  for (const CheckResult& check : report.checks) {
    ++(check.skipped ? counts.skipped : check.passed ? counts.passed : counts.failed);
  }
  return counts;
}

// The checks that passed, or that were skipped: "file, entry points".
std::string Names(const Report& report, bool skipped) {
  std::string names;
  for (const CheckResult& check : report.checks) {
    if (check.skipped != skipped || !check.passed) continue;
    names += (names.empty() ? "" : ", ") + check.name;
  }
  return names;
}

// What the summary can say: with a check skipped and none failed, only what was checked.
std::string Verdict(const Report& report, const Counts& counts) {
  if (report.replay) {
    return counts.failed ? "the driver does not do what the journals recorded"
                         : "the driver does what the journals recorded";
  }
  if (counts.failed) return "the driver does not meet the contract";
  if (!counts.skipped) return "the driver meets the contract";
  return "no fault in what was checked (" + Names(report, false) +
         "); not checked: " + Names(report, true);
}

std::string Milliseconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", value);
  return text;
}

// Valid JSON whatever the bytes: UTF-8 as it is, any other byte outside printable ASCII as
// \u00XX (read as Latin-1, as the driver's texts are shown).
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (const size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0) {
      out.append(text, i, length);
      i += length - 1;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    }
  }
  return out + "\"";
}

// Well-formed XML whatever the bytes: markup characters as entities, control bytes (which XML
// does not allow) as "?", UTF-8 as it is, any other byte as a character reference (Latin-1).
std::string Xml(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (const size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0) {
      out.append(text, i, length);
      i += length - 1;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (c < 32 && c != '\t' && c != '\n') {
          out += '?';
        } else if (c >= 127) {
          out += "&#" + std::to_string(c) + ";";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// A failure's headline: what went wrong, in one line.
std::string Headline(const CheckResult& check) {
  if (!check.failure.empty()) return check.failure;
  return check.details.empty() ? check.name + " failed" : check.details.front();
}

std::string Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// CI readers split a class name on its dots into packages: the file's name without its
// extension, its other dots as underscores (its path is the suite's name).
std::string ClassName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::replace(name.begin(), name.end(), '.', '_');
  return name.empty() ? "driver" : name;
}

// What the driver printed, a line each, marked so that no line of it can pass for the report's.
std::string PrintedLines(const std::string& printed) {
  std::string out;
  size_t start = 0;
  while (start < printed.size()) {
    size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    out += "       | " + printed.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string TextReport(const Report& report) {
  std::string out = "Checking " + report.driver + "\n";
  for (const CheckResult& check : report.checks) {
    out += (check.skipped ? "[skip] " : check.passed ? "[pass] " : "[FAIL] ") + check.name + "\n";
    for (const std::string& line : check.details) out += "       " + line + "\n";
    if (!check.passed && !check.fix.empty()) out += "       fix: " + check.fix + "\n";
    if (!check.printed.empty()) {
      out += "       " + PrintedHeading(check) + "\n" + PrintedLines(check.printed);
    }
  }
  if (!report.slowest.empty()) {
    out += "Slowest calls:";
    for (const SlowCall& call : report.slowest) {
      out += "\n       " + Milliseconds(call.milliseconds) + "  " + call.call;
    }
    out += "\n";
  }
  const Counts counts = Count(report);
  out += std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
  if (counts.skipped) out += ", " + std::to_string(counts.skipped) + " skipped";
  out += ": " + Verdict(report, counts) + "\n";
  return out;
}

std::string JsonReport(const Report& report) {
  std::string out = "{\"driver\": " + Json(platform::NativeToUtf8(report.driver)) +
                    ", \"passed\": " + (report.Passed() ? "true" : "false") + ", \"checks\": [";
  for (size_t i = 0; i < report.checks.size(); ++i) {
    const CheckResult& check = report.checks[i];
    const char* status = check.skipped ? "skipped" : check.passed ? "passed" : "failed";
    out += std::string(i ? ", " : "") + "{\"name\": " + Json(check.name) + ", \"passed\": " +
           (check.skipped  ? "null"
            : check.passed ? "true"
                           : "false") +
           ", \"status\": \"" + status + "\", \"details\": [";
    for (size_t j = 0; j < check.details.size(); ++j) {
      out += (j ? ", " : "") + Json(check.details[j]);
    }
    out += "], \"fix\": " + (check.passed ? std::string("null") : Json(check.fix));
    // What the driver printed, where it explains the failure: its last bytes and how many in all.
    out += ", \"printed\": " +
           (check.printed.empty() ? std::string("null")
                                  : "{\"left_out\": " + std::to_string(check.printed_left_out) +
                                        ", \"text\": " + Json(check.printed) + "}") +
           "}";
  }
  const Counts counts = Count(report);
  out += "], \"counts\": {\"passed\": " + std::to_string(counts.passed) +
         ", \"failed\": " + std::to_string(counts.failed) +
         ", \"skipped\": " + std::to_string(counts.skipped) + "}, \"slowest\": [";
  for (size_t i = 0; i < report.slowest.size(); ++i) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", report.slowest[i].milliseconds);
    out += std::string(i ? ", " : "") + "{\"call\": " + Json(report.slowest[i].call) +
           ", \"ms\": " + ms + "}";
  }
  return out + "]}\n";
}

std::string JunitReport(const Report& report, double seconds) {
  const std::string time = Seconds(seconds);
  // The reports are UTF-8, the path as the system spells names.
  const std::string driver = platform::NativeToUtf8(report.driver);
  const std::string classname = ClassName(driver);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const Counts counts = Count(report);
  out += "<testsuite name=\"quorvel-check " + Xml(driver) + "\" tests=\"" +
         std::to_string(report.checks.size()) + "\" failures=\"" + std::to_string(counts.failed) +
         "\" skipped=\"" + std::to_string(counts.skipped) + "\" time=\"" + time + "\">\n";
  for (const CheckResult& check : report.checks) {
    out += "  <testcase classname=\"" + Xml(classname) + "\" name=\"" + Xml(check.name) +
           "\" time=\"" + Seconds(check.seconds) + "\">\n";
    std::string details;
    for (const std::string& line : check.details) details += line + "\n";
    if (check.skipped) {
      out += "    <skipped message=\"" + Xml(Headline(check)) + "\"/>\n";
    } else if (!check.passed) {
      // CI systems show the message as the headline; the details and the fix follow it.
      if (!check.fix.empty()) details += "fix: " + check.fix + "\n";
      out +=
          "    <failure message=\"" + Xml(Headline(check)) + "\">" + Xml(details) + "</failure>\n";
    } else {
      out += "    <system-out>" + Xml(details) + "</system-out>\n";
    }
    if (!check.printed.empty()) {
      out += "    <system-err>" + Xml(PrintedHeading(check) + "\n" + check.printed) +
             "</system-err>\n";
    }
    out += "  </testcase>\n";
  }
  return out + "</testsuite>\n";
}

}  // namespace quorvel::check
