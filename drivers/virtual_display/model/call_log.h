// The virtual display's record of the calls it received: the newest lines only, so that a long
// session costs bounded memory, with a count of the lines dropped to stay within it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace quorvel::virtual_display {

class CallLog {
 public:
  static constexpr std::size_t kKeptLines = 2000;
  // A longer line (a huge text written) is cut, and says how long it was.
  static constexpr std::size_t kLongestLine = 2048;

  void Append(std::string line);

  // Every line ever appended, counted from 0; the first Dropped() of them are gone.
  std::size_t Total() const { return dropped_ + lines_.size(); }
  std::size_t Dropped() const { return dropped_; }
  // Line number `n` (Dropped() <= n < Total()).
  const std::string& Line(std::size_t n) const { return lines_[n - dropped_]; }
  const std::deque<std::string>& Lines() const { return lines_; }

  // What a window shows above the lines: which calls these are, and how many are gone.
  std::string Heading() const;

 private:
  std::deque<std::string> lines_;
  std::size_t dropped_ = 0;
};

}  // namespace quorvel::virtual_display
