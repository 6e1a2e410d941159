// Binding a driver library by writing DLLName: the messages, what each failure leaves behind,
// and the rule that a rejected library is never driven.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "native_test_support.h"
#include "quorvel/quorvel.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The exception's whole message, or "" when nothing was raised.
std::string BindingError(TQuorvel& lcd, const std::string& name) {
  try {
    lcd.SetDLLName(name);
  } catch (const EQuorvelException& error) {
    return error.what();
  }
  return "";
}

int CountSlots(const TEntryPoints& slots) {
  int count = 0;
#define QUORVEL_COUNT_SLOT(name, result, params, presence, signature, resent) \
  count += slots.name != nullptr;
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_COUNT_SLOT)
#undef QUORVEL_COUNT_SLOT
  return count;
}

TEST(Construction, StartsUnboundWithTheDeclaredDefaults) {
  TQuorvel lcd;
  EXPECT_EQ(lcd.Contrast(), 128);
  EXPECT_EQ(lcd.Brightness(), 128);
  EXPECT_TRUE(lcd.BackLight());
  EXPECT_EQ(lcd.PosX(), 0);
  EXPECT_EQ(lcd.PosY(), 0);
  EXPECT_EQ(lcd.SizeX(), 0);
  EXPECT_EQ(lcd.SizeY(), 0);
  EXPECT_EQ(lcd.CharCodes(), TCharCodes{});
  EXPECT_EQ(lcd.DLLName(), "");
  EXPECT_EQ(lcd.StartParam(), "");
  EXPECT_EQ(lcd.DriverNameText(), "");
  EXPECT_EQ(lcd.UsageText(), "");
  EXPECT_EQ(lcd.DefaultParamsText(), "");
  EXPECT_FALSE(lcd.Opened());
  EXPECT_EQ(lcd.LibraryHandle(), nullptr);
  EXPECT_EQ(CountSlots(lcd.EntryPoints()), 0);
  EXPECT_FALSE(lcd.Init());
}

TEST(Binding, FullDriverFillsEverySlotAndCopiesItsTextsInOrder) {
  Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());

  EXPECT_EQ(lcd.DLLName(), recorder.Path());
  EXPECT_EQ(lcd.LibraryHandle(), recorder.Handle());
  EXPECT_EQ(CountSlots(lcd.EntryPoints()), DISPLAYDLL_SLOT_COUNT);
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
  EXPECT_EQ(lcd.UsageText(), "Any text; it is only recorded");
  EXPECT_EQ(lcd.DefaultParamsText(), "rec:1");
  EXPECT_FALSE(lcd.Opened());
  // Binding reads the three texts and calls nothing else.
  EXPECT_THAT(recorder.Calls(), ElementsAre("DriverName()", "Usage()", "DefaultParameters()"));
}

TEST(Binding, EachSlotHoldsTheEntryPointOfItsOwnName) {
  Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  const TEntryPoints& slots = lcd.EntryPoints();
#define QUORVEL_CHECK_SLOT(name, result, params, presence, signature, resent) \
  EXPECT_EQ(reinterpret_cast<void*>(slots.name),                              \
            platform::FindEntryPoint(recorder.Handle(), "DISPLAYDLL_" #name)) \
      << #name;
  DISPLAYDLL_ENTRY_POINTS(QUORVEL_CHECK_SLOT)
#undef QUORVEL_CHECK_SLOT
}

TEST(Binding, RequiredThreeAloneBindWithEmptyTexts) {
  Recorder recorder("rec_required_only");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  EXPECT_EQ(CountSlots(lcd.EntryPoints()), 3);
  EXPECT_NE(lcd.EntryPoints().Init, nullptr);
  EXPECT_NE(lcd.EntryPoints().Write, nullptr);
  EXPECT_NE(lcd.EntryPoints().SetPosition, nullptr);
  EXPECT_EQ(lcd.DriverNameText(), "");
  EXPECT_EQ(lcd.UsageText(), "");
  EXPECT_EQ(lcd.DefaultParamsText(), "");
}

TEST(Binding, NullTextsBecomeEmptyTexts) {
  Recorder previous("rec_full");
  Recorder recorder("rec_null_texts");
  TQuorvel lcd;
  lcd.SetDLLName(previous.Path());
  lcd.SetDLLName(recorder.Path());
  EXPECT_EQ(lcd.DriverNameText(), "");
  EXPECT_EQ(lcd.UsageText(), "");
  EXPECT_EQ(lcd.DefaultParamsText(), "");
  EXPECT_THAT(recorder.Calls(), ElementsAre("DriverName()", "Usage()", "DefaultParameters()"));
}

TEST(Binding, SameNameAgainDoesNothing) {
  Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  ASSERT_TRUE(lcd.Init());
  recorder.Reset();

  lcd.SetDLLName(recorder.Path());
  EXPECT_TRUE(lcd.Opened());
  EXPECT_THAT(recorder.Calls(), IsEmpty());
}

TEST(Binding, SameLibraryWrittenDifferentlyBindsAgain) {
  Recorder recorder("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(recorder.Path());
  ASSERT_TRUE(lcd.Init());
  recorder.Reset();

  // Same file, other spelling: the comparison is exact, so this is a new binding.
  const std::filesystem::path path(recorder.Path());
  const std::string respelled = (path.parent_path() / "." / path.filename()).string();
  lcd.SetDLLName(respelled);
  EXPECT_EQ(lcd.DLLName(), respelled);
  EXPECT_FALSE(lcd.Opened());
  EXPECT_EQ(lcd.LibraryHandle(), recorder.Handle());
  EXPECT_THAT(recorder.Calls(), ElementsAre("DriverName()", "Usage()", "DefaultParameters()"));
}

// Damaged driver files, made from the stripped recorder (a driver as a release build ships it)
// the way half-copied, half-built or misplaced drivers look.
using Damage = void (*)(std::string& bytes);

std::string DamagedCopy(const TempDir& dir, const std::string& file, Damage damage) {
  std::ifstream original(DriverPath("rec_stripped"), std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(original), std::istreambuf_iterator<char>()};
  damage(bytes);
  return dir.WriteFile(file, bytes);
}

template <size_t Length>
void CutTo(std::string& bytes) {
  bytes.resize(Length);
}

template <size_t Numerator, size_t Denominator>
void CutToPart(std::string& bytes) {
  bytes.resize(bytes.size() * Numerator / Denominator);
}

// The file's first four bytes, so that it passes for the format at a glance, then noise.
void Noise(std::string& bytes) {
  std::minstd_rand random(8);
  bytes.resize(8192);
  for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<char>(random() & 0xFF);
}

// Every failure: its exact message, and the bound driver surviving it untouched.
struct FailureCase {
  const char* label;
  std::string (*name)(const TempDir&);
  const char* prefix;
  bool handle_null_after;
};

const FailureCase kFailures[] = {
    {"missing file", [](const TempDir& dir) { return (dir.Path() / "absent.dll").string(); },
     "Could not find dll file ", false},
    {"folder named like a library",
     [](const TempDir& dir) {
       std::filesystem::create_directory(dir.Path() / "folder.dll");
       return (dir.Path() / "folder.dll").string();
     },
     "Could not find dll file ", false},
    {"file that is no library",
     [](const TempDir& dir) { return dir.WriteFile("text.dll", "not a library\n"); },
     "Could not load dll ", true},
    {"empty file", [](const TempDir& dir) { return dir.WriteFile("empty.dll", ""); },
     "Could not load dll ", true},
    {"library without DISPLAYDLL_SetPosition",
     [](const TempDir&) { return DriverPath("rec_no_setposition"); }, "Wrong dll file ", true},
    {"driver cut to 40 bytes",
     [](const TempDir& dir) { return DamagedCopy(dir, "cut40.dll", CutTo<40>); },
     "Could not load dll ", true},
    {"driver cut to 64 bytes",
     [](const TempDir& dir) { return DamagedCopy(dir, "cut64.dll", CutTo<64>); },
     "Could not load dll ", true},
    {"driver cut to 1 KB",
     [](const TempDir& dir) { return DamagedCopy(dir, "cut1k.dll", CutTo<1024>); },
     "Could not load dll ", true},
    {"driver cut to 4 KB",
     [](const TempDir& dir) { return DamagedCopy(dir, "cut4k.dll", CutTo<4096>); },
     "Could not load dll ", true},
    {"driver cut to half",
     [](const TempDir& dir) { return DamagedCopy(dir, "half.dll", CutToPart<1, 2>); },
     "Could not load dll ", true},
    {"driver cut to three quarters",
     [](const TempDir& dir) { return DamagedCopy(dir, "three_quarters.dll", CutToPart<3, 4>); },
     "Could not load dll ", true},
    {"driver for another machine",
     [](const TempDir& dir) { return DamagedCopy(dir, "machine.dll", ClaimForeignMachine); },
     "Could not load dll ", true},
    {"driver of the other class",
     [](const TempDir& dir) { return DamagedCopy(dir, "class.dll", ClaimForeignClass); },
     "Could not load dll ", true},
    {"noise after the format's first bytes",
     [](const TempDir& dir) { return DamagedCopy(dir, "noise.dll", Noise); }, "Could not load dll ",
     true},
};

class BindingFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BindingFailure, RaisesItsMessageAndKeepsTheBoundDriver) {
  const FailureCase& failure = GetParam();
  TempDir dir;
  const std::string name = failure.name(dir);
  Recorder bound("rec_full");
  TQuorvel lcd;
  lcd.SetDLLName(bound.Path());
  ASSERT_TRUE(lcd.Init());
  const TEntryPoints slots_before = lcd.EntryPoints();
  bound.Reset();
  EXPECT_EQ(lcd.LoadError(), "");

  EXPECT_EQ(BindingError(lcd, name), failure.prefix + ("\"" + name + "\""));
  // Beside the fixed message, the system's own reason when the loader refused the file.
  if (std::string(failure.prefix) == "Could not load dll ") {
    EXPECT_FALSE(lcd.LoadError().empty());
    // A message that names the file names it, rather than showing the system's "%1".
    EXPECT_EQ(lcd.LoadError().find("%1"), std::string::npos) << lcd.LoadError();
  } else {
    EXPECT_EQ(lcd.LoadError(), "");
  }

  EXPECT_FALSE(lcd.Opened());
  EXPECT_EQ(lcd.DLLName(), bound.Path());
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
  EXPECT_EQ(lcd.UsageText(), "Any text; it is only recorded");
  EXPECT_EQ(lcd.DefaultParamsText(), "rec:1");
  EXPECT_EQ(lcd.EntryPoints().Init, slots_before.Init);
  EXPECT_EQ(lcd.EntryPoints().Write, slots_before.Write);
  if (failure.handle_null_after) {
    EXPECT_EQ(lcd.LibraryHandle(), nullptr);
  } else {
    EXPECT_NE(lcd.LibraryHandle(), nullptr);
  }
  // The display is closed: nothing goes out until the next Init.
  lcd.Write("dropped");
  EXPECT_THAT(bound.Calls(), IsEmpty());

  // Choosing the same failing file again retries and fails again.
  EXPECT_EQ(BindingError(lcd, name), failure.prefix + ("\"" + name + "\""));
}

// The table above and the files only this system has.
std::vector<FailureCase> AllFailures() {
  std::vector<FailureCase> cases(std::begin(kFailures), std::end(kFailures));
  for (const UnloadableFile& file : SystemOnlyUnloadableFiles()) {
    cases.push_back({file.label, file.make, "Could not load dll ", true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, BindingFailure, ::testing::ValuesIn(AllFailures()),
                         [](const auto& test_info) {
                           std::string label;
                           for (char c : std::string(test_info.param.label)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) label += c;
                           }
                           return label;
                         });

TEST(Binding, RejectedLibraryIsNeverDriven) {
  Recorder bound("rec_full");
  Recorder rejected("rec_no_setposition");
  TQuorvel lcd;
  lcd.SetDLLName(bound.Path());
  EXPECT_EQ(BindingError(lcd, rejected.Path()), "Wrong dll file \"" + rejected.Path() + "\"");
  EXPECT_EQ(lcd.LibraryHandle(), nullptr);
  bound.Reset();

  ASSERT_TRUE(lcd.Init());
  lcd.WriteAt(0, 0, "x");
  lcd.Done();

  EXPECT_THAT(rejected.Calls(), IsEmpty());
  EXPECT_EQ(bound.Calls().front(), "Init(0,0,\"\",flag=0)");
  EXPECT_EQ(bound.Calls().back(), "Done()");
}

TEST(Binding, RejectedLibraryIsUnloadedSoItsCorrectedFileBinds) {
  TempDir dir;
  const std::string path = (dir.Path() / "driver.dll").string();
  std::filesystem::copy_file(DriverPath("rec_no_setposition"), path);
  TQuorvel lcd;
  EXPECT_EQ(BindingError(lcd, path), "Wrong dll file \"" + path + "\"");
  // Still loaded, the library would be changed under the process by the rewrite below.
  ASSERT_EQ(lcd.LibraryHandle(), nullptr);

  // The author mends the driver and writes it over the same file (which Windows allows only
  // once nothing has it loaded), then chooses it again.
  std::filesystem::copy_file(DriverPath("rec_full"), path,
                             std::filesystem::copy_options::overwrite_existing);
  lcd.SetDLLName(path);
  EXPECT_EQ(lcd.DLLName(), path);
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
  ASSERT_TRUE(lcd.Init());
  const Recorder mended = Recorder::AtPath(path);
  EXPECT_EQ(mended.Handle(), lcd.LibraryHandle());
  lcd.WriteAt(0, 0, "mended");
  EXPECT_THAT(mended.Calls(), ElementsAre("SetPosition(1,1)", "Write(\"mended\")"));
}

TEST(Binding, FailureBeforeAnyBindingLeavesTheComponentUnbound) {
  Recorder rejected("rec_no_setposition");
  TQuorvel lcd;
  EXPECT_EQ(BindingError(lcd, rejected.Path()), "Wrong dll file \"" + rejected.Path() + "\"");
  EXPECT_EQ(lcd.DLLName(), "");
  EXPECT_EQ(CountSlots(lcd.EntryPoints()), 0);
  EXPECT_FALSE(lcd.Init());
  EXPECT_THAT(rejected.Calls(), IsEmpty());
}

TEST(Binding, ChangedNameClosesTheDisplayEvenWhenItSucceeds) {
  Recorder first("rec_full");
  Recorder second("rec_own_codes");
  TQuorvel lcd;
  lcd.SetDLLName(first.Path());
  ASSERT_TRUE(lcd.Init());
  lcd.SetDLLName(second.Path());
  EXPECT_FALSE(lcd.Opened());
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_own_codes");
  second.Reset();
  lcd.SetContrast(5);
  EXPECT_THAT(second.Calls(), IsEmpty());
}

// A bare file name means the file in the current folder, never a library of the same name that
// the system's search would find.
const char* const kSystemLibraryName = SystemLibraryName();

TEST(RelativeName, LoadsTheFileInTheCurrentFolderNotASystemLibrary) {
  TempDir dir;
  dir.WriteFile(kSystemLibraryName, "not a library\n");
  ScopedCurrentDir cwd(dir.Path());
  TQuorvel lcd;
  EXPECT_EQ(BindingError(lcd, kSystemLibraryName),
            std::string("Could not load dll \"") + kSystemLibraryName + "\"");
}

TEST(RelativeName, SameNameInAnotherFolderLoadsThatFoldersFile) {
  // The name is the same in both folders; the file each existence test sees differs.
  TempDir a;
  TempDir b;
  std::filesystem::copy_file(DriverPath("rec_full"), a.Path() / "x.dll");
  std::filesystem::copy_file(DriverPath("rec_own_codes"), b.Path() / "x.dll");
  TQuorvel in_a;
  TQuorvel in_b;
  {
    ScopedCurrentDir cwd(a.Path());
    in_a.SetDLLName("x.dll");
  }
  {
    ScopedCurrentDir cwd(b.Path());
    in_b.SetDLLName("x.dll");
  }
  EXPECT_EQ(in_a.DriverNameText(), "Recorder rec_full");
  EXPECT_EQ(in_b.DriverNameText(), "Recorder rec_own_codes");
  EXPECT_NE(in_a.LibraryHandle(), in_b.LibraryHandle());
}

TEST(RelativeName, BindsACopyOfADriverInTheCurrentFolder) {
  Recorder original("rec_full");
  TempDir dir;
  std::filesystem::copy_file(original.Path(), dir.Path() / "copied.dll");
  ScopedCurrentDir cwd(dir.Path());
  TQuorvel lcd;
  lcd.SetDLLName("copied.dll");
  EXPECT_EQ(lcd.DLLName(), "copied.dll");
  EXPECT_EQ(lcd.DriverNameText(), "Recorder rec_full");
  // A separate module from the original, so the copy's own code is what was loaded.
  EXPECT_NE(lcd.LibraryHandle(), original.Handle());
  EXPECT_THAT(original.Calls(), IsEmpty());
}

}  // namespace
}  // namespace quorvel::testing
