// Text at the edges of Windows code. Windows and captions speak UTF-16, the control table and
// the virtual display's log are UTF-8, and drivers, file names and the system's narrow messages
// use the system's ANSI code page.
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

// ANSI text as UTF-8; text the code page cannot read comes back as it is.
std::string AnsiToUtf8(std::string_view text);

// The system's message for an error code (a GetLastError value), without its line end; "error N"
// when the system has none.
std::string SystemMessage(unsigned long error);

}  // namespace quorvel::win32
