// What the Win32 window suites of the virtual display do alike.
#pragma once

#include <windows.h>

namespace quorvel::virtual_display::window_testing {

// Serves the messages waiting for this thread's windows, the driver's among them.
inline void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// The driver's window, once Init has made it.
inline HWND DisplayWindow() {
  return ::FindWindowW(L"QuorvelVirtualDisplay", nullptr);
}

}  // namespace quorvel::virtual_display::window_testing
