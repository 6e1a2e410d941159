// QuorvelDemo for Windows: a test bench for character-display drivers.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include "main_form.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // Laid out for the screen's real resolution rather than stretched by the system.
  ::SetProcessDPIAware();
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);

  quorvel::win32::TMainForm MainForm(instance, {});
  if (!MainForm.Handle()) return 1;
  ::ShowWindow(MainForm.Handle(), show);
  ::UpdateWindow(MainForm.Handle());

  // Closing the main window ends the program, whatever windows a driver keeps open.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (MainForm.PreTranslateMessage(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
