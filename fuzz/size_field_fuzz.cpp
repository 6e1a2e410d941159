// Fuzzes the size fields' conversion against a second, plainly written reading of the same rule:
// both must agree on every text, and the conversion must never overflow or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "quorvel/app/form_logic.h"

namespace {

bool AllOf(std::string_view text, bool (*pred)(char)) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!pred(c)) return false;
  }
  return true;
}

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The rule, read step by step: blanks, one sign, then either a hexadecimal prefix and digits
// (at most eight significant, a 32-bit pattern) or decimal digits within the 32-bit range.
std::optional<std::int32_t> Expected(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
    if (!text.starts_with(prefix)) continue;
    std::string_view digits = text.substr(prefix.size());
    if (prefix.size() == 1 || AllOf(digits, IsHex)) {
      if (!AllOf(digits, IsHex)) return std::nullopt;
      while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
      if (digits.size() > 8) return std::nullopt;
      const auto pattern =
          static_cast<std::uint32_t>(std::strtoul(std::string(digits).c_str(), nullptr, 16));
      return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
    }
  }
  if (!AllOf(text, IsDecimal)) return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 10) return std::nullopt;
  const long long magnitude = std::strtoll(std::string(text).c_str(), nullptr, 10);
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = Expected(text);
  // Two fallbacks: a converted value that happens to equal one is still told apart.
  for (const std::int32_t fallback : {16, -7}) {
    const std::int32_t got = quorvel::app::SizeFieldToInt(text, fallback);
    if (got != expected.value_or(fallback)) std::abort();
  }
  return 0;
}
