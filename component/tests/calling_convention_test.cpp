// A driver whose entry points have the wrong calling convention. On 32-bit Windows a cdecl
// entry point leaves its arguments on the stack after every call: the component must keep
// working (arguments and results intact, its own stack unharmed) and note each entry point's
// fault. Elsewhere cdecl is the one convention and nothing is noted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

using ::testing::ElementsAre;

TStackFaults Faults(const std::map<DISPLAYDLL_Slot, std::int32_t>& bytes) {
  TStackFaults faults{};
  for (const auto& [slot, left] : bytes) faults[static_cast<std::size_t>(slot)] = left;
  return faults;
}

// What each entry point of a cdecl driver leaves: its arguments, as the contract's rows count
// them. Those without arguments leave nothing, whatever their convention; those whose signature is
// the driver's own are never called.
const TStackFaults kCdeclFaults = [] {
  TStackFaults faults{};
  for (std::size_t slot = 0; slot < faults.size(); ++slot) {
    faults[slot] = EntryPointRows[slot].Fixed ? EntryPointRows[slot].ArgumentBytes : 0;
  }
  return faults;
}();
// The rows' counts are the contract's: as a stdcall decoration shows them.
static_assert(EntryPointRows[DISPLAYDLL_SLOT_Init].ArgumentBytes == 16);
static_assert(EntryPointRows[DISPLAYDLL_SLOT_SetPosition].ArgumentBytes == 8);
static_assert(EntryPointRows[DISPLAYDLL_SLOT_CustomChar].ArgumentBytes == 8);
static_assert(EntryPointRows[DISPLAYDLL_SLOT_Write].ArgumentBytes == 4);
static_assert(EntryPointRows[DISPLAYDLL_SLOT_DriverName].ArgumentBytes == 0);
static_assert(EntryPointRows[DISPLAYDLL_SLOT_ReadKey].ArgumentBytes == -1);

struct ConventionCase {
  const char* driver;
  bool leaves_arguments;        // on this platform
  const char* named = nullptr;  // the recorder whose name it gives, when not its own
};

std::ostream& operator<<(std::ostream& out, const ConventionCase& c) {
  return out << c.driver;
}

class Convention : public ::testing::TestWithParam<ConventionCase> {
 protected:
  Convention() : recorder_(GetParam().driver) {}
  TStackFaults Expected() const { return GetParam().leaves_arguments ? kCdeclFaults : Faults({}); }

  Recorder recorder_;
  TQuorvel lcd_;
};

// Every operation, with arguments and results checked as the driver saw them.
TEST_P(Convention, EveryOperationWorksAndEachFaultIsNotedWithItsSize) {
  lcd_.SetDLLName(recorder_.Path());
  const char* named = GetParam().named ? GetParam().named : GetParam().driver;
  EXPECT_EQ(lcd_.DriverNameText(), std::string("Recorder ") + named);
  EXPECT_EQ(lcd_.UsageText(), "Any text; it is only recorded");
  EXPECT_EQ(lcd_.DefaultParamsText(), "rec:1");
  EXPECT_FALSE(lcd_.FirstStackFault());  // the texts take no arguments
  recorder_.Reset();

  lcd_.SetSizeX(20);
  lcd_.SetSizeY(4);
  lcd_.SetStartParam("port=2");
  lcd_.SetContrast(10);
  lcd_.SetBrightness(20);
  lcd_.SetBackLight(false);
  ASSERT_TRUE(lcd_.Init());
  EXPECT_EQ(lcd_.CharCodes(), (TCharCodes{201, 202, 203, 204, 205, 206, 207, 208}));
  lcd_.WriteAt(3, 1, "hello");
  lcd_.CustomChar(2, TCustomCharRows{1, 2, 3, 4, 5, 6, 7, 31});
  lcd_.SetContrast(255);
  lcd_.SetBrightness(0);
  lcd_.SetBackLight(true);
  lcd_.Done();

  EXPECT_THAT(
      recorder_.Calls(),
      ElementsAre("Init(20,4,\"port=2\",flag=0)", "SetContrast(10)", "SetBrightness(20)",
                  "SetBacklight(0)", "CustomCharIndex(1)", "CustomCharIndex(2)",
                  "CustomCharIndex(3)", "CustomCharIndex(4)", "CustomCharIndex(5)",
                  "CustomCharIndex(6)", "CustomCharIndex(7)", "CustomCharIndex(8)",
                  "SetPosition(4,2)", "Write(\"hello\")", "CustomChar(3,[1,2,3,4,5,6,7,31])",
                  "SetContrast(255)", "SetBrightness(0)", "SetBacklight(1)", "Done()"));
  EXPECT_EQ(lcd_.StackFaults(), Expected());
  const auto first = lcd_.FirstStackFault();
  ASSERT_EQ(first.has_value(), GetParam().leaves_arguments);
  if (first) {
    EXPECT_EQ(first->Slot, DISPLAYDLL_SLOT_Init);  // the earliest, not the latest
    EXPECT_EQ(first->Bytes, 16);
  }
}

// Optimised code that trusted the stack pointer across these calls would run out of stack long
// before the end, or return through a wrong address on the way.
TEST_P(Convention, ManyInlinedCallsLeaveTheCallersStackIntact) {
  lcd_.SetDLLName(recorder_.Path());
  ASSERT_TRUE(lcd_.Init());
  for (int i = 0; i < 200000; ++i) {
    if (i % 1000 == 0) recorder_.Reset();  // the log stays small
    lcd_.WriteAt(static_cast<std::uint8_t>(i & 1), 0, "x");
  }
  EXPECT_EQ(recorder_.Calls().back(), "Write(\"x\")");
  EXPECT_EQ(recorder_.Calls().size(), 2000u);
  for (const auto slot : {DISPLAYDLL_SLOT_SetPosition, DISPLAYDLL_SLOT_Write}) {
    EXPECT_EQ(lcd_.StackFaults()[slot], Expected()[slot]) << EntryPointNames[slot];
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, Convention,
                         ::testing::Values(ConventionCase{"rec_full", false},
                                           ConventionCase{"rec_cdecl", QUORVEL_STACK_CHECK != 0},
                                           // stdcall from another compiler: Free Pascal's
                                           ConventionCase{"rec_pascal", false, "rec_full"}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.driver);
                         });

TEST(ConventionFaults, ClearedByEveryBindingWithAChangedName) {
  Recorder cdecl_driver("rec_cdecl");
  TQuorvel lcd;
  const auto open_and_write = [&] {
    ASSERT_TRUE(lcd.Init());
    lcd.WriteAt(0, 0, "x");
  };
  lcd.SetDLLName(cdecl_driver.Path());
  open_and_write();
  const TStackFaults noted = lcd.StackFaults();

  lcd.SetDLLName(cdecl_driver.Path());  // the same name: no binding
  EXPECT_EQ(lcd.StackFaults(), noted);

  // A failed binding clears them too, although the driver bound before is still driven.
  EXPECT_THROW(lcd.SetDLLName(cdecl_driver.Path() + ".missing"), EQuorvelException);
  EXPECT_EQ(lcd.StackFaults(), Faults({}));
  EXPECT_FALSE(lcd.FirstStackFault());
  open_and_write();
  EXPECT_EQ(lcd.StackFaults(), noted);

  Recorder stdcall_driver("rec_full");
  lcd.SetDLLName(stdcall_driver.Path());
  EXPECT_EQ(lcd.StackFaults(), Faults({}));
  EXPECT_FALSE(lcd.FirstStackFault());
  open_and_write();
  EXPECT_EQ(lcd.StackFaults(), Faults({}));
  EXPECT_FALSE(lcd.FirstStackFault());
}

}  // namespace
}  // namespace quorvel::testing
