// The program's window in a process of its own, for the suites of the virtual display in a host
// process: a plain top-level window with its frame where the command line says ("LEFT TOP WIDTH
// HEIGHT"), made the foreground window, until it is closed.
#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc != 5) return 2;
  int frame[4];
  for (int i = 0; i < 4; ++i) frame[i] = std::atoi(__argv[i + 1]);
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.hInstance = instance;
  cls.lpfnWndProc = OwnerProc;
  cls.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = L"QuorvelTestOwner";
  if (!::RegisterClassExW(&cls)) return 1;
  HWND window =
      ::CreateWindowExW(0, cls.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW, frame[0], frame[1],
                        frame[2], frame[3], nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
