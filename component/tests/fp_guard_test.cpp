// Drivers that leave the floating-point control state changed, in an entry point or in their
// start-up code: the component puts the state back at once, so the host computes as before, and
// notes the first change of each entry point, and of the loading, until the next binding.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstddef>

#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

// The rounding fields: x87 control word bits 10-11, MXCSR bits 13-14.
constexpr std::uint16_t kX87Rounding = 0x0C00;
constexpr std::uint32_t kMxcsrRounding = 0x6000;

// `state` with its rounding set as the fixtures set it: upward (Init) or toward zero (loading).
TFpControl Rounded(TFpControl state, bool upward) {
  state.X87 = static_cast<std::uint16_t>((state.X87 & ~kX87Rounding) | (upward ? 0x0800 : 0x0C00));
  state.Mxcsr = (state.Mxcsr & ~kMxcsrRounding) | (upward ? 0x4000u : 0x6000u);
  return state;
}

void ExpectChange(const std::optional<TFpChange>& change, const TFpControl& before, bool upward) {
  ASSERT_TRUE(change);
  EXPECT_EQ(change->Before, before);
  EXPECT_EQ(change->After, Rounded(before, upward));
}

size_t NotedChanges(const TQuorvel& lcd) {
  size_t noted = 0;
  for (const auto& change : lcd.FpChanges()) noted += change ? 1u : 0u;
  return noted;
}

TEST(FpControl, AChangeInAnEntryPointIsPutBackAndNoted) {
  const TFpControl host = detail::ReadFpControl();
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  TQuorvel lcd;
  lcd.SetDLLName(DriverPath("faulty_fp_init"));
  EXPECT_FALSE(lcd.LoadFpChange());
  lcd.SetSizeX(16);
  lcd.SetSizeY(2);
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(detail::ReadFpControl(), host);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  ExpectChange(lcd.FpChanges()[DISPLAYDLL_SLOT_Init], host, true);
  EXPECT_EQ(NotedChanges(lcd), 1u);  // the calls after Init left it alone

  // Again, with the state the host has then: still put back, the first change still noted.
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(detail::ReadFpControl(), host);
  ExpectChange(lcd.FpChanges()[DISPLAYDLL_SLOT_Init], host, true);

  // Observed calls are guarded the same way.
  struct : TCallObserver {
    void DriverCalled(const TDriverCall&) override {}
  } observer;
  lcd.SetCallObserver(&observer);
  lcd.SetDLLName(DriverPath("faulty_fp_init"));  // the same name: nothing is cleared
  EXPECT_EQ(NotedChanges(lcd), 1u);
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(detail::ReadFpControl(), host);
  lcd.SetCallObserver(nullptr);

  lcd.SetDLLName(DriverPath("faulty_ok"));
  EXPECT_EQ(NotedChanges(lcd), 0u);
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(NotedChanges(lcd), 0u);
}

TEST(FpControl, AChangeInStartUpCodeIsPutBackAndNoted) {
  const TFpControl host = detail::ReadFpControl();
  TQuorvel lcd;
  lcd.SetDLLName(DriverPath("faulty_fp_load"));
  EXPECT_EQ(detail::ReadFpControl(), host);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  ExpectChange(lcd.LoadFpChange(), host, false);
  EXPECT_EQ(NotedChanges(lcd), 0u);

  lcd.SetDLLName(DriverPath("faulty_ok"));
  EXPECT_FALSE(lcd.LoadFpChange());
}

}  // namespace
}  // namespace quorvel::testing
