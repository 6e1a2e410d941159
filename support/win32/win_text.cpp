/*
 * Converts text between UTF-16 and the narrow encodings Windows code meets, each time with a call
 * that measures the result and a second call that fills it. Widen turns UTF-8 or ANSI into UTF-16.
 * ToAnsi composes accents, replaces surrogate pairs and picks conversion flags for the code page
 * before it narrows the text. AnsiToUtf8 goes through UTF-16. SystemMessage turns an error code
 * into trimmed text.
 */
#include "win_text.h"

#include <windows.h>

namespace quorvel::win32 {

namespace {

// The first call only measures. If it fails it returns 0, which gives an empty string, and
// AnsiToUtf8 takes an empty result to mean unreadable text.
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
  // With no output buffer, NormalizeString returns only an estimate of the length, which can be
  // too small for the result.
  int needed = ::NormalizeString(NormalizationC, text.data(), size, nullptr, 0);
  for (int attempt = 0; attempt < 4 && needed > 0; ++attempt) {
    std::wstring composed(static_cast<size_t>(needed), L'\0');
    const int length =
        ::NormalizeString(NormalizationC, text.data(), size, composed.data(), needed);
    if (length > 0) {
      composed.resize(static_cast<size_t>(length));
      return composed;
    }
    // When the buffer is too short, the call returns the size it wants as a negative number, and
    // the next attempt uses that size. Any other failure, or four short buffers in a row, leaves
    // the text uncomposed.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    needed = -length;
  }
  return std::wstring(text);
}

// Windows refuses every conversion flag for some code pages, UTF-8 among them, which may be
// the system's ANSI code page.
DWORD NoBestFit(UINT code_page) {
  const bool takes_no_flags = code_page == CP_UTF8 || code_page == CP_UTF7 || code_page == 42 ||
                              code_page == 54936 || (code_page >= 50220 && code_page <= 50229) ||
                              (code_page >= 57002 && code_page <= 57011);
  return takes_no_flags ? 0 : WC_NO_BEST_FIT_CHARS;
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
  for (size_t i = 0; i < wide.size(); ++i) {
    const bool pair =
        IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]);
    single += pair ? L'?' : wide[i];
    if (pair) ++i;
  }
  if (single.empty()) return {};
  const int size = static_cast<int>(single.size());
  // The flags follow the active ANSI code page, since that is what CP_ACP converts to.
  const DWORD flags = NoBestFit(::GetACP());
  const int needed =
      ::WideCharToMultiByte(CP_ACP, flags, single.data(), size, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_ACP, flags, single.data(), size, ansi.data(), needed, nullptr, nullptr);
  return ansi;
}

std::string AnsiToUtf8(std::string_view text) {
  const std::wstring wide = FromAnsi(text);
  if (wide.empty()) return std::string(text);
  const int wide_length = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string(text);
  std::string utf8(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), length, nullptr,
                        nullptr);
  return utf8;
}

std::string SystemMessage(unsigned long error) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : std::string();
  if (text) ::LocalFree(text);
  // Drops the line end that FormatMessage appends, so "Access is denied.\r\n" becomes "Access is
  // denied.".
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : message;
}

}  // namespace quorvel::win32
