#include "parameters.h"

#include <algorithm>
#include <cctype>
#include <sstream>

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
  std::replace_if(
      spaced.begin(), spaced.end(), [](char c) { return c == ';' || c == ','; }, ' ');
  std::istringstream items(spaced);
  Settings settings;
  for (std::string item; items >> item;) {
    const size_t equals = item.find('=');
    if (equals == std::string::npos) return {Settings{}, "\"" + item + "\" is not key=value"};
    const std::string key = Lower(item.substr(0, equals));
    const std::string value = Lower(item.substr(equals + 1));
    if (key == "scale") {
      if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
        return {Settings{}, "scale must be 1..8, not \"" + value + "\""};
      }
      settings.scale = value[0] - '0';
    } else if (key == "scheme") {
      if (value == "blue-white") {
        settings.scheme = Scheme::BlueWhite;
      } else if (value == "yellow-green") {
        settings.scheme = Scheme::YellowGreen;
      } else {
        return {Settings{}, "unknown scheme \"" + value + "\""};
      }
    } else {
      return {Settings{}, "unknown key \"" + key + "\""};
    }
  }
  return {settings, ""};
}

}  // namespace quorvel::virtual_display
