// TMainForm: the test bench's window in Qt, a view of the shared TFormController: it builds its
// controls from the control table, wires each to the handler its row names, and keeps what only
// the toolkit can get wrong (keys, focus, drawing).
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/call_wait.h"
#include "quorvel/app/form_controller.h"
#include "quorvel/app/form_view.h"
#include "quorvel/quorvel.h"

class QComboBox;

namespace quorvel::qt {

class TMainForm : public QWidget, private app::IFormView, public app::IWaitView {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  // Shows a modal box with the error icon, an OK button and `text` as plain text. Replaceable,
  // so that tests can see what a person would be told.
  using MessageBoxFn = std::function<void(const QString& text, const QString& caption)>;
  void SetMessageBox(MessageBoxFn show) { message_box_ = std::move(show); }

  // The lines the memo shows, word wrap included, an empty last line not counted.
  QStringList TxtLines() const;

  // Lists and binds the drivers in `folder` (ending with its separator) instead of the
  // program's own folder. Before the window is first shown.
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
  using AskEndFn = std::function<bool(const QString& text)>;
  void SetAskEndDriver(AskEndFn ask) { ask_end_ = std::move(ask); }

  // app::IWaitView, what the window does while a call waits on the host: the caption says what
  // it waits for; events are served without the input, which is dropped once the wait is over.
  void ShowWaiting(const std::string& text) override;
  void RepaintNow() override;
  bool AskEndDriver(const std::string& text) override;
  void WaitOver() override;

 private:
  app::TFormController controller_;

 public:
  // The component, owned by the window's controller.
  TQuorvel& Lcd = controller_.Lcd;
  // Folder the drivers are listed from, ending with its separator; filled when first shown.
  const std::string& AppFolder = controller_.AppFolder;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter presses the focused push button, as in any dialog.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Connects each control whose row names a handler to it, by the signal its kind raises.
  void WireHandlers();

  // A person's input to this window while a driver call is out: dropped.
  bool IsInputDuringDriverWork(QObject* watched, QEvent* event) const;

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

  template <typename T>
  T* Control(std::string_view name) const;

  QComboBox* dll;
  MessageBoxFn message_box_;
  AskEndFn ask_end_;
  bool shown_ = false;
};

}  // namespace quorvel::qt
