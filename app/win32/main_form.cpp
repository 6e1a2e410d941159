#include "main_form.h"

#include <commctrl.h>

#include <exception>

#include "controls.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/platform.h"
#include "toggle_cell.h"
#include "win_text.h"

namespace quorvel::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TMainForm";
// Posted when a choice from the open list is confirmed; WPARAM holds the dllChange count at the
// time the list was opened.
constexpr UINT kChoiceConfirmed = WM_APP + 1;
// Posted when the list loses the keyboard after a binding failed while it had it.
constexpr UINT kShowBoundDriver = WM_APP + 2;
constexpr int kIconId = 1;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = procedure;
  cls.hInstance = instance;
  // Shared: every window of the process gets the same handles, which the system owns.
  cls.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                              ::GetSystemMetrics(SM_CXICON),
                                              ::GetSystemMetrics(SM_CYICON), LR_SHARED));
  cls.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  cls.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = kWindowClass;
  ::RegisterClassExW(&cls);  // fails harmlessly when a previous window registered it
}

// Names of the control table are ASCII; a control's handle by name, for the fields.
HWND Named(HWND form, const char* name) {
  return FindControl(form, name);
}

int SliderPosition(HWND slider) {
  return static_cast<int>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
}

bool IsPushButton(HWND window) {
  wchar_t cls[16];
  if (!::GetClassNameW(window, cls, 16) || ::lstrcmpiW(cls, L"BUTTON") != 0) return false;
  const auto type = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

TMainForm::TMainForm(HINSTANCE instance, Options options)
    : dpi_(options.dpi > 0 ? options.dpi : SystemDpi()),
      ends_program_(options.ends_program),
      font_(CreateWindowFont(dpi_)),
      bright_position_(app::kSliderInitial),
      contrast_position_(app::kSliderInitial) {
  RegisterWindowClass(instance, WindowProc);
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, Scale(app::kClientWidth, dpi_), Scale(app::kClientHeight, dpi_)};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  ::CreateWindowExW(0, kWindowClass, FromUtf8(app::kAppTitle).c_str(), kStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                    nullptr, instance, this);
  if (!window_) return;
  BuildControls(window_, instance, dpi_, font_.get());

  dll = Named(window_, "dll");
  lDName = Named(window_, "lDName");
  lUsage = Named(window_, "lUsage");
  lDefParam = Named(window_, "lDefParam");
  eSizex = Named(window_, "eSizex");
  esizey = Named(window_, "esizey");
  eparams = Named(window_, "eparams");
  tbBright = Named(window_, "tbBright");
  tbContrast = Named(window_, "tbContrast");
  cbLight = Named(window_, "cbLight");
  Txt = Named(window_, "Txt");
  Button1 = Named(window_, "Button1");
  Button2 = Named(window_, "Button2");
  Button3 = Named(window_, "Button3");
  Button4 = Named(window_, "Button4");

  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 5; ++bit) {
      const bool down = (app::kPresetCharacter[static_cast<size_t>(row)] >> bit) & 1;
      SetCellDown(Named(window_, app::CellName(row, bit).c_str()), down);
    }
  }

  app::ApplyStoredSettings(Lcd);
}

TMainForm::~TMainForm() {
  if (window_) ::DestroyWindow(window_);
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TMainForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TMainForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return ::DefWindowProcW(window, message, wparam, lparam);
  const LRESULT result = form->HandleMessage(message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->window_ = nullptr;
  }
  return result;
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SHOWWINDOW:
      // Only the first showing: restoring the window must not list the drivers again.
      if (wparam && !shown_) {
        shown_ = true;
        RunHandler([this] { FormShow(); });
      }
      break;
    case WM_COMMAND:
      if (lparam) {
        OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      } else if (LOWORD(wparam) == IDOK) {
        // Enter: a focused push button is pressed, as in any dialog.
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(window_, focus) && IsPushButton(focus)) {
          ::SendMessageW(focus, BM_CLICK, 0, 0);
        }
      }
      return 0;
    case WM_HSCROLL:
      if (lparam) OnSliderMoved(reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item.CtlType != ODT_BUTTON) break;
      DrawCell(item, dpi_);
      return TRUE;
    }
    case kChoiceConfirmed:
      if (static_cast<unsigned>(wparam) == dll_change_runs_) RunDllChange();
      return 0;
    case kShowBoundDriver: {
      // Left for another control of the window, not for a box or another window.
      HWND focus = ::GetFocus();
      if (show_bound_when_left_ && focus != dll &&
          (focus == window_ || ::IsChild(window_, focus))) {
        ShowBoundDriver();
      }
      return 0;
    }
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

void TMainForm::OnCommand(HWND control, UINT code) {
  if (control == dll) {
    switch (code) {
      case CBN_DROPDOWN:
        list_open_ = true;
        runs_at_drop_down_ = dll_change_runs_;
        break;
      case CBN_SELENDOK:
        // Choosing the item already chosen raises no change; it still retries its binding.
        if (list_open_) {
          ::PostMessageW(window_, kChoiceConfirmed, runs_at_drop_down_, 0);
        }
        break;
      case CBN_CLOSEUP:
        list_open_ = false;
        break;
      case CBN_KILLFOCUS:
        if (show_bound_when_left_) ::PostMessageW(window_, kShowBoundDriver, 0, 0);
        break;
      case CBN_SELCHANGE:
        RunDllChange();
        break;
      default:
        break;
    }
    return;
  }
  if (code != BN_CLICKED) return;
  if (control == Button1) RunHandler([this] { Button1Click(); });
  if (control == Button2) RunHandler([this] { Button2Click(); });
  if (control == Button3) RunHandler([this] { Button3Click(); });
  if (control == Button4) RunHandler([this] { Button4Click(); });
  if (control == cbLight) RunHandler([this] { cbLightClick(); });
}

void TMainForm::OnSliderMoved(HWND slider) {
  // A track bar reports every step of a drag and its end; the handler runs when the position
  // has changed.
  const int position = SliderPosition(slider);
  if (slider == tbBright && position != bright_position_) {
    bright_position_ = position;
    RunHandler([this] { tbBrightChange(); });
  } else if (slider == tbContrast && position != contrast_position_) {
    contrast_position_ = position;
    RunHandler([this] { tbContrastChange(); });
  }
}

void TMainForm::OnActivate(bool active) {
  // As in a dialog, the focus comes back to the control that had it.
  if (!active) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(window_, focus)) last_focus_ = focus;
    return;
  }
  if (!last_focus_ || !::IsWindow(last_focus_)) {
    last_focus_ = ::GetNextDlgTabItem(window_, nullptr, FALSE);
  }
  if (last_focus_) ::SetFocus(last_focus_);
}

void TMainForm::OnDestroy() {
  ForgetControlNames(window_);
  if (ends_program_) ::PostQuitMessage(0);
}

bool TMainForm::PreTranslateMessage(MSG& message) {
  if (!window_ || !::IsChild(window_, message.hwnd)) {
    return window_ && message.hwnd == window_ && ::IsDialogMessageW(window_, &message);
  }
  if (message.message == WM_KEYDOWN && message.wParam >= VK_LEFT && message.wParam <= VK_DOWN) {
    // Arrow keys move on to the next or previous control from a control that has no use for
    // them (a button or the check box), as Tab and Shift+Tab do.
    const auto code = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                     reinterpret_cast<LPARAM>(&message));
    if (!(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
      const bool back = message.wParam == VK_LEFT || message.wParam == VK_UP;
      if (HWND next = ::GetNextDlgTabItem(window_, message.hwnd, back)) ::SetFocus(next);
      return true;
    }
  }
  return ::IsDialogMessageW(window_, &message);
}

HWND TMainForm::FindComponent(std::string_view name) const {
  return window_ ? FindControl(window_, name) : nullptr;
}

template <typename Handler>
void TMainForm::RunHandler(Handler handler) {
  ++running_handlers_;
  try {
    handler();
  } catch (const std::exception& error) {
    ShowMessageBox(FromAnsi(app::ErrorBoxText(error.what())), FromUtf8(app::kAppTitle));
  } catch (...) {
    ShowMessageBox(FromAnsi(app::ErrorBoxText("Unexpected error")), FromUtf8(app::kAppTitle));
  }
  if (--running_handlers_ > 0) return;
  const std::string fault = stack_fault_notice_.Take(Lcd);
  if (!fault.empty()) ShowMessageBox(FromAnsi(fault), FromUtf8(app::kAppTitle));
  if (journal_) {
    const std::string failure = journal_->TakeFailure();
    if (!failure.empty()) ShowMessageBox(FromAnsi(failure), FromUtf8(app::kAppTitle));
  }
}

void TMainForm::RunDllChange() {
  ++dll_change_runs_;
  RunHandler([this] { dllChange(); });
}

void TMainForm::ShowMessageBox(const std::wstring& text, const std::wstring& caption) {
  if (message_box_) {
    message_box_(text, caption);
    return;
  }
  ::MessageBoxW(window_, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

void TMainForm::SetSliderPosition(HWND slider, int position) {
  if (SliderPosition(slider) == position) return;
  ::SendMessageW(slider, TBM_SETPOS, TRUE, position);
  OnSliderMoved(slider);
}

void TMainForm::SetChecked(HWND box, bool checked) {
  const bool current = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (current == checked) return;
  ::SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (box == cbLight) RunHandler([this] { cbLightClick(); });
}

void TMainForm::SetLabelCaption(HWND label, const std::string& driver_text) {
  ::SetWindowTextW(label, FromAnsi(driver_text).c_str());
  FitLabelToCaption(label);
}

std::vector<std::wstring> TMainForm::TxtLines() const {
  std::vector<std::wstring> lines;
  const std::wstring text = WindowText(Txt);
  const auto count = ::SendMessageW(Txt, EM_GETLINECOUNT, 0, 0);
  for (LRESULT line = 0; line < count; ++line) {
    const auto start = ::SendMessageW(Txt, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const auto length = ::SendMessageW(Txt, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    if (start < 0 || static_cast<size_t>(start) > text.size()) break;
    lines.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // an empty last line
  return lines;
}

void TMainForm::SetCallJournal(app::TCallJournal* journal) {
  journal_ = journal;
  Lcd.SetCallObserver(journal);
}

void TMainForm::FormShow() {
  AppFolder = driver_folder_.empty() ? platform::ProgramFolder() : driver_folder_;
  for (const std::string& name : app::ListDriverFiles(AppFolder)) {
    driver_files_.push_back(name);
    ::SendMessageW(dll, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromAnsi(name).c_str()));
  }
  ::SendMessageW(dll, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void TMainForm::dllChange() {
  const auto chosen = ::SendMessageW(dll, CB_GETCURSEL, 0, 0);
  if (chosen < 0 || static_cast<size_t>(chosen) >= driver_files_.size()) return;
  const std::string path = AppFolder + driver_files_[static_cast<size_t>(chosen)];
  try {
    app::BindDriver(Lcd, path, journal_);
  } catch (...) {
    // The list names the driver that stays bound, not the one that failed; while it has the
    // keyboard, the person may still move on past the failed item.
    if (::GetFocus() == dll) {
      show_bound_when_left_ = true;
    } else {
      ShowBoundDriver();
    }
    throw;
  }
  SetLabelCaption(lDName, Lcd.DriverNameText());
  SetLabelCaption(lUsage, Lcd.UsageText());
  SetLabelCaption(lDefParam, Lcd.DefaultParamsText());
  ::SetWindowTextW(eparams, FromAnsi(Lcd.DefaultParamsText()).c_str());
}

void TMainForm::ShowBoundDriver() {
  show_bound_when_left_ = false;
  const int item = app::BoundDriverItem(Lcd.DLLName(), AppFolder, driver_files_);
  ::SendMessageW(dll, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

void TMainForm::Button1Click() {
  Lcd.SetSizeX(app::SizeFieldToInt(ToAnsi(WindowText(eSizex)), app::kStoredSizeX));
  Lcd.SetSizeY(app::SizeFieldToInt(ToAnsi(WindowText(esizey)), app::kStoredSizeY));
  Lcd.SetStartParam(ToAnsi(WindowText(eparams)));
  if (Lcd.Init()) {
    // A control set to a new value raises its own handler, which sends the value once more.
    SetSliderPosition(tbBright, Lcd.Brightness());
    SetSliderPosition(tbContrast, Lcd.Contrast());
    SetChecked(cbLight, Lcd.BackLight());
  } else {
    ShowMessageBox(L"Error while initialization!", L"Error");
  }
}

void TMainForm::Button2Click() {
  std::vector<std::string> lines;
  for (const std::wstring& line : TxtLines()) lines.push_back(ToAnsi(line));
  app::WriteLines(Lcd, lines);
}

void TMainForm::Button3Click() {
  app::FillWithCustomChar(Lcd, app::PackGrid([this](int row, int bit) {
                            HWND cell = FindComponent(app::CellName(row, bit));
                            return cell && ::SendMessageW(cell, BM_GETCHECK, 0, 0) == BST_CHECKED;
                          }));
}

void TMainForm::Button4Click() {
  Lcd.Done();
  ::DestroyWindow(window_);
}

void TMainForm::cbLightClick() {
  Lcd.SetBackLight(::SendMessageW(cbLight, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

void TMainForm::tbBrightChange() {
  Lcd.SetBrightness(static_cast<std::uint8_t>(SliderPosition(tbBright)));
}

void TMainForm::tbContrastChange() {
  Lcd.SetContrast(static_cast<std::uint8_t>(SliderPosition(tbContrast)));
}

}  // namespace quorvel::win32
