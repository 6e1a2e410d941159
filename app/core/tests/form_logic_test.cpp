/*
 * Tests the window's helpers one at a time: size fields parsed with a fallback, the columns and
 * rows Init sends, memo lines fitted to a width, the toggle grid packed into character rows, and
 * the texts of the error and stack-fault boxes. It also covers the once-per-binding stack-fault
 * notice and the listing of driver files. Cases that reach a driver bind a TQuorvel to a recording
 * driver and compare the calls it logged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>

#include "native_test_support.h"
#include "quorvel/app/form_logic.h"
#include "test_support.h"

namespace quorvel::app {
namespace {

struct ConversionCase {
  const char* text;
  std::int32_t expected;  // with a fallback of 16
};

class SizeField : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SizeField, ConvertsOrFallsBack) {
  EXPECT_EQ(SizeFieldToInt(GetParam().text, 16), GetParam().expected)
      << '"' << GetParam().text << '"';
}

// Leading spaces are accepted, but a tab or a trailing space is not. A sign may come before any of
// the $, x, X, 0x and 0X prefixes. Leading zeros do not count toward the limit. Eight hex digits
// are read as a 32-bit pattern, so $FFFFFFFF is -1, and -$80000000 stays INT_MIN. A value past 32
// bits gives the fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeField,
    ::testing::Values(
        // Decimal.
        ConversionCase{"20", 20}, ConversionCase{"0", 0}, ConversionCase{"007", 7},
        ConversionCase{"+5", 5}, ConversionCase{"-5", -5}, ConversionCase{"   40", 40},
        ConversionCase{"2147483647", INT_MAX}, ConversionCase{"-2147483648", INT_MIN},
        ConversionCase{"0000000000002147483647", INT_MAX},
        // Hexadecimal, every prefix; eight digits are a 32-bit pattern.
        ConversionCase{"$10", 16 * 1}, ConversionCase{"$1F", 31}, ConversionCase{"x1f", 31},
        ConversionCase{"X1F", 31}, ConversionCase{"0x1F", 31}, ConversionCase{"0X1f", 31},
        ConversionCase{"-$1", -1}, ConversionCase{"+0x28", 40}, ConversionCase{" $FF", 255},
        ConversionCase{"$FFFFFFFF", -1}, ConversionCase{"$80000000", INT_MIN},
        ConversionCase{"-$80000000", INT_MIN}, ConversionCase{"$7FFFFFFF", INT_MAX},
        ConversionCase{"$000000000012", 18},
        // Failures give the fallback.
        ConversionCase{"", 16}, ConversionCase{" ", 16}, ConversionCase{"-", 16},
        ConversionCase{"+", 16}, ConversionCase{"$", 16}, ConversionCase{"0x", 16},
        ConversionCase{"x", 16}, ConversionCase{"-$", 16}, ConversionCase{"abc", 16},
        ConversionCase{"12 ", 16}, ConversionCase{"12a", 16}, ConversionCase{"\t12", 16},
        ConversionCase{"1 2", 16}, ConversionCase{"+-1", 16}, ConversionCase{"--1", 16},
        ConversionCase{"- 1", 16}, ConversionCase{"2147483648", 16},
        ConversionCase{"-2147483649", 16}, ConversionCase{"99999999999999999999", 16},
        ConversionCase{"$100000000", 16}, ConversionCase{"$G", 16}, ConversionCase{"0x-1", 16},
        ConversionCase{"1.5", 16}, ConversionCase{"1e3", 16}, ConversionCase{"00x5", 16}));

TEST(SizeField, FallbackIsTheCallersOwn) {
  // On failure the fallback comes back unchanged, whatever its value, even a negative one.
  EXPECT_EQ(SizeFieldToInt("rows", 2), 2);
  EXPECT_EQ(SizeFieldToInt("", -7), -7);
}

struct DisplaySizeCase {
  std::int32_t size_x;
  std::int32_t size_y;
  std::int32_t columns;
  std::int32_t rows;
};

class DisplaySize : public ::testing::TestWithParam<DisplaySizeCase> {};

// Columns and rows are the low byte of each field read unsigned. For example, 300 is 0x12C and
// gives 44, -1 gives 255, 256 gives 0, and -20 gives 256 - 20 = 236.
TEST_P(DisplaySize, IsTheSizeInitGaveTheDriver) {
  const DisplaySizeCase& c = GetParam();
  testing::Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  lcd.SetSizeX(c.size_x);
  lcd.SetSizeY(c.size_y);
  EXPECT_EQ(DisplayColumns(lcd), c.columns);
  EXPECT_EQ(DisplayRows(lcd), c.rows);
  recorder.Reset();
  ASSERT_TRUE(lcd.Init());
  // Comparing the first logged call with the helpers' numbers keeps the two from drifting apart.
  // No parameters were set, so Init sends an empty string.
  EXPECT_EQ(recorder.Calls().front(), "Init(" + std::to_string(DisplayColumns(lcd)) + "," +
                                          std::to_string(DisplayRows(lcd)) + ",\"\",flag=0)");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplaySize,
    ::testing::Values(DisplaySizeCase{16, 2, 16, 2}, DisplaySizeCase{300, 255, 44, 255},
                      DisplaySizeCase{256, -1, 0, 255}, DisplaySizeCase{INT_MAX, INT_MIN, 255, 0},
                      DisplaySizeCase{INT_MIN, 300, 0, 44}, DisplaySizeCase{-20, 0, 236, 0}));

struct FitCase {
  const char* line;
  std::int32_t width;
  const char* expected;
};

class FitLineCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitLineCases, PadsOrCutsToTheWidth) {
  EXPECT_EQ(FitLine(GetParam().line, GetParam().width), GetParam().expected);
}

// Lines are padded with spaces or cut to the width, and a zero or negative width gives an empty
// line. Each byte counts as one column, high bytes included: two bytes plus one space fill a width
// of 3.
INSTANTIATE_TEST_SUITE_P(Cases, FitLineCases,
                         ::testing::Values(FitCase{"abc", 16, "abc             "},
                                           FitCase{"01234567890123456789", 16, "0123456789012345"},
                                           FitCase{"exactly sixteen!", 16, "exactly sixteen!"},
                                           FitCase{"", 3, "   "}, FitCase{"abc", 0, ""},
                                           FitCase{"abc", -4, ""},
                                           FitCase{"\xB0\xB0", 3, "\xB0\xB0 "}));

TEST(PackGrid, BitFourIsTheLeftmostCell) {
  // Only the cells of bit 4 are down: every row reads 16.
  const TCustomCharRows rows = PackGrid([](int, int bit) { return bit == 4; });
  // Bit 4 packs to 1 << 4 = 16, so the leftmost cell alone reads 16 on every row.
  for (auto row : rows) EXPECT_EQ(row, 16);
}

TEST(PackGrid, RowsComeInOrderAndBitsAddUp) {
  // Row R holds the bit pattern R + 20: a different value on every row.
  const TCustomCharRows rows = PackGrid([](int row, int bit) { return ((row + 20) >> bit) & 1; });
  // Row 0 holds 20 = 10100 in binary, so cells of bits 4 and 2 are down. It packs back to 20,
  // which shows both the row order and the bit weights.
  EXPECT_EQ(rows, (TCustomCharRows{20, 21, 22, 23, 24, 25, 26, 27}));
  // All five cells down give 11111 = 31. All up gives the value-initialised rows, all zero.
  EXPECT_EQ(PackGrid([](int, int) { return true; }),
            (TCustomCharRows{31, 31, 31, 31, 31, 31, 31, 31}));
  EXPECT_EQ(PackGrid([](int, int) { return false; }), TCustomCharRows{});
}

struct ErrorTextCase {
  const char* message;
  const char* expected;
};

class ErrorBox : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorBox, AppendsAFullStopOnlyAfterCharactersSortingAfterIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().expected);
}

// The last character decides. "." is 0x2E, and "/" at 0x2F, "?", digits, letters and a byte above
// 0x7F all sort after it and get the stop. A quote, "-", "!" and "." itself do not. An empty
// message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBox,
    ::testing::Values(ErrorTextCase{"Could not find dll file \"/x/a.dll\"",
                                    "Could not find dll file \"/x/a.dll\""},
                      ErrorTextCase{"Out of memory", "Out of memory."},
                      ErrorTextCase{"Ends with a digit 5", "Ends with a digit 5."},
                      ErrorTextCase{"Done.", "Done."}, ErrorTextCase{"Really?", "Really?."},
                      ErrorTextCase{"Wait-", "Wait-"}, ErrorTextCase{"Path/", "Path/."},
                      ErrorTextCase{"Bang!", "Bang!"}, ErrorTextCase{"", ""},
                      ErrorTextCase{"Caf\xE9", "Caf\xE9."}));

struct StackFaultCase {
  const char* entry_point;
  std::int32_t bytes;
  const char* expected;
};

class StackFaultBox : public ::testing::TestWithParam<StackFaultCase> {};

TEST_P(StackFaultBox, NamesTheEntryPointAndTheBytes) {
  EXPECT_EQ(StackFaultText(GetParam().entry_point, GetParam().bytes), GetParam().expected);
}

// A positive count is bytes left on the stack. A negative one is bytes removed beyond the
// arguments, which gets a different message and different advice.
INSTANTIATE_TEST_SUITE_P(
    Cases, StackFaultBox,
    ::testing::Values(
        StackFaultCase{"DISPLAYDLL_Write", 4,
                       "DISPLAYDLL_Write is not stdcall: it left 4 bytes on the stack. Declare the "
                       "driver's entry points stdcall."},
        StackFaultCase{"DISPLAYDLL_Init", 16,
                       "DISPLAYDLL_Init is not stdcall: it left 16 bytes on the stack. Declare the "
                       "driver's entry points stdcall."},
        StackFaultCase{"DISPLAYDLL_SetContrast", -8,
                       "DISPLAYDLL_SetContrast removed 8 bytes more than its arguments from the "
                       "stack. Declare it with the contract's parameters, stdcall."}));

// Against the cdecl recorder: on 32-bit Windows its calls leave their arguments on the stack;
// elsewhere it is a correct driver and nothing is told.
TEST(StackFaultNotice, TellsTheFirstFaultOncePerBinding) {
  // With the check compiled out the expected text is empty, so the same steps run on every build.
  const std::string init_fault = QUORVEL_STACK_CHECK ? StackFaultText("DISPLAYDLL_Init", 16) : "";
  testing::Recorder cdecl_driver("rec_cdecl");
  testing::Recorder stdcall_driver("rec_full");
  TQuorvel lcd;
  TStackFaultNotice notice;
  // With no driver bound there is nothing to tell.
  EXPECT_EQ(notice.Take(lcd), "");

  lcd.SetDLLName(cdecl_driver.Path());
  EXPECT_EQ(notice.Take(lcd), "");  // binding calls only entry points without arguments
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(notice.Take(lcd), init_fault);
  // The write's fault and the second Init's fault come after the first was told, so the later Take
  // stays empty.
  lcd.WriteAt(0, 0, "x");
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(notice.Take(lcd), "");  // told already

  // Each binding is told about anew.
  lcd.SetDLLName(stdcall_driver.Path());
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(notice.Take(lcd), "");
  lcd.SetDLLName(cdecl_driver.Path());
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(notice.Take(lcd), init_fault);
  // Also when no one asked between the binding and the fault: the same file, named otherwise.
  const std::string& path = cdecl_driver.Path();
  const auto separator = path.find_last_of("/\\");
  // Inserts a "." folder, turning "/t/rec.dll" into "/t/./rec.dll": the same file under another
  // name. The notice must reset on the new binding itself, even with no Take since the last one.
  lcd.SetDLLName(path.substr(0, separator + 1) + "." + path.substr(separator));
  ASSERT_TRUE(lcd.Init());
  EXPECT_EQ(notice.Take(lcd), init_fault);
}

class DriverListing : public ::testing::Test {
 protected:
  DriverListing() {
    std::random_device random;
    // The random suffix keeps runs from sharing a folder, and the destructor removes it.
    folder_ = std::filesystem::temp_directory_path() / ("quorvel-list-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
  }
  ~DriverListing() override { testing::RemoveFolder(folder_); }
  void Touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }

  std::filesystem::path folder_;
};

TEST_F(DriverListing, ListsDllFilesAnyCaseAndSkipsTheRest) {
  Touch("b_driver.dll");
  Touch("A_DRIVER.DLL");
  Touch("mixed.Dll");
  Touch("Zeta.dll");
  Touch("my_lcd.dll");
  Touch("mylcd.dll");
  Touch("readme.txt");
  Touch("driver.dll.bak");
  Touch("dll");
  // A folder whose name ends in .dll must not be listed, and neither must the hidden files added
  // next.
  std::filesystem::create_directory(folder_ / "folder.dll");
  testing::WriteHiddenDriverFiles(folder_);
  // Upper-cased, "L" is 0x4C and "_" is 0x5F, so mylcd.dll comes before my_lcd.dll. In lower case,
  // "l" at 0x6C would have come after "_".
  const auto names = ListDriverFiles(folder_.string() + "/");
  // In the order of a Windows folder listing: compared as upper case, so "_" sorts after "L".
  EXPECT_EQ(names, (std::vector<std::string>{"A_DRIVER.DLL", "b_driver.dll", "mixed.Dll",
                                             "mylcd.dll", "my_lcd.dll", "Zeta.dll"}));
}

TEST_F(DriverListing, NamesOutsideAsciiInFileAndFolder) {
  // Both the driver's name and the program's folder may hold accented letters.
  const std::filesystem::path folder = folder_ / std::filesystem::path(u8"Jos\u00e9");
  std::filesystem::create_directory(folder);
  std::ofstream(folder / std::filesystem::path(u8"\u00e9t\u00e9.dll")) << "x";
  // The folder is passed as its native name with the platform's separator appended.
  const auto names = ListDriverFiles(testing::NativeName(folder) +
                                     static_cast<char>(std::filesystem::path::preferred_separator));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], testing::NativeName(u8"\u00e9t\u00e9.dll"));
}

TEST_F(DriverListing, EmptyOrMissingFolderListsNothing) {
  // An existing empty folder and a missing one both give an empty list rather than an error.
  EXPECT_TRUE(ListDriverFiles(folder_.string()).empty());
  EXPECT_TRUE(ListDriverFiles((folder_ / "missing").string()).empty());
}

}  // namespace
}  // namespace quorvel::app
