// TFormController: the window's behaviour, once for every front end. Its handlers turn the
// controls, reached through an IFormView, into driver calls through the Lcd component.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/app/form_view.h"
#include "quorvel/app/journal_format.h"
#include "quorvel/quorvel.h"

namespace quorvel::app {

class TFormController {
 public:
  // Applies the component's stored settings; nothing reaches the view until it is built.
  explicit TFormController(IFormView& view);
  TFormController(const TFormController&) = delete;
  TFormController& operator=(const TFormController&) = delete;

  // Once the view has built its controls from the table: draws the preset character.
  void ControlsBuilt();

  // Lists and binds the drivers in `folder` (ending with its separator) instead of the
  // program's own folder. Before FormShow.
  void SetDriverFolder(std::string folder) { driver_folder_ = std::move(folder); }
  // Journals every driver call into `journal` (not owned; null for none), noting each binding.
  void SetCallJournal(TCallJournal* journal);

  // Once the window is shown, binds the driver `journal` names (by its file name, from the driver
  // folder) and makes its calls again (not owned; null for none), then shows the state they left
  // in the controls; what went wrong is told in boxes. Before FormShow.
  void SetReplayJournal(const TJournal* journal) { replay_ = journal; }

  // Runs the handler a row of the control table (or the window itself) names, through
  // RunHandler. A front end calls it for each event it forwards.
  void Raise(FormHandler handler);

  // Runs a handler; an exception that escapes it goes to the application's error box, as no
  // event loop can carry it, and so, after the outermost handler, do a calling-convention fault
  // of the driver and a failed journal write.
  void RunHandler(const std::function<void()>& handler);

  // A binding failed while the list had the keyboard: the list shows the bound driver once the
  // keyboard moves to another control of the window, which the front end tells by calling
  // ShowBoundDriver.
  bool BoundDriverPending() const { return show_bound_when_left_; }
  // Chooses the list's item of the bound driver, or none.
  void ShowBoundDriver();

  // The component, owned by the window.
  TQuorvel Lcd;
  // Folder the drivers are listed from, ending with its separator: the running program's unless
  // another was set; filled by FormShow.
  std::string AppFolder;

  // The event handlers.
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
  void ErrorBox(const std::string& text);
  void ReplayInWindow();
  // The controls show the component's state after a replay; `made_init`: the replay's Init set
  // the parameters.
  void ShowReplayedState(bool made_init);

  IFormView& view_;
  std::string driver_folder_;
  TCallJournal* journal_ = nullptr;
  std::vector<std::string> driver_files_;  // the list's items, by index
  int running_handlers_ = 0;               // a handler may raise others by setting a control
  TStackFaultNotice stack_fault_notice_;
  bool show_bound_when_left_ = false;
  const TJournal* replay_ = nullptr;
  bool showing_replayed_state_ = false;
};

}  // namespace quorvel::app
