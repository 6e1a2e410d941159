// The platform layer's contract, which the binding rules rest on.
#include <gtest/gtest.h>

#include <filesystem>

#include "native_test_support.h"
#include "quorvel/platform.h"
#include "test_support.h"

namespace quorvel::testing {
namespace {

// FileExists must say no for a folder, even one named like a library, and for a missing or empty
// path. The rec_full driver beside the suite serves as a real file.
TEST(FileExists, TrueOnlyForFilesNotFolders) {
  TempDir dir;
  const std::string file = dir.WriteFile("plain.dll", "x");
  std::filesystem::create_directory(dir.Path() / "folder.dll");
  EXPECT_TRUE(platform::FileExists(file));
  EXPECT_TRUE(platform::FileExists(DriverPath("rec_full")));
  EXPECT_FALSE(platform::FileExists((dir.Path() / "folder.dll").string()));
  EXPECT_FALSE(platform::FileExists((dir.Path() / "missing.dll").string()));
  EXPECT_FALSE(platform::FileExists(""));
}

// Loading one path twice must return the same handle. Recorder relies on this to reach the module
// a binding loaded. Entry lookup is exact: a different case or a decorated name finds nothing, and
// a null handle gives null rather than failing.
TEST(LoadLibraryFile, SameLibraryTwiceGivesTheSameHandle) {
  const auto first = platform::LoadLibraryFile(DriverPath("rec_full"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform::LoadLibraryFile(DriverPath("rec_full")), first);
  EXPECT_NE(platform::FindEntryPoint(first, "DISPLAYDLL_Init"), nullptr);
  EXPECT_EQ(platform::FindEntryPoint(first, "displaydll_init"), nullptr);
  EXPECT_EQ(platform::FindEntryPoint(first, "_DISPLAYDLL_Init@16"), nullptr);
  EXPECT_EQ(platform::FindEntryPoint(nullptr, "DISPLAYDLL_Init"), nullptr);
}

TEST(LoadLibraryFile, ExtensionlessNameLoadsThatFileNotNameDotDll) {
  // "driver" must not be taken as "driver.dll", which is the library here.
  TempDir dir;
  // The copy is a real library, so a loader that appended ".dll" would succeed. Only loading the
  // plain text file "driver" as named gives null.
  std::filesystem::copy_file(DriverPath("rec_full"), dir.Path() / "driver.dll");
  dir.WriteFile("driver", "not a library\n");
  EXPECT_EQ(platform::LoadLibraryFile((dir.Path() / "driver").string()), nullptr);
}

TEST(FolderPart, KeepsEverythingUpToTheLastSeparator) {
  for (const auto& [path, folder] : FolderPartCases()) {
    EXPECT_EQ(platform::FolderPart(path), folder) << path;
  }
  // A name with no separator has an empty folder part.
  EXPECT_EQ(platform::FolderPart("QuorvelDemo"), "");
}

TEST(ProgramPath, NamesTheRunningTestProgram) {
  const std::filesystem::path program(platform::ProgramPath());
  EXPECT_TRUE(program.is_absolute()) << program;
  EXPECT_NE(program.filename().string().find("quorvel_component_tests"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(program));
  // ProgramFolder is joined to the file name with nothing in between, so it must end with its own
  // separator.
  EXPECT_EQ(platform::ProgramFolder() + program.filename().string(), program.string());
}

}  // namespace
}  // namespace quorvel::testing
