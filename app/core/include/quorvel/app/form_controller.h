// TFormController: the window's behaviour, once for every front end. Its handlers turn the
// controls, reached through an IFormView, into driver calls through the Lcd component.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/call_wait.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/app/form_view.h"
#include "quorvel/app/host_end.h"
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

  // Binds drivers in the host program at `path` (a full path), or in this process when empty
  // (--in-process). Before FormShow.
  void SetHostProgram(const std::string& path) { Lcd.SetHostProgram(path); }
  // How long a driver call may run before the window offers to end the driver.
  void SetCallTimeout(std::chrono::milliseconds limit) { wait_.SetLimit(limit); }
  // What the front end does while a call waits on the host (not owned; null: nothing).
  void SetWaitView(IWaitView* view) { wait_.SetView(view); }

  // Runs the handler a row of the control table (or the window itself) names, through
  // RunHandler. A front end calls it for each event it forwards. One raised while another
  // handler's driver work is under way (from an event loop the driver, or the wait, runs inside
  // its call) is dropped, not run then nor later: no handler calls into the driver inside
  // another's call. The control it moved shows again what the driver was sent.
  void Raise(FormHandler handler);

  // Runs a handler; an exception that escapes it goes to the application's error box, as no
  // event loop can carry it, and so, after the outermost handler, do the end of the driver's
  // host process, a calling-convention fault of the driver and a failed journal write.
  void RunHandler(const std::function<void()>& handler);

  // A handler's driver work is under way (a binding, a call, a replay): the window takes no
  // input now, and a front end drops what reaches it.
  bool InDriverWork() const { return driver_work_ > 0; }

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
  // Runs `work`, which reaches the driver, as driver work (see InDriverWork).
  template <typename Work>
  auto DriverWork(Work&& work);
  // Once the driver work is over: the controls that dropped actions moved show again what the
  // driver was last sent, and the list the bound driver.
  void UndoDroppedActions();
  // After the outermost handler: the host's end, once, in a box and, when no call was under way,
  // in the journal.
  void TellHostEnd();
  void ReplayInWindow();
  // The controls show the component's state after a replay; `made_init`: the replay's Init set
  // the parameters.
  void ShowReplayedState(bool made_init);

  IFormView& view_;
  std::string driver_folder_;
  TCallJournal* journal_ = nullptr;
  std::vector<std::string> driver_files_;  // the list's items, by index
  int running_handlers_ = 0;               // a handler may raise others by setting a control
  int driver_work_ = 0;
  TCallWait wait_;
  THostEndNotice host_end_notice_;
  TStackFaultNotice stack_fault_notice_;
  bool show_bound_when_left_ = false;
  const TJournal* replay_ = nullptr;
  bool setting_controls_ = false;     // to what the driver was sent: their handlers send nothing
  std::vector<FormHandler> dropped_;  // raised during driver work, not run
};

}  // namespace quorvel::app
