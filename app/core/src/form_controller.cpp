#include "quorvel/app/form_controller.h"

#include <cstdint>
#include <exception>

#include "quorvel/app/journal_replay.h"
#include "quorvel/app/refusal.h"
#include "quorvel/app/window_replay.h"
#include "quorvel/platform.h"

namespace quorvel::app {

TFormController::TFormController(IFormView& view) : view_(view) {
  ApplyStoredSettings(Lcd);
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
  // The controls are being set to what the replay left: their handlers would send it to the
  // driver once more, calls the journal never had.
  if (showing_replayed_state_) return;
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
  const TReplayOutcome outcome = ReplayJournal(Lcd, *replay_, options);
  ShowReplayedState(made_init);
  for (const std::string& text : {ReplayDifferenceText(outcome), ReplayUnmadeText(outcome),
                                  ReplayUnfinishedText(outcome, *replay_)}) {
    if (!text.empty()) ErrorBox(text);
  }
}

void TFormController::ShowReplayedState(bool made_init) {
  showing_replayed_state_ = true;
  view_.SetText("eSizex", std::to_string(Lcd.SizeX()));
  view_.SetText("esizey", std::to_string(Lcd.SizeY()));
  if (made_init) view_.SetText("eparams", Lcd.StartParam());
  view_.SetPosition("tbBright", Lcd.Brightness());
  view_.SetPosition("tbContrast", Lcd.Contrast());
  view_.SetChecked("cbLight", Lcd.BackLight());
  showing_replayed_state_ = false;
}

void TFormController::dllChange() {
  const int chosen = view_.ItemIndex("dll");
  if (chosen < 0 || static_cast<size_t>(chosen) >= driver_files_.size()) return;
  const std::string path = AppFolder + driver_files_[static_cast<size_t>(chosen)];
  try {
    BindDriver(Lcd, path, journal_);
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
  if (Lcd.Init()) {
    // A control set to a new value raises its own handler, which sends the value once more.
    view_.SetPosition("tbBright", Lcd.Brightness());
    view_.SetPosition("tbContrast", Lcd.Contrast());
    view_.SetChecked("cbLight", Lcd.BackLight());
  } else {
    view_.ShowBox("Error while initialization!", "Error");
  }
}

void TFormController::Button2Click() {
  WriteLines(Lcd, view_.ShownLines("Txt"));
}

void TFormController::Button3Click() {
  FillWithCustomChar(
      Lcd, PackGrid([this](int row, int bit) { return view_.Checked(CellName(row, bit)); }));
}

void TFormController::Button4Click() {
  Lcd.Done();
  view_.Close();
}

void TFormController::cbLightClick() {
  Lcd.SetBackLight(view_.Checked("cbLight"));
}

void TFormController::tbBrightChange() {
  Lcd.SetBrightness(static_cast<std::uint8_t>(view_.Position("tbBright")));
}

void TFormController::tbContrastChange() {
  Lcd.SetContrast(static_cast<std::uint8_t>(view_.Position("tbContrast")));
}

}  // namespace quorvel::app
