// The refused drivers of the refusal suite: those every system shares are in refusal_test.cpp,
// those that depend on this system's loader and library format in refusal_test_{posix,win32}.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::app {

struct RefusalCase {
  const char* name;
  // The driver file: a test driver's copy (`fixture`), or the bytes `make` gives.
  const char* fixture;
  std::vector<std::uint8_t> (*make)();
  const char* message;               // the component's words: "Wrong dll file", ...
  std::vector<const char*> phrases;  // what the reasons must say
};

std::vector<RefusalCase> SystemRefusals();

}  // namespace quorvel::app
