// The typical run that the controller's suite and both windows' suites drive, and the one journal
// it must leave. It raises every handler, so that a control left unwired in a front end shows:
// the window shown (the list filled), recorder.dll chosen (alone in its folder, so that no other
// driver is passed over), Init, Brightness one step up, Contrast one page down, Back Light off,
// Write with the memo holding kTypicalRunMemo, "Тест" with the preset character, Done.
#pragma once

#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

// The memo's text in the typical run: a quote, which the journal escapes.
inline constexpr std::string_view kTypicalRunMemo = "a\"b";

// The journal of binding the recorder at `driver_path` (rec_full) and pressing Init with the
// stored settings, durations cut off: how every journalled run with it begins.
inline std::vector<std::string> BindAndInitJournal(const std::string& driver_path) {
  std::vector<std::string> lines = {"# driver " + driver_path,
                                    "DriverName() = \"Recorder rec_full\"",
                                    "Usage() = \"Any text; it is only recorded\"",
                                    "DefaultParameters() = \"rec:1\"",
                                    "Init(16, 2, \"rec:1\") = 1",
                                    "SetContrast(128)",
                                    "SetBrightness(128)",
                                    "SetBacklight(1)"};
  for (int n = 1; n <= 8; ++n) {
    lines.push_back("CustomCharIndex(" + std::to_string(n) + ") = " + std::to_string(200 + n));
  }
  return lines;
}

// The journal of the typical run with the recorder at `driver_path`, durations cut off.
inline std::vector<std::string> TypicalRunJournal(const std::string& driver_path) {
  std::vector<std::string> lines = BindAndInitJournal(driver_path);
  // The controls already hold what Init sent: setting them sends nothing more.
  lines.insert(lines.end(), {"SetBrightness(129)", "SetContrast(130)", "SetBacklight(0)",
                             "SetPosition(1, 1)", "Write(\"a\\x22b" + std::string(13, ' ') + "\")",
                             "CustomChar(1, [4, 10, 10, 21, 21, 10, 10, 4])"});
  std::string filled;
  for (int i = 0; i < 16; ++i) filled += "\\xC9";  // custom character 1 is code 201
  for (int row = 1; row <= 2; ++row) {
    lines.push_back("SetPosition(1, " + std::to_string(row) + ")");
    lines.push_back("Write(\"" + filled + "\")");
  }
  lines.push_back("Done()");
  return lines;
}

// A journal's lines after its header (ended by CR LF on Windows), each line's duration checked and
// cut off; a line without one is marked.
inline std::vector<std::string> JournalCalls(const std::string& path) {
  static const std::regex timed("^(.*)  [0-9]+\\.[0-9] (\xC2\xB5s|ms|s)$");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> calls;
  bool first = true;
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    std::smatch match;
    // The format's header comes first and is left out; a journal without it shows a difference.
    if (first) {
      first = false;
      if (line == "# quorvel journal 1") continue;
      calls.push_back("no header before: " + line);
    }
    if (line.starts_with('#')) {
      calls.push_back(line);
    } else if (std::regex_match(line, match, timed)) {
      calls.push_back(match[1]);
    } else {
      calls.push_back("untimed: " + line);
    }
  }
  return calls;
}

}  // namespace quorvel::testing
