// The recorder written in Free Pascal (drivers/testing/rec_pascal.pas) against the C++ one it
// stands in for (rec_full): the same calls, made straight into both with arguments at the ends of
// their widths, must give the same results and leave the same log, so that a journal recorded with
// one replays against the other. Its variant changed on purpose differs in its codes alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quorvel/call_text.h"
#include "quorvel/displaydll.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

// A recorder's entry points, called directly: nothing of the component between.
struct Driver {
  explicit Driver(const char* name) : recorder(name) {}

  template <typename Fn>
  Fn Entry(const char* entry) const {
    void* found = platform::FindEntryPoint(recorder.Handle(), entry);
    EXPECT_NE(found, nullptr) << recorder.Path() << " lacks " << entry;
    return reinterpret_cast<Fn>(found);
  }

  Recorder recorder;
  DISPLAYDLL_Init_Fn init = Entry<DISPLAYDLL_Init_Fn>("DISPLAYDLL_Init");
  DISPLAYDLL_Write_Fn write = Entry<DISPLAYDLL_Write_Fn>("DISPLAYDLL_Write");
  DISPLAYDLL_SetPosition_Fn set_position =
      Entry<DISPLAYDLL_SetPosition_Fn>("DISPLAYDLL_SetPosition");
  DISPLAYDLL_DriverName_Fn driver_name = Entry<DISPLAYDLL_DriverName_Fn>("DISPLAYDLL_DriverName");
  DISPLAYDLL_Usage_Fn usage = Entry<DISPLAYDLL_Usage_Fn>("DISPLAYDLL_Usage");
  DISPLAYDLL_DefaultParameters_Fn default_parameters =
      Entry<DISPLAYDLL_DefaultParameters_Fn>("DISPLAYDLL_DefaultParameters");
  DISPLAYDLL_Done_Fn done = Entry<DISPLAYDLL_Done_Fn>("DISPLAYDLL_Done");
  DISPLAYDLL_SetBacklight_Fn set_backlight =
      Entry<DISPLAYDLL_SetBacklight_Fn>("DISPLAYDLL_SetBacklight");
  DISPLAYDLL_SetContrast_Fn set_contrast =
      Entry<DISPLAYDLL_SetContrast_Fn>("DISPLAYDLL_SetContrast");
  DISPLAYDLL_SetBrightness_Fn set_brightness =
      Entry<DISPLAYDLL_SetBrightness_Fn>("DISPLAYDLL_SetBrightness");
  DISPLAYDLL_CustomChar_Fn custom_char = Entry<DISPLAYDLL_CustomChar_Fn>("DISPLAYDLL_CustomChar");
  DISPLAYDLL_ReadKey_Fn read_key = Entry<DISPLAYDLL_ReadKey_Fn>("DISPLAYDLL_ReadKey");
  DISPLAYDLL_SetGPO_Fn set_gpo = Entry<DISPLAYDLL_SetGPO_Fn>("DISPLAYDLL_SetGPO");
  DISPLAYDLL_SetFan_Fn set_fan = Entry<DISPLAYDLL_SetFan_Fn>("DISPLAYDLL_SetFan");
  DISPLAYDLL_CustomCharIndex_Fn custom_char_index =
      Entry<DISPLAYDLL_CustomCharIndex_Fn>("DISPLAYDLL_CustomCharIndex");
};

// Init with the success flag holding `before` on entry (null: no flag), as "flag after".
std::string InitResult(const Driver& d, uint32_t columns, uint32_t rows, const char* parameters,
                       int before) {
  if (before < 0) {
    d.init(columns, rows, parameters, nullptr);
    return "no flag";
  }
  uint8_t flag = static_cast<uint8_t>(before);
  d.init(columns, rows, parameters, &flag);
  return "flag " + std::to_string(flag);
}

// Every byte but the terminating one, in order, then again: a text of 510 bytes.
std::string EveryByte() {
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (int byte = 1; byte < 256; ++byte) text += static_cast<char>(byte);
  }
  return text;
}

// Where two logs part, "" when they do not; long lines cut, so that a failure stays readable.
std::string FirstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected) {
  const auto cut = [](const std::string& line) {
    return line.size() > 160 ? line.substr(0, 160) + "..." : line;
  };
  for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    const std::string a = i < got.size() ? got[i] : "(no line)";
    const std::string b = i < expected.size() ? expected[i] : "(no line)";
    if (a == b) continue;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "line " + std::to_string(i + 1) + ", byte " + std::to_string(at) + ": " +
           cut(a.substr(at > 40 ? at - 40 : 0)) +
           "\n  the C++ recorder's: " + cut(b.substr(at > 40 ? at - 40 : 0));
  }
  return "";
}

struct TwinCase {
  const char* what;
  // The calls, each result as text; the log is compared apart.
  std::function<std::vector<std::string>(const Driver&)> run;
};

class PascalRecorder : public ::testing::TestWithParam<TwinCase> {};

TEST_P(PascalRecorder, AnswersAndRecordsAsTheCppOne) {
  const Driver cpp("rec_full");
  const Driver pascal("rec_pascal");
  const std::vector<std::string> expected = GetParam().run(cpp);
  EXPECT_EQ(GetParam().run(pascal), expected);
  const std::vector<std::string> log = cpp.recorder.Calls();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(FirstDifference(pascal.recorder.Calls(), log), "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PascalRecorder,
    ::testing::Values(
        TwinCase{"Texts",
                 [](const Driver& d) {
                   return std::vector<std::string>{LoggedText(d.driver_name()),
                                                   LoggedText(d.usage()),
                                                   LoggedText(d.default_parameters())};
                 }},
        // The flag as it came in is recorded; what the driver stores is its Init result, which
        // the suites set and a reset restores.
        TwinCase{"InitResultAndTheFlagAsItCame",
                 [](const Driver& d) {
                   std::vector<std::string> results;
                   results.push_back(InitResult(d, 16, 2, "rec:1", 0));
                   results.push_back(InitResult(d, 16, 2, "", 7));
                   results.push_back(InitResult(d, 16, 2, "", -1));
                   d.recorder.SetInitResult(0);
                   results.push_back(InitResult(d, 20, 4, "x", 1));
                   d.recorder.SetInitResult(0xFE);
                   results.push_back(InitResult(d, 20, 4, "x", 0));
                   d.recorder.Reset();
                   results.push_back(InitResult(d, 40, 4, "after the reset", 0));
                   return results;
                 }},
        // Unsigned sizes and levels in full, signed positions and numbers at both ends.
        TwinCase{"ArgumentsAtTheEndsOfTheirWidths",
                 [](const Driver& d) {
                   const std::vector<std::string> results = {
                       InitResult(d, UINT32_MAX, 0x80000000u, "", 0)};
                   d.set_position(INT32_MIN, INT32_MAX);
                   d.set_position(-1, -2);
                   d.set_contrast(UINT32_MAX);
                   d.set_brightness(256);
                   d.set_backlight(0x80000001u);
                   return results;
                 }},
        // Each byte escaped or not exactly as the journal's texts are, and no text at all.
        TwinCase{"EveryByteOfATextAndNoText",
                 [](const Driver& d) {
                   const std::string every = EveryByte();
                   const std::vector<std::string> results = {
                       InitResult(d, 16, 2, "a=\"\\\";b=\x7F\xFF", 0)};
                   d.write(every.c_str());
                   d.write("");
                   d.write(nullptr);
                   return results;
                 }},
        // Long enough that a recorder building its line badly shows it in time or memory.
        TwinCase{"ALongText",
                 [](const Driver& d) {
                   std::string text;
                   for (int i = 0; i < 20000; ++i) text += "ab\"\x01\xC9";
                   d.write(text.c_str());
                   return std::vector<std::string>{};
                 }},
        // A code is the low byte of 200 + n, whatever n is.
        TwinCase{
            "CustomCharactersAndTheirCodes",
            [](const Driver& d) {
              const uint8_t rows[8] = {0, 31, 255, 128, 1, 16, 4, 10};
              d.custom_char(1, rows);
              d.custom_char(-5, rows);
              d.custom_char(INT32_MIN, rows);
              std::vector<std::string> results;
              for (int32_t number : {1, 8, 0, -1, 55, 56, 300, -1000, INT32_MIN, INT32_MAX - 200}) {
                results.push_back(std::to_string(d.custom_char_index(number)));
              }
              return results;
            }},
        TwinCase{"TheDriversOwnEntryPointsAndDone",
                 [](const Driver& d) {
                   d.read_key();
                   d.set_gpo();
                   d.set_fan();
                   d.done();
                   d.done();
                   return std::vector<std::string>{};
                 }}),
    [](const auto& param) { return std::string(param.param.what); });

// The variant changed on purpose: custom characters 1 to 8 at codes 128 to 135, the codes of
// other numbers moved alike; its texts and everything else as before.
TEST(PascalRecorderMovedCodes, DiffersInItsCodesAlone) {
  const Driver moved("rec_pascal_moved_codes");
  const Driver pascal("rec_pascal");
  for (int32_t number = -300; number <= 300; ++number) {
    EXPECT_EQ(moved.custom_char_index(number), static_cast<uint8_t>(127 + number)) << number;
  }
  EXPECT_STREQ(moved.driver_name(), pascal.driver_name());
  EXPECT_EQ(InitResult(moved, 16, 2, "rec:1", 0), "flag 1");
  moved.write("\x01\xC9");
  EXPECT_EQ(InitResult(pascal, 16, 2, "rec:1", 0), "flag 1");
  pascal.write("\x01\xC9");
  // The codes asked for, then DriverName, Init and Write as the unchanged driver logs them.
  const std::vector<std::string> log = moved.recorder.Calls();
  ASSERT_EQ(log.size(), 604u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), pascal.recorder.Calls());
}

}  // namespace
}  // namespace quorvel::testing
