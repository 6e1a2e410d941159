#include "win_procedure.h"

namespace quorvel::win32 {

namespace {

// A window property rather than the window's user data, which a standard control may use.
constexpr wchar_t kBaseProcProperty[] = L"Quorvel.BaseProc";

}  // namespace

void Subclass(HWND window, WNDPROC procedure) {
  const auto base =
      ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  ::SetPropW(window, kBaseProcProperty, reinterpret_cast<HANDLE>(base));
}

LRESULT CallBaseProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto base = reinterpret_cast<WNDPROC>(::GetPropW(window, kBaseProcProperty));
  const LRESULT result = ::CallWindowProcW(base, window, message, wparam, lparam);
  if (message == WM_NCDESTROY) ::RemovePropW(window, kBaseProcProperty);
  return result;
}

}  // namespace quorvel::win32
