/*
 * Reads the semicolon-separated key=value start-up text into Parameters, starting from the
 * defaults and the given port. A repeated key lets the later value win. The first bad item stops
 * parsing and returns nullopt, with a message in error.
 */
#include "parameters.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace quorvel::serial_lcd {

namespace {

constexpr std::array<std::uint32_t, 9> kBoardRates = {1200,  2400,  4800,  9600,  19200,
                                                      28800, 38400, 57600, 115200};

// Accepts only a whole decimal value within low..high. An empty value, a trailing character such
// as "9600x", or a number too large for long long all fail.
bool ReadNumber(std::string_view text, long long low, long long high, long long& value) {
  const char* end = text.data() + text.size();
  const auto [rest, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && rest == end && value >= low && value <= high;
}

}  // namespace

bool IsBoardRate(std::uint32_t baud) {
  return std::find(kBoardRates.begin(), kBoardRates.end(), baud) != kBoardRates.end();
}

std::optional<Parameters> ParseParameters(const char* text, const std::string& default_port,
                                          std::string& error) {
  Parameters parameters;
  parameters.port = default_port;
  // A null text counts as empty, which gives all defaults.
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    // With no further ';', this item is the last. Empty items from ";;" or a trailing ';' are
    // skipped below.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (item.empty()) continue;
    const size_t equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    long long number = 0;
    if (equals == std::string_view::npos) {
      error = "\"" + std::string(item) + "\" is not key=value";
      return std::nullopt;
    } else if (key == "port") {
      if (value.empty()) {
        error = "port= names no port";
        return std::nullopt;
      }
      parameters.port = value;
    } else if (key == "baud") {
      // The range check comes first, so the cast to uint32 cannot wrap before the table lookup.
      if (!ReadNumber(value, 1, 4000000, number) ||
          !IsBoardRate(static_cast<std::uint32_t>(number))) {
        error = "baud=" + std::string(value) +
                " is not a rate the boards take (1200, 2400, 4800, 9600, 19200, 28800, 38400, "
                "57600, 115200)";
        return std::nullopt;
      }
      parameters.baud = static_cast<std::uint32_t>(number);
    } else if (key == "size" && (value == "yes" || value == "no")) {
      parameters.send_size = value == "yes";
    } else if (key == "flow" && (value == "none" || value == "hardware")) {
      parameters.hardware_flow = value == "hardware";
    } else if (key == "timeout" && ReadNumber(value, 1, 60000, number)) {
      parameters.timeout_ms = static_cast<int>(number);
    } else {
      error = "unknown parameter \"" + std::string(item) + "\"";
      return std::nullopt;
    }
  }
  return parameters;
}

}  // namespace quorvel::serial_lcd
