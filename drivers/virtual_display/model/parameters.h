// The virtual display's parameter string: "scale=N;scheme=NAME".
#pragma once

#include <string>

namespace quorvel::virtual_display {

enum class Scheme { BlueWhite, YellowGreen };

struct Settings {
  int scale = 3;  // screen pixels per dot, 1..8
  Scheme scheme = Scheme::BlueWhite;
};

inline constexpr const char* kDefaultParameters = "scale=3;scheme=blue-white";
inline constexpr const char* kUsage =
    "scale=1..8 (screen pixels per dot); scheme=blue-white or yellow-green; "
    "separated by ';', e.g. scale=4;scheme=yellow-green";

struct ParsedParameters {
  Settings settings;  // the defaults when the text is not understood
  std::string error;  // empty when understood
};

// Keys and values ignore letter case; ";", "," and blanks separate; an empty text gives the
// defaults. Anything not understood gives the defaults and says why.
ParsedParameters ParseParameters(const std::string& text);

}  // namespace quorvel::virtual_display
