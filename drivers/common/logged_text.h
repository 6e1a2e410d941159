// How the project's drivers write a received text into their call logs: quoted, with bytes
// outside printable ASCII (and the quote and backslash) as \xNN, so that every byte shows.
#pragma once

#include <cstdio>
#include <string>

namespace quorvel::drivers {

inline std::string LoggedText(const char* text) {
  if (!text) return "null";
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= 32 && *p < 127 && *p != '\\' && *p != '"') {
      out += static_cast<char>(*p);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", *p);
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace quorvel::drivers
