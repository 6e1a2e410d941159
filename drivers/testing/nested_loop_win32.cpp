// The nested event loop of the recorder rec_nested_loop, on Windows: a message box of the
// driver's own, with no owner, as a driver that cannot open its port shows; it closes by itself.
#include <windows.h>

// How long the box stays: long enough for a suite's timer to act within it.
constexpr UINT kLoopMs = 400;
constexpr wchar_t kCaption[] = L"rec_nested_loop";

namespace {

BOOL CALLBACK CloseOurBox(HWND window, LPARAM) {
  wchar_t cls[16];
  wchar_t title[32];
  if (::GetClassNameW(window, cls, 16) && ::lstrcmpW(cls, L"#32770") == 0 &&
      ::GetWindowTextW(window, title, 32) && ::lstrcmpW(title, kCaption) == 0) {
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
  }
  return TRUE;
}

void CALLBACK CloseTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  ::EnumThreadWindows(::GetCurrentThreadId(), CloseOurBox, 0);
}

}  // namespace

void RunNestedLoop(const char*) {
  ::SetTimer(nullptr, 0, kLoopMs, CloseTimer);
  ::MessageBoxW(nullptr, L"Could not open COM1", kCaption, MB_OK | MB_ICONWARNING);
}
