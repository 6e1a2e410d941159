/*
 * Parses the parameter text into Settings. ';' and ',' are turned into blanks and the stream
 * splits items on whitespace; each item must be key=value with key scale or scheme, and later
 * items override earlier ones. The first item not understood stops parsing and returns default
 * Settings, with a reason that quotes the offending text through LoggedText.
 */
#include "parameters.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "quorvel/call_text.h"

namespace quorvel::virtual_display {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

ParsedParameters ParseParameters(const std::string& text) {
  std::string spaced = text;
  // Once separators are blanks, runs like ";;" or a trailing ',' leave no empty items, so
  // "scale=4;;scheme=x" yields two items.
  std::replace_if(
      spaced.begin(), spaced.end(), [](char c) { return c == ';' || c == ','; }, ' ');
  std::istringstream items(spaced);
  Settings settings;
  for (std::string item; items >> item;) {
    // Compared without letter case; quoted in a reason as received, every byte showing.
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
      return {Settings{}, LoggedText(item.c_str()) + " is not key=value"};
    }
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    const std::string key_lower = Lower(key);
    const std::string value_lower = Lower(value);
    if (key_lower == "scale") {
      // Only a single digit 1..8 passes, so "10", "0" and "+3" fail; '4' minus '0' gives scale 4.
      if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
        return {Settings{}, "scale must be 1..8, not " + LoggedText(value.c_str())};
      }
      settings.scale = value[0] - '0';
    } else if (key_lower == "scheme") {
      if (value_lower == "blue-white") {
        settings.scheme = Scheme::BlueWhite;
      } else if (value_lower == "yellow-green") {
        settings.scheme = Scheme::YellowGreen;
      } else {
        return {Settings{}, "unknown scheme " + LoggedText(value.c_str())};
      }
    } else {
      return {Settings{}, "unknown key " + LoggedText(key.c_str())};
    }
  }
  return {settings, ""};
}

}  // namespace quorvel::virtual_display
