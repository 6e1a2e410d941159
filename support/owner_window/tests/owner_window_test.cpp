// The variable's value is read back as the window the program wrote, and anything else that a
// hand or a stale environment may put there names no window rather than a wrong one.
#include "owner_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quorvel::owner_window {
namespace {

TEST(OwnerWindow, WhatTheProgramWritesReadsBack) {
  for (const std::uint64_t window :
       {std::uint64_t{1}, std::uint64_t{0x1c00007}, std::uint64_t{0xFFFFFFFF},
        std::uint64_t{0x100000000}, std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_EQ(Parse(Format(window)), window) << window;
  }
}

TEST(OwnerWindow, ReadsDecimalAndHex) {
  const struct {
    const char* value;
    std::optional<std::uint64_t> window;
  } cases[] = {
      {"29360135", 29360135},
      {"0x1c00007", 0x1c00007},
      {"0X1C00007", 0x1c00007},
      {"0xabcDEF", 0xabcdef},
      {"007", 7},  // leading zeros are decimal, not octal
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"0xFFFFFFFFFFFFFFFF", std::numeric_limits<std::uint64_t>::max()},
      // No window: the null handle, nothing, or not wholly a number.
      {"0", std::nullopt},
      {"0x0", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"x10", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\n", std::nullopt},
      {"12ab", std::nullopt},  // hex digits without the prefix
      {"0x12g", std::nullopt},
      {"0x-5", std::nullopt},
      {"1.5", std::nullopt},
      // Wider than any handle: refused rather than cut to another window's id.
      {"18446744073709551616", std::nullopt},
      {"0x10000000000000000", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.value), c.window) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace quorvel::owner_window
