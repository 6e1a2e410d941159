// Display operations against a recording driver: what reaches the driver, in which order and
// with which widths, and what is dropped while the display is not open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "Write" for DISPLAYDLL_Write, as the recorder logs it.
std::string ShortName(const TEntryPointRow& row) {
  return std::string(row.Name).substr(sizeof "DISPLAYDLL_" - 1);
}

// A component bound to one recording driver, with the binding's own calls cleared.
class Operations : public ::testing::Test {
 protected:
  explicit Operations(const std::string& driver = "rec_full") : recorder_(driver) {
    lcd_.SetDLLName(recorder_.Path());
    recorder_.Reset();
  }
  bool OpenDisplay() {
    const bool opened = lcd_.Init();
    recorder_.Reset();
    return opened;
  }

  Recorder recorder_;
  TQuorvel lcd_;
};

TEST_F(Operations, InitSendsSettingsThenLearnsCharacterCodes) {
  lcd_.SetSizeX(16);
  lcd_.SetSizeY(2);
  lcd_.SetStartParam("port=1");
  lcd_.SetContrast(10);
  lcd_.SetBrightness(20);
  lcd_.SetBackLight(false);

  EXPECT_TRUE(lcd_.Init());
  EXPECT_TRUE(lcd_.Opened());
  EXPECT_THAT(recorder_.Calls(),
              ElementsAre("Init(16,2,\"port=1\",flag=0)", "SetContrast(10)", "SetBrightness(20)",
                          "SetBacklight(0)", "CustomCharIndex(1)", "CustomCharIndex(2)",
                          "CustomCharIndex(3)", "CustomCharIndex(4)", "CustomCharIndex(5)",
                          "CustomCharIndex(6)", "CustomCharIndex(7)", "CustomCharIndex(8)"));
  EXPECT_EQ(lcd_.CharCodes(), (TCharCodes{201, 202, 203, 204, 205, 206, 207, 208}));
  EXPECT_EQ(lcd_.PosX(), -1);
  EXPECT_EQ(lcd_.PosY(), -1);
}

TEST_F(Operations, InitOnAnOpenDisplayInitialisesAgainWithoutDone) {
  ASSERT_TRUE(OpenDisplay());
  EXPECT_TRUE(lcd_.Init());
  EXPECT_EQ(recorder_.Calls().front(), "Init(0,0,\"\",flag=0)");
  EXPECT_THAT(recorder_.Calls(), ::testing::Not(::testing::Contains("Done()")));
}

TEST_F(Operations, AnyNonZeroFlagOpensTheDisplay) {
  recorder_.SetInitResult(2);
  EXPECT_TRUE(lcd_.Init());
  EXPECT_TRUE(lcd_.Opened());
}

TEST_F(Operations, FailedInitSendsNothingMoreAndKeepsCacheAndCodes) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.SetPosition(3, 1);
  recorder_.Reset();
  recorder_.SetInitResult(0);

  EXPECT_FALSE(lcd_.Init());
  EXPECT_FALSE(lcd_.Opened());
  EXPECT_THAT(recorder_.Calls(), ElementsAre("Init(0,0,\"\",flag=0)"));
  EXPECT_EQ(lcd_.CharCodes(), (TCharCodes{201, 202, 203, 204, 205, 206, 207, 208}));
  EXPECT_EQ(lcd_.PosX(), 3);
  EXPECT_EQ(lcd_.PosY(), 1);

  recorder_.Reset();
  lcd_.Write("dropped");
  lcd_.Done();
  EXPECT_THAT(recorder_.Calls(), IsEmpty());
}

// Sizes reach DISPLAYDLL_Init as their low byte, zero-extended to 32 bits.
struct SizeCase {
  std::int32_t size_x, size_y;
  const char* expected;
};

class InitWidths : public Operations, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(InitWidths, SizesGoAsTheirLowByte) {
  lcd_.SetSizeX(GetParam().size_x);
  lcd_.SetSizeY(GetParam().size_y);
  lcd_.Init();
  EXPECT_EQ(recorder_.Calls().front(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InitWidths,
                         ::testing::Values(SizeCase{16, 2, "Init(16,2,\"\",flag=0)"},
                                           SizeCase{300, 2, "Init(44,2,\"\",flag=0)"},
                                           SizeCase{-1, 256, "Init(255,0,\"\",flag=0)"},
                                           SizeCase{INT_MIN, -255, "Init(0,1,\"\",flag=0)"}));

TEST_F(Operations, NothingButInitReachesTheDriverBeforeTheDisplayOpens) {
  lcd_.SetContrast(1);
  lcd_.SetBrightness(2);
  lcd_.SetBackLight(false);
  lcd_.SetPosition(4, 1);
  lcd_.WriteAt(2, 3, "text");
  lcd_.Write("text");
  lcd_.CustomChar(0, TCustomCharRows{});
  lcd_.Done();

  EXPECT_THAT(recorder_.Calls(), IsEmpty());
  // The component's own state still moves.
  EXPECT_EQ(lcd_.Contrast(), 1);
  EXPECT_EQ(lcd_.Brightness(), 2);
  EXPECT_FALSE(lcd_.BackLight());
  EXPECT_EQ(lcd_.PosX(), 2);
  EXPECT_EQ(lcd_.PosY(), 3);
}

TEST_F(Operations, PosPropertiesIgnoreWritesWhileClosed) {
  lcd_.SetPosition(5, 6);
  lcd_.SetPosX(1);
  lcd_.SetPosY(1);
  EXPECT_EQ(lcd_.PosX(), 5);
  EXPECT_EQ(lcd_.PosY(), 6);
}

TEST_F(Operations, SettingsAreSentOnEveryWriteEvenWhenUnchanged) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.SetContrast(128);
  lcd_.SetContrast(128);
  lcd_.SetBrightness(0);
  lcd_.SetBrightness(255);
  lcd_.SetBackLight(true);
  lcd_.SetBackLight(false);
  EXPECT_THAT(recorder_.Calls(),
              ElementsAre("SetContrast(128)", "SetContrast(128)", "SetBrightness(0)",
                          "SetBrightness(255)", "SetBacklight(1)", "SetBacklight(0)"));
}

TEST_F(Operations, PositionsAreClampedAndSentOneBased) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.SetPosition(0, 0);
  lcd_.SetPosition(-5, 2);
  lcd_.SetPosition(7, -1);
  lcd_.SetPosition(INT_MAX, 0);  // +1 wraps as a 32-bit value
  EXPECT_THAT(recorder_.Calls(), ElementsAre("SetPosition(1,1)", "SetPosition(1,3)",
                                             "SetPosition(8,1)", "SetPosition(-2147483648,1)"));
  EXPECT_EQ(lcd_.PosX(), INT_MAX);
  EXPECT_EQ(lcd_.PosY(), 0);
}

TEST_F(Operations, PosXAfterInitSendsColumnAndFirstRow) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.SetPosX(3);
  EXPECT_THAT(recorder_.Calls(), ElementsAre("SetPosition(4,1)"));
  EXPECT_EQ(lcd_.PosX(), 3);
  EXPECT_EQ(lcd_.PosY(), 0);
  lcd_.SetPosY(1);
  EXPECT_THAT(recorder_.Calls(), ElementsAre("SetPosition(4,1)", "SetPosition(4,2)"));
}

TEST_F(Operations, RepeatedPositionWithoutWriteIsSentOnce) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.SetPosition(2, 1);
  lcd_.SetPosition(2, 1);
  lcd_.SetPosition(-3, 1);
  lcd_.SetPosition(0, 1);
  EXPECT_THAT(recorder_.Calls(), ElementsAre("SetPosition(3,2)", "SetPosition(1,2)"));
}

TEST_F(Operations, PositionIsSentAgainAfterAWriteMovedTheDriversCursor) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.WriteAt(0, 0, "first");
  lcd_.WriteAt(0, 0, "again");
  lcd_.SetPosition(0, 0);
  lcd_.SetPosition(0, 0);  // nothing written since the last positioning
  EXPECT_THAT(recorder_.Calls(),
              ElementsAre("SetPosition(1,1)", "Write(\"first\")", "SetPosition(1,1)",
                          "Write(\"again\")", "SetPosition(1,1)"));
  EXPECT_EQ(lcd_.PosX(), 0);
  EXPECT_EQ(lcd_.PosY(), 0);
}

TEST_F(Operations, WriteSendsBytesUpToTheFirstZero) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.Write(std::string("ab\0cd", 5));
  lcd_.Write("");
  lcd_.Write("\xB0\xB0\x7F");
  lcd_.Write(std::string(1, '\0'));
  EXPECT_THAT(recorder_.Calls(), ElementsAre("Write(\"ab\")", "Write(\"\")",
                                             "Write(\"\\xB0\\xB0\\x7F\")", "Write(\"\")"));
}

TEST_F(Operations, WriteAtTakesByteCoordinates) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.WriteAt(255, 3, "x");
  EXPECT_THAT(recorder_.Calls(), ElementsAre("SetPosition(256,4)", "Write(\"x\")"));
}

TEST_F(Operations, CustomCharSendsItsOneBasedNumberAndTheRows) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.CustomChar(0, TCustomCharRows{4, 10, 10, 21, 21, 10, 10, 4});
  lcd_.CustomChar(7, TCustomCharRows{255, 0, 1, 2, 3, 4, 5, 6});
  EXPECT_THAT(recorder_.Calls(), ElementsAre("CustomChar(1,[4,10,10,21,21,10,10,4])",
                                             "CustomChar(8,[255,0,1,2,3,4,5,6])"));
}

TEST_F(Operations, DoneShutsDownButLeavesTheDisplayOpen) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.Done();
  EXPECT_TRUE(lcd_.Opened());
  lcd_.Write("still");
  EXPECT_THAT(recorder_.Calls(), ElementsAre("Done()", "Write(\"still\")"));
}

TEST_F(Operations, NeverCallsTheUncalledEntryPoints) {
  ASSERT_TRUE(OpenDisplay());
  lcd_.WriteAt(1, 1, "a");
  lcd_.CustomChar(1, TCustomCharRows{});
  lcd_.Done();
  // Those whose signature is the driver's own (ReadKey, SetGPO, SetFan).
  for (const TEntryPointRow& row : EntryPointRows) {
    if (row.Fixed) continue;
    const std::string name = ShortName(row);
    for (const std::string& call : recorder_.Calls()) {
      EXPECT_EQ(call.rfind(name + "(", 0), std::string::npos) << call;
    }
  }
}

// Each setting its row marks re-sent follows a successful Init in its place, with the stored
// value: a row marked so that the component has no setting for would be missing here.
TEST_F(Operations, InitSendsEveryResentSettingInItsPlace) {
  lcd_.SetContrast(7);
  lcd_.SetBrightness(7);
  lcd_.SetBackLight(false);
  ASSERT_TRUE(lcd_.Init());
  const std::vector<std::string> calls = recorder_.Calls();
  ASSERT_GT(calls.size(), ResentAfterInit.size());
  EXPECT_EQ(calls[0].rfind("Init(", 0), 0u) << calls[0];
  for (std::size_t place = 0; place < ResentAfterInit.size(); ++place) {
    const std::string& call = calls[place + 1];
    EXPECT_EQ(call.rfind(ShortName(EntryPointRows[ResentAfterInit[place]]) + "(", 0), 0u) << call;
    EXPECT_TRUE(call == "SetBacklight(0)" || call.ends_with("(7)")) << call;
  }
  EXPECT_EQ(calls[ResentAfterInit.size() + 1], "CustomCharIndex(1)");
}

TEST(CDriver, ADriverWrittenInCIsDrivenThroughTheSameContract) {
  TQuorvel lcd;
  lcd.SetDLLName(DriverPath("c_driver"));
  lcd.SetSizeX(20);
  lcd.SetSizeY(4);
  lcd.SetStartParam("c");
  ASSERT_TRUE(lcd.Init());
  lcd.WriteAt(2, 3, "hello");
  const auto last = reinterpret_cast<const char*(DISPLAYDLL_CALL*)(void)>(
      platform::FindEntryPoint(lcd.LibraryHandle(), "CDRIVER_Last"));
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last(), "Init(20,4,c) SetPosition(3,4) Write(hello)");
}

TEST(Destruction, SendsNothingToTheDriver) {
  Recorder recorder("rec_full");
  {
    TQuorvel lcd;
    lcd.SetDLLName(recorder.Path());
    ASSERT_TRUE(lcd.Init());
    recorder.Reset();
  }
  EXPECT_THAT(recorder.Calls(), IsEmpty());
  // The library stays loaded: its code still answers.
  EXPECT_EQ(platform::LoadLibraryFile(recorder.Path()), recorder.Handle());
}

class RequiredOnlyDriver : public Operations {
 protected:
  RequiredOnlyDriver() : Operations("rec_required_only") {}
};

TEST_F(RequiredOnlyDriver, UsesDefaultCodesAndDropsWhatIsNotExported) {
  ASSERT_TRUE(lcd_.Init());
  EXPECT_EQ(lcd_.CharCodes(), DefaultCharCodes);
  EXPECT_EQ(lcd_.CharCodes(), (TCharCodes{176, 158, 131, 132, 133, 134, 135, 136}));
  lcd_.SetContrast(1);
  lcd_.SetBrightness(1);
  lcd_.SetBackLight(false);
  lcd_.CustomChar(0, TCustomCharRows{});
  lcd_.Done();
  lcd_.WriteAt(0, 0, "ok");
  EXPECT_THAT(recorder_.Calls(),
              ElementsAre("Init(0,0,\"\",flag=0)", "SetPosition(1,1)", "Write(\"ok\")"));
}

class OwnCodesDriver : public Operations {
 protected:
  OwnCodesDriver() : Operations("rec_own_codes") {}
};

TEST_F(OwnCodesDriver, CharCodesComeFromTheDriverIncludingZero) {
  EXPECT_EQ(lcd_.CharCodes(), TCharCodes{});
  ASSERT_TRUE(lcd_.Init());
  EXPECT_EQ(lcd_.CharCodes(), (TCharCodes{0, 1, 2, 3, 4, 5, 6, 7}));
}

class FailingDriver : public Operations {
 protected:
  FailingDriver() : Operations("rec_init_fails") {}
};

TEST_F(FailingDriver, InitReportsFailureAndTheDisplayStaysClosed) {
  EXPECT_FALSE(lcd_.Init());
  EXPECT_FALSE(lcd_.Opened());
  EXPECT_EQ(lcd_.CharCodes(), TCharCodes{});
  EXPECT_EQ(lcd_.PosX(), 0);
  lcd_.WriteAt(1, 1, "x");
  EXPECT_THAT(recorder_.Calls(), ElementsAre("Init(0,0,\"\",flag=0)"));
}

}  // namespace
}  // namespace quorvel::testing
