/*
 * Tests ParseParameters, which reads a text of key=value items separated by semicolons, together
 * with a default port, into the chosen port, rate, size, flow and time-out, or into an empty
 * result with the reason in error.
 */
#include <gtest/gtest.h>

#include <string>

#include "parameters.h"

namespace {

using quorvel::serial_lcd::ParseParameters;

TEST(SerialLcdParameters, ReadsEachKey) {
  std::string error;
  const auto chosen = ParseParameters(
      "port=/dev/ttyUSB0;baud=57600;size=yes;flow=hardware;timeout=250", "COM3", error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->port, "/dev/ttyUSB0");
  EXPECT_EQ(chosen->baud, 57600u);
  EXPECT_TRUE(chosen->send_size);
  EXPECT_TRUE(chosen->hardware_flow);
  EXPECT_EQ(chosen->timeout_ms, 250);
}

TEST(SerialLcdParameters, EmptyGivesTheDefaults) {
  // An empty text, a lone separator and a null pointer all leave every setting at its default, the
  // port being the second argument.
  for (const char* text : {"", ";", static_cast<const char*>(nullptr)}) {
    std::string error;
    const auto chosen = ParseParameters(text, "COM3", error);
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(chosen->port, "COM3");
    EXPECT_EQ(chosen->baud, 9600u);
    EXPECT_FALSE(chosen->send_size);
    EXPECT_FALSE(chosen->hardware_flow);
  }
}

// The reason need only contain the expected words; for "scale=3;scheme=blue-white" it must name
// scale=3, the first item, and "96OO" ends in letters, not zeros.
TEST(SerialLcdParameters, RefusesWhatItDoesNotKnowAndSaysWhat) {
  const struct {
    const char* text;
    const char* told;
  } cases[] = {
      {"baud=12345", "baud=12345 is not a rate"},
      {"baud=96OO", "baud=96OO is not a rate"},
      {"baud=", "baud= is not a rate"},
      {"port=", "port= names no port"},
      {"size=maybe", "unknown parameter \"size=maybe\""},
      {"timeout=0", "unknown parameter \"timeout=0\""},
      {"speed=9600", "unknown parameter \"speed=9600\""},
      {"scale=3;scheme=blue-white", "unknown parameter \"scale=3\""},
      {"COM3", "\"COM3\" is not key=value"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseParameters(c.text, "COM3", error)) << c.text;
    EXPECT_NE(error.find(c.told), std::string::npos) << c.text << ": " << error;
  }
}

}  // namespace
