#include "ask_box.h"

namespace quorvel::win32 {

namespace {

// The system's box has no buttons of our words: its Yes and No are renamed as it comes up.
thread_local HHOOK t_rename_hook = nullptr;

LRESULT CALLBACK RenameButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const auto box = reinterpret_cast<HWND>(wparam);
    ::SetDlgItemTextW(box, IDYES, L"End driver");
    ::SetDlgItemTextW(box, IDNO, L"Wait");
    ::UnhookWindowsHookEx(t_rename_hook);
    t_rename_hook = nullptr;
    return 0;
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

bool AskEndDriverBox(HWND owner, const std::wstring& text, const std::wstring& caption) {
  t_rename_hook = ::SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, ::GetCurrentThreadId());
  const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(),
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  if (t_rename_hook) {
    ::UnhookWindowsHookEx(t_rename_hook);
    t_rename_hook = nullptr;
  }
  return answer == IDYES;
}

}  // namespace quorvel::win32
