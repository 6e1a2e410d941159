#include "quorvel/app/form_controller.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "quorvel/app/journal_replay.h"
#include "quorvel/app/refusal.h"
#include "quorvel/app/window_replay.h"
#include "quorvel/platform.h"

namespace quorvel::app {

TFormController::TFormController(IFormView& view) : view_(view) {
  ApplyStoredSettings(Lcd);
  Lcd.SetHostWait(&wait_);
}

template <typename Work>
auto TFormController::DriverWork(Work&& work) {
  // Ends the work however it ends, a refused binding's exception included.
  struct Scope {
    TFormController& controller;
    explicit Scope(TFormController& c) : controller(c) { ++controller.driver_work_; }
    ~Scope() {
      // The wait ends while the work still counts as under way: input the front end held back
      // during it is dropped, not run.
      if (controller.driver_work_ == 1) controller.wait_.Finished();
      if (--controller.driver_work_ == 0) controller.UndoDroppedActions();
    }
  } scope(*this);
  return work();
}

void TFormController::ControlsBuilt() {
  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 5; ++bit) {
      view_.SetChecked(CellName(row, bit), (kPresetCharacter[static_cast<size_t>(row)] >> bit) & 1);
    }
  }
}

void TFormController::SetCallJournal(TCallJournal* journal) {
  journal_ = journal;
  if (journal) journal->Follow(Lcd);
  Lcd.SetCallObserver(journal);
}

void TFormController::Raise(FormHandler handler) {
  // The controls are being set to what the driver was last sent (after a replay, or after an
  // action that was dropped): their handlers would send it once more, calls the journal never had.
  if (setting_controls_) return;
  // A person's action inside a driver call, delivered by an event loop the driver runs (its own
  // message box) or the wait runs: the driver is not ready for another call, nor the journal's
  // line for another. Dropped, and the control it moved put back once the call is over.
  if (driver_work_ > 0) {
    dropped_.push_back(handler);
    return;
  }
  // No default: a handler added to FormHandler without a case here fails to build.
  switch (handler) {
    case FormHandler::None:
      return;
    case FormHandler::FormShow:
      return RunHandler([this] { FormShow(); });
    case FormHandler::dllChange:
      return RunHandler([this] { dllChange(); });
    case FormHandler::Button1Click:
      return RunHandler([this] { Button1Click(); });
    case FormHandler::Button2Click:
      return RunHandler([this] { Button2Click(); });
    case FormHandler::Button3Click:
      return RunHandler([this] { Button3Click(); });
    case FormHandler::Button4Click:
      return RunHandler([this] { Button4Click(); });
    case FormHandler::cbLightClick:
      return RunHandler([this] { cbLightClick(); });
    case FormHandler::tbBrightChange:
      return RunHandler([this] { tbBrightChange(); });
    case FormHandler::tbContrastChange:
      return RunHandler([this] { tbContrastChange(); });
  }
}

void TFormController::RunHandler(const std::function<void()>& handler) {
  if (driver_work_ > 0) return;  // as in Raise
  ++running_handlers_;
  try {
    handler();
  } catch (const EDriverRefused& refused) {
    ErrorBox(RefusalBoxText(refused.what(), refused.Reasons()));
  } catch (const std::exception& error) {
    ErrorBox(ErrorBoxText(error.what()));
  } catch (...) {
    ErrorBox(ErrorBoxText("Unexpected error"));
  }
  if (--running_handlers_ > 0) return;
  TellHostEnd();
  const std::string fault = stack_fault_notice_.Take(Lcd);
  if (!fault.empty()) ErrorBox(fault);
  if (journal_) {
    const std::string failure = journal_->TakeFailure();
    if (!failure.empty()) ErrorBox(failure);
  }
}

void TFormController::ErrorBox(const std::string& text) {
  view_.ShowBox(text, kAppTitle);
}

void TFormController::TellHostEnd() {
  const auto end = host_end_notice_.Take(Lcd.HostEnd());
  if (!end) return;
  // A call under way has its own line completed by the journal.
  if (const std::string note = HostEndNote(*end); journal_ && !note.empty()) journal_->Note(note);
  ErrorBox(HostEndBoxText(*end));
}

void TFormController::FormShow() {
  AppFolder = driver_folder_.empty() ? platform::ProgramFolder() : driver_folder_;
  driver_files_ = ListDriverFiles(AppFolder);
  view_.SetItems("dll", driver_files_);
  view_.SetItemIndex("dll", -1);
  if (replay_) ReplayInWindow();
}

void TFormController::ReplayInWindow() {
  const auto file = JournalDriverFile(*replay_);
  if (!file) return ErrorBox(ReplayNamesNoDriverText());
  const int item = DriverItemNamed(driver_files_, *file);
  if (item < 0) return ErrorBox(ReplayDriverMissingText(*file, AppFolder));
  view_.SetItemIndex("dll", item);
  dllChange();  // a binding that fails is told as a person's choice would be, and nothing is made

  bool made_init = false;
  TReplayOptions options;
  options.BeforeCall = [&made_init](const TJournalEntry& entry) {
    if (entry.Slot == DISPLAYDLL_SLOT_Init) made_init = true;
  };
  host_end_notice_.Rearm();
  const TReplayOutcome outcome = DriverWork([&] { return ReplayJournal(Lcd, *replay_, options); });
  ShowReplayedState(made_init);
  for (const std::string& text : {ReplayDifferenceText(outcome), ReplayUnmadeText(outcome),
                                  ReplayUnfinishedText(outcome, *replay_)}) {
    if (!text.empty()) ErrorBox(text);
  }
}

void TFormController::UndoDroppedActions() {
  if (dropped_.empty()) return;
  const std::vector<FormHandler> dropped = std::exchange(dropped_, {});
  setting_controls_ = true;
  for (const FormHandler handler : dropped) {
    if (handler == FormHandler::tbBrightChange) view_.SetPosition("tbBright", Lcd.Brightness());
    if (handler == FormHandler::tbContrastChange) view_.SetPosition("tbContrast", Lcd.Contrast());
    if (handler == FormHandler::cbLightClick) view_.SetChecked("cbLight", Lcd.BackLight());
    if (handler == FormHandler::dllChange) ShowBoundDriver();
  }
  setting_controls_ = false;
}

void TFormController::ShowReplayedState(bool made_init) {
  setting_controls_ = true;
  view_.SetText("eSizex", std::to_string(Lcd.SizeX()));
  view_.SetText("esizey", std::to_string(Lcd.SizeY()));
  if (made_init) view_.SetText("eparams", Lcd.StartParam());
  view_.SetPosition("tbBright", Lcd.Brightness());
  view_.SetPosition("tbContrast", Lcd.Contrast());
  view_.SetChecked("cbLight", Lcd.BackLight());
  setting_controls_ = false;
}

void TFormController::dllChange() {
  const int chosen = view_.ItemIndex("dll");
  if (chosen < 0 || static_cast<size_t>(chosen) >= driver_files_.size()) return;
  const std::string path = AppFolder + driver_files_[static_cast<size_t>(chosen)];
  try {
    host_end_notice_.Rearm();
    DriverWork([&] { BindDriver(Lcd, path, journal_); });
  } catch (...) {
    // The list names the driver that stays bound, not the one that failed; while it has the
    // keyboard, the person may still move on past the failed item.
    if (view_.HasKeyboard("dll")) {
      show_bound_when_left_ = true;
    } else {
      ShowBoundDriver();
    }
    throw;
  }
  view_.SetText("lDName", Lcd.DriverNameText());
  view_.SetText("lUsage", Lcd.UsageText());
  view_.SetText("lDefParam", Lcd.DefaultParamsText());
  view_.SetText("eparams", Lcd.DefaultParamsText());
}

void TFormController::ShowBoundDriver() {
  show_bound_when_left_ = false;
  view_.SetItemIndex("dll", BoundDriverItem(Lcd.DLLName(), AppFolder, driver_files_));
}

void TFormController::Button1Click() {
  Lcd.SetSizeX(SizeFieldToInt(view_.Text("eSizex"), kStoredSizeX));
  Lcd.SetSizeY(SizeFieldToInt(view_.Text("esizey"), kStoredSizeY));
  Lcd.SetStartParam(view_.Text("eparams"));
  host_end_notice_.Rearm();
  const bool opened = DriverWork([this] { return Lcd.Init(); });
  NoteBoundAgain(Lcd, journal_);
  if (opened) {
    // A control set to a new value raises its own handler, which sends the value once more.
    view_.SetPosition("tbBright", Lcd.Brightness());
    view_.SetPosition("tbContrast", Lcd.Contrast());
    view_.SetChecked("cbLight", Lcd.BackLight());
  } else if (!Lcd.HostEnd()) {  // a host that ended is told as such
    view_.ShowBox("Error while initialization!", "Error");
  }
}

void TFormController::Button2Click() {
  const auto lines = view_.ShownLines("Txt");
  DriverWork([&] { WriteLines(Lcd, lines); });
}

void TFormController::Button3Click() {
  const TCustomCharRows rows =
      PackGrid([this](int row, int bit) { return view_.Checked(CellName(row, bit)); });
  DriverWork([&] { FillWithCustomChar(Lcd, rows); });
}

void TFormController::Button4Click() {
  DriverWork([this] { Lcd.Done(); });
  view_.Close();
}

void TFormController::cbLightClick() {
  const bool on = view_.Checked("cbLight");
  DriverWork([&] { Lcd.SetBackLight(on); });
}

void TFormController::tbBrightChange() {
  const auto level = static_cast<std::uint8_t>(view_.Position("tbBright"));
  DriverWork([&] { Lcd.SetBrightness(level); });
}

void TFormController::tbContrastChange() {
  const auto level = static_cast<std::uint8_t>(view_.Position("tbContrast"));
  DriverWork([&] { Lcd.SetContrast(level); });
}

}  // namespace quorvel::app
