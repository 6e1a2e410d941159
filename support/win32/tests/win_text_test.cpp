// Text conversion and system error texts of the Windows support layer.
#include <windows.h>
// after windows.h
#include <gtest/gtest.h>

#include <string>

#include "win_text.h"

namespace quorvel::win32 {
namespace {

struct Utf8Case {
  const char* utf8;
  const wchar_t* wide;
};

TEST(FromUtf8, GivesEachCharacterItsUtf16Units) {
  const Utf8Case cases[] = {
      {"", L""},
      {"Init(16, 2)", L"Init(16, 2)"},
      {"caf\xC3\xA9", L"caf\u00e9"},
      {"\xE2\x82\xAC 5", L"\u20ac 5"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},  // beyond 16 bits: two units
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.wide) << c.utf8;
}

// Wine's prefix and most Western systems use code page 1252; the mapping of its bytes is known.
class WesternCodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::GetACP() != 1252) GTEST_SKIP() << "expects the Western code page, have " << ::GetACP();
  }
};

struct AnsiCase {
  const wchar_t* wide;
  const char* ansi;
};

TEST_F(WesternCodePage, ToAnsiComposesAndMarksWhatTheCodePageLacks) {
  const AnsiCase cases[] = {
      {L"", ""},
      {L"caf\u00e9", "caf\xE9"},
      {L"cafe\u0301", "caf\xE9"},  // composed before conversion
      {L"\u20ac", "\x80"},         // the euro sign is in 1252, at 0x80
      {L"\u4e2d\u6587", "??"},     // one "?" a character
      {L"\xD83D\xDE00!", "?!"},    // a surrogate pair is one character
      {L"\u0141\u00f3d\u017a",
       "?\xF3"
       "d?"},  // no look-alike letters
  };
  for (const AnsiCase& c : cases) EXPECT_EQ(ToAnsi(c.wide), c.ansi);
}

TEST_F(WesternCodePage, AnsiTextReadsAsItsCharacters) {
  EXPECT_EQ(FromAnsi("caf\xE9 \x80"), L"caf\u00e9 \u20ac");
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(AnsiToUtf8("plain"), "plain");
  EXPECT_EQ(AnsiToUtf8(""), "");
}

TEST(SystemMessage, IsTheSystemsTextWithoutItsLineEnd) {
  const std::string message = SystemMessage(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(message.empty());
  EXPECT_NE(message, "error 2");
  for (char last : {'\r', '\n', ' '}) EXPECT_NE(message.back(), last) << message;
}

TEST(SystemMessage, NamesTheCodeTheSystemHasNoTextFor) {
  EXPECT_EQ(SystemMessage(0x2000ABCDul), "error 536914893");
}

}  // namespace
}  // namespace quorvel::win32
