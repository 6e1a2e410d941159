// TMainForm on Windows: the test bench's window written against the Win32 API. Its handlers
// turn the controls into driver calls through the Lcd component, with the same shared logic as
// every other front end.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/quorvel.h"
#include "win_handles.h"

namespace quorvel::win32 {

class TMainForm {
 public:
  struct Options {
    int dpi = 0;               // 0: the system's
    bool ends_program = true;  // destroying the window ends the message loop
  };

  TMainForm(HINSTANCE instance, Options options);
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Null once the window is destroyed.
  HWND Handle() const { return window_; }
  int Dpi() const { return dpi_; }

  // Dialog keys for the window's controls: Tab, Shift+Tab, arrow keys, Enter on a button.
  // Call it for every message of the loop; when it returns true the message is handled.
  bool PreTranslateMessage(MSG& message);

  // Shows a modal box with the error icon and an OK button. Replaceable, so that tests can see
  // what a person would be told.
  using MessageBoxFn = std::function<void(const std::wstring& text, const std::wstring& caption)>;
  void SetMessageBox(MessageBoxFn show) { message_box_ = std::move(show); }

  // The control named `name` (a name of the control table), or null.
  HWND FindComponent(std::string_view name) const;

  // The lines the memo shows, word wrap included, an empty last line not counted.
  std::vector<std::wstring> TxtLines() const;

  // Lists and binds the drivers in `folder` (ending with its separator, in the ANSI code page)
  // instead of the program's own folder. Before the window is first shown.
  void SetDriverFolder(std::string folder) { driver_folder_ = std::move(folder); }
  // Journals every driver call into `journal` (not owned; null for none), noting each binding.
  void SetCallJournal(app::TCallJournal* journal);

  // The component, owned by the window.
  TQuorvel Lcd;
  // Folder the drivers are listed from, ending with its separator, in the ANSI code page: the
  // running program's unless another was set; filled when the window is first shown.
  std::string AppFolder;

  // Event handlers.
  void FormShow();
  void dllChange();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void cbLightClick();
  void tbBrightChange();
  void tbContrastChange();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(HWND control, UINT code);
  void OnSliderMoved(HWND slider);
  void OnActivate(bool active);
  void OnDestroy();

  // Runs a handler; an exception that escapes it goes to the application's error box, and so,
  // after the outermost handler, does a calling-convention fault of the driver.
  template <typename Handler>
  void RunHandler(Handler handler);
  void RunDllChange();
  void ShowMessageBox(const std::wstring& text, const std::wstring& caption);
  // Sets a control as a program would, raising its handler when the value changes.
  void SetSliderPosition(HWND slider, int position);
  void SetChecked(HWND box, bool checked);
  void SetLabelCaption(HWND label, const std::string& driver_text);
  // Selects the list's item of the bound driver, or none.
  void ShowBoundDriver();

  HWND window_ = nullptr;
  int dpi_;
  bool ends_program_;
  UniqueFont font_;
  MessageBoxFn message_box_;
  int running_handlers_ = 0;  // a handler may raise others by setting a control
  app::TStackFaultNotice stack_fault_notice_;
  bool shown_ = false;
  HWND last_focus_ = nullptr;

  // File names of the driver list's items, as listed (ANSI), by item index.
  std::vector<std::string> driver_files_;
  std::string driver_folder_;
  app::TCallJournal* journal_ = nullptr;
  // How often dllChange has run, and that count when the list was last opened: a choice
  // confirmed from the open list that changed nothing runs dllChange once more.
  unsigned dll_change_runs_ = 0;
  unsigned runs_at_drop_down_ = 0;
  bool list_open_ = false;
  // A binding failed while the list had the keyboard: it shows the bound driver once left.
  bool show_bound_when_left_ = false;
  int bright_position_;
  int contrast_position_;

  HWND dll = nullptr;
  HWND lDName = nullptr;
  HWND lUsage = nullptr;
  HWND lDefParam = nullptr;
  HWND eSizex = nullptr;
  HWND esizey = nullptr;
  HWND eparams = nullptr;
  HWND tbBright = nullptr;
  HWND tbContrast = nullptr;
  HWND cbLight = nullptr;
  HWND Txt = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  HWND Button4 = nullptr;
};

}  // namespace quorvel::win32
