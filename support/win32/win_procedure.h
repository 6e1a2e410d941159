// Window procedures that reach C++ objects. A window class's procedure forwards every message to
// a member of the object the window was created for; a control of a standard class is subclassed
// with a procedure that passes what it does not handle on to the class's own.
#pragma once

#include <windows.h>

namespace quorvel::win32 {

// The object a window created by OwnedWindowProc's class belongs to, or null before WM_NCCREATE
// and after WM_NCDESTROY.
template <typename Owner>
Owner* OwnerOf(HWND window) {
  return reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The procedure of a window class whose windows belong to an Owner: the owner is the creation
// parameter of CreateWindowExW, kept on the window from WM_NCCREATE (the first message) to
// WM_NCDESTROY (the last), and each message in between, those two included, goes to
// `(owner->*Handle)(window, message, wparam, lparam)`. Messages before WM_NCCREATE, or to a
// window created without an owner, get the default handling.
template <typename Owner, LRESULT (Owner::*Handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK OwnedWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* created = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
  }
  Owner* owner = OwnerOf<Owner>(window);
  if (!owner) return ::DefWindowProcW(window, message, wparam, lparam);
  const LRESULT result = (owner->*Handle)(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return result;
}

// Puts `procedure` in front of the window's own; the procedure hands what it leaves to
// CallBaseProc.
void Subclass(HWND window, WNDPROC procedure);

// The window's own procedure, from before Subclass, for this message. After WM_NCDESTROY the
// window forgets it.
LRESULT CallBaseProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace quorvel::win32
