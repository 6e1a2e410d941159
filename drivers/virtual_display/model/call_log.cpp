/*
 * Keeps a bounded call log: an overlong line is cut and gets a note of its full length, and once
 * kKeptLines are held each new line drops the oldest, which is counted in dropped_.
 */
#include "call_log.h"

namespace quorvel::virtual_display {

void CallLog::Append(std::string line) {
  if (line.size() > kLongestLine) {
    const std::string length = std::to_string(line.size());
    // Never through the middle of a \xNN escape, which would read as other bytes.
    std::size_t cut = kLongestLine;
    const std::size_t escape = line.rfind("\\x", cut - 1);
    // E.g. a \x at 2046 would be split by a cut at 2048, so the cut moves back to 2046.
    if (escape != std::string::npos && escape + 4 > cut) cut = escape;
    line.resize(cut);
    line += "... (cut: the whole line is " + length + " characters long)";
  }
  if (lines_.size() == kKeptLines) {
    lines_.pop_front();
    ++dropped_;
  }
  lines_.push_back(std::move(line));
}

std::string CallLog::Heading() const {
  if (dropped_ == 0) return "Calls received, newest last:";
  return "Calls received, newest last (the " + std::to_string(dropped_) +
         " oldest are no longer shown):";
}

}  // namespace quorvel::virtual_display
