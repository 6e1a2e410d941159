/*
 * Converts between the program's narrow strings and Windows wide strings: UTF-8 or the ANSI code
 * page into UTF-16, and UTF-16 back into the ANSI code page. The way back first composes the text
 * canonically, then turns each surrogate pair into one '?', and only then calls
 * WideCharToMultiByte with best-fit mapping off. As a result, letters the code page lacks become
 * its default character rather than a look-alike.
 */
#include "win_text.h"

#include <windows.h>

namespace quorvel::win32 {

namespace {

// The result is sized by a first call with no buffer. Empty input returns at once, and a failing
// first call gives 0 and so an empty string.
std::wstring Widen(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), size, wide.data(), needed);
  return wide;
}

// Canonical composition, so that "e" followed by a combining acute reaches a code page that
// has the composed letter as that letter.
std::wstring Composed(std::wstring_view text) {
  const int size = static_cast<int>(text.size());
  // The size NormalizeString gives is only an estimate. If the buffer proves too small, the call
  // returns a negative length whose negation is the next estimate, tried up to 4 times. Any other
  // failure, or running out of attempts, returns the text uncomposed.
  int needed = ::NormalizeString(NormalizationC, text.data(), size, nullptr, 0);
  for (int attempt = 0; attempt < 4 && needed > 0; ++attempt) {
    std::wstring composed(static_cast<size_t>(needed), L'\0');
    const int length =
        ::NormalizeString(NormalizationC, text.data(), size, composed.data(), needed);
    if (length > 0) {
      composed.resize(static_cast<size_t>(length));
      return composed;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    needed = -length;
  }
  return std::wstring(text);
}

}  // namespace

std::wstring FromUtf8(std::string_view text) {
  return Widen(CP_UTF8, text);
}

std::wstring FromAnsi(std::string_view text) {
  return Widen(CP_ACP, text);
}

std::string ToAnsi(std::wstring_view text) {
  std::wstring wide = Composed(text);
  // A character beyond 16 bits is two UTF-16 units; the ANSI code pages hold none of them.
  std::wstring single;
  single.reserve(wide.size());
  // A lone surrogate, with no matching unit beside it, is passed through unchanged.
  for (size_t i = 0; i < wide.size(); ++i) {
    const bool pair =
        IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]);
    single += pair ? L'?' : wide[i];
    if (pair) ++i;
  }
  if (single.empty()) return {};
  const int size = static_cast<int>(single.size());
  const int needed = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, single.data(), size,
                                           nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, single.data(), size, ansi.data(), needed,
                        nullptr, nullptr);
  return ansi;
}

}  // namespace quorvel::win32
