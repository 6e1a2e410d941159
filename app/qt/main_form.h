// TMainForm: the window of the test bench. Its handlers turn the controls into driver calls
// through the Lcd component.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/quorvel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace quorvel::demo {

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);

  // Shows a modal box with the error icon, an OK button and `text` as plain text. Replaceable,
  // so that tests can see what a person would be told.
  using MessageBoxFn = std::function<void(const QString& text, const QString& caption)>;
  void SetMessageBox(MessageBoxFn show) { messageBox_ = std::move(show); }

  // The lines the memo shows, word wrap included, an empty last line not counted.
  QStringList TxtLines() const;

  // Lists and binds the drivers in `folder` (ending with its separator) instead of the
  // program's own folder. Before the window is first shown.
  void SetDriverFolder(std::string folder) { driverFolder_ = std::move(folder); }
  // Journals every driver call into `journal` (not owned; null for none), noting each binding.
  void SetCallJournal(app::TCallJournal* journal);

  // The component, owned by the window.
  TQuorvel Lcd;
  // Folder the drivers are listed from, ending with its separator: the running program's unless
  // another was set; filled when first shown.
  std::string AppFolder;

  // Event handlers, each run through RunHandler by its control's signal.
  void FormShow();
  void dllChange();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void cbLightClick();
  void tbBrightChange();
  void tbContrastChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter presses the focused push button, as in any dialog.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs a handler; an exception that escapes it goes to the application's error box, as the
  // event loop cannot carry it, and so, after the outermost handler, does a calling-convention
  // fault of the driver (32-bit Windows only: never seen here).
  template <typename Handler>
  void RunHandler(Handler handler);
  void ShowMessageBox(const QString& text, const QString& caption);
  // Chooses the list's item of the bound driver, or none.
  void ShowBoundDriver();

  QComboBox* dll;
  QLabel* lDName;
  QLabel* lUsage;
  QLabel* lDefParam;
  QLineEdit* eSizex;
  QLineEdit* esizey;
  QLineEdit* eparams;
  QSlider* tbBright;
  QSlider* tbContrast;
  QCheckBox* cbLight;
  QPlainTextEdit* Txt;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;

  MessageBoxFn messageBox_;
  std::string driverFolder_;
  app::TCallJournal* journal_ = nullptr;
  int runningHandlers_ = 0;  // a handler may raise others by setting a control
  app::TStackFaultNotice stackFaultNotice_;
  bool shown_ = false;
  bool showBoundWhenLeft_ = false;  // a binding failed while the list had the keyboard
};

}  // namespace quorvel::demo
