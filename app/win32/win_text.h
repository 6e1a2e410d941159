// Text at the edges of the Windows program. Windows and captions speak UTF-16, the control
// table is UTF-8, and drivers and file names use the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::win32 {

std::wstring FromUtf8(std::string_view text);
std::wstring FromAnsi(std::string_view text);

// The ANSI bytes a driver receives for `text`: accents are composed first, and each character
// the code page lacks becomes one "?" (never a look-alike letter, so that what the driver gets
// is what a person can predict).
std::string ToAnsi(std::wstring_view text);

}  // namespace quorvel::win32
