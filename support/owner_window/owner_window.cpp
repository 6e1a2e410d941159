#include "owner_window.h"

#include <charconv>

namespace quorvel::owner_window {

std::string Format(std::uint64_t window) {
  return std::to_string(window);
}

std::optional<std::uint64_t> Parse(std::string_view value) {
  int base = 10;
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    base = 16;
    value.remove_prefix(2);
  }
  // from_chars takes neither a sign nor leading spaces, and says when the number overflows.
  std::uint64_t window = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, window, base);
  if (value.empty() || error != std::errc() || stop != end || window == 0) return std::nullopt;
  return window;
}

}  // namespace quorvel::owner_window
