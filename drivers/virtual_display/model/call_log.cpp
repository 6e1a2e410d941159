#include "call_log.h"

namespace quorvel::virtual_display {

void CallLog::Append(std::string line) {
  if (line.size() > kLongestLine) {
    const std::string length = std::to_string(line.size());
    line.resize(kLongestLine);
    line += "... (" + length + " characters in all)";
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
