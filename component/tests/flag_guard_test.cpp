// Init's one-byte success flag, written wider by drivers that declare it BOOL* or uint32_t*: the
// write lands in guard bytes, not in the host's stack, success is still the flag's own byte, and
// what was written beside it is noted until the next binding.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

struct FlagCase {
  const char* driver;
  std::optional<TFlagFault> fault;
};

std::ostream& operator<<(std::ostream& out, const FlagCase& c) {
  return out << c.driver;
}

class FlagGuard : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagGuard, TheWriteIsCaughtAndTheFlagStillTellsSuccess) {
  const FlagCase& c = GetParam();
  TQuorvel lcd;
  lcd.SetDLLName(DriverPath(c.driver));
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  // A little-endian TRUE of any width has 1 in the flag's byte.
  ASSERT_TRUE(lcd.Init());
  const auto fault = lcd.FlagFault();
  ASSERT_EQ(fault.has_value(), c.fault.has_value());
  if (fault) {
    EXPECT_EQ(fault->Through, c.fault->Through);
    EXPECT_EQ(fault->Before, c.fault->Before);
  }
  // Each Init has a fresh guard; the first fault stays noted.
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(lcd.FlagFault().has_value(), c.fault.has_value());
}

INSTANTIATE_TEST_SUITE_P(Widths, FlagGuard,
                         ::testing::Values(FlagCase{"faulty_flag_1bytes", std::nullopt},
                                           FlagCase{"faulty_flag_2bytes", TFlagFault{2, 0}},
                                           FlagCase{"faulty_flag_4bytes", TFlagFault{4, 0}},
                                           FlagCase{"faulty_flag_8bytes", TFlagFault{8, 0}},
                                           FlagCase{"faulty_flag_before", TFlagFault{1, 4}},
                                           FlagCase{"faulty_ok", std::nullopt}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.driver);
                         });

TEST(FlagFaults, ClearedByEveryBindingWithAChangedName) {
  TQuorvel lcd;
  lcd.SetDLLName(DriverPath("faulty_flag_4bytes"));
  ASSERT_TRUE(lcd.Init());
  ASSERT_TRUE(lcd.FlagFault());
  lcd.SetDLLName(DriverPath("faulty_flag_4bytes"));  // the same name: no binding
  EXPECT_TRUE(lcd.FlagFault());
  lcd.SetDLLName(DriverPath("faulty_flag_1bytes"));
  EXPECT_FALSE(lcd.FlagFault());
  ASSERT_TRUE(lcd.Init());
  EXPECT_FALSE(lcd.FlagFault());
}

}  // namespace
}  // namespace quorvel::testing
