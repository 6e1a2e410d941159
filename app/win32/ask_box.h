// The box that asks whether to end a driver whose call has not returned.
#pragma once

#include <windows.h>

#include <string>

namespace quorvel::win32 {

// A modal box owned by `owner` with `text`, a warning icon and the buttons "End driver" and
// "Wait" ("Wait" the default): true for "End driver".
bool AskEndDriverBox(HWND owner, const std::wstring& text, const std::wstring& caption);

}  // namespace quorvel::win32
