// TMainForm on Windows: the test bench's window written against the Win32 API, a view of the
// shared TFormController: it builds its controls from the control table, forwards each
// control's notifications to the handler its row names, and keeps what only Windows can get
// wrong (dialog keys, focus, the open list's re-choice, drawing, DPI).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input_block.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/call_wait.h"
#include "quorvel/app/form_controller.h"
#include "quorvel/app/form_view.h"
#include "quorvel/quorvel.h"
#include "win_handles.h"

namespace quorvel::win32 {

class TMainForm : private app::IFormView, public app::IWaitView {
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
  void SetDriverFolder(std::string folder) { controller_.SetDriverFolder(std::move(folder)); }
  // Journals every driver call into `journal` (not owned; null for none), noting each binding.
  void SetCallJournal(app::TCallJournal* journal) { controller_.SetCallJournal(journal); }
  // Once shown, binds the driver `journal` names and makes its calls again (not owned; null for
  // none). Before the window is first shown.
  void SetReplayJournal(const app::TJournal* journal) { controller_.SetReplayJournal(journal); }
  // Binds drivers in the host program at `path`, or in this process when empty.
  void SetHostProgram(const std::string& path) { controller_.SetHostProgram(path); }
  // How long a driver call may run before the window offers to end the driver.
  void SetCallTimeout(std::chrono::milliseconds limit) { controller_.SetCallTimeout(limit); }

  // A driver call is out: the window takes no input.
  bool InDriverWork() const { return controller_.InDriverWork(); }

  // Asks whether to end a driver whose call has not returned: true for "End driver".
  // Replaceable, so that tests can answer.
  using AskEndFn = std::function<bool(const std::wstring& text)>;
  void SetAskEndDriver(AskEndFn ask) { ask_end_ = std::move(ask); }

  // app::IWaitView, what the window does while a call waits on the host: the caption says what
  // it waits for; paint, sent and posted messages are served and the window's input dropped.
  void ShowWaiting(const std::string& text) override;
  void RepaintNow() override;
  bool AskEndDriver(const std::string& text) override;
  void WaitOver() override;

 private:
  app::TFormController controller_;

 public:
  // The component, owned by the window's controller.
  TQuorvel& Lcd = controller_.Lcd;
  // Folder the drivers are listed from, ending with its separator, in the ANSI code page;
  // filled when the window is first shown.
  const std::string& AppFolder = controller_.AppFolder;

 private:
  // Every message of the window, from WM_NCCREATE to WM_NCDESTROY (win32::OwnedWindowProc).
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(HWND control, UINT code);
  void OnListCommand(UINT code);
  void OnSliderMoved(HWND slider);
  void OnActivate(bool active);
  void OnDestroy();
  // Raises the handler of the control's row, if it names one.
  void RaiseHandlerOf(HWND control);
  void RaiseListHandler();

  // app::IFormView
  std::string Text(std::string_view control) const override;
  void SetText(std::string_view control, const std::string& text) override;
  bool Checked(std::string_view control) const override;
  void SetChecked(std::string_view control, bool checked) override;
  int Position(std::string_view control) const override;
  void SetPosition(std::string_view control, int position) override;
  void SetItems(std::string_view list, const std::vector<std::string>& items) override;
  int ItemIndex(std::string_view list) const override;
  void SetItemIndex(std::string_view list, int index) override;
  bool HasKeyboard(std::string_view list) const override;
  std::vector<std::string> ShownLines(std::string_view memo) const override;
  void ShowBox(const std::string& text, std::string_view caption) override;
  void Close() override;

  HWND window_ = nullptr;
  int dpi_;
  bool ends_program_;
  UniqueFont font_;
  MessageBoxFn message_box_;
  AskEndFn ask_end_;
  std::optional<TInputBlock> input_block_;
  bool shown_ = false;
  HWND last_focus_ = nullptr;

  // How often the list's handler has run, and that count when the list was last opened: a
  // choice confirmed from the open list that changed nothing runs it once more.
  unsigned dll_change_runs_ = 0;
  unsigned runs_at_drop_down_ = 0;
  bool list_open_ = false;
  // Each slider's last position: a track bar reports every step of a drag and its end.
  std::map<HWND, int> slider_positions_;
  HWND dll = nullptr;
};

}  // namespace quorvel::win32
