#include "main_form.h"

#include <commctrl.h>

#include "ask_box.h"
#include "controls.h"
#include "quorvel/app/form_layout.h"
#include "toggle_cell.h"
#include "win_procedure.h"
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

int SliderPosition(HWND slider) {
  return static_cast<int>(::SendMessageW(slider, TBM_GETPOS, 0, 0));
}

bool IsPushButton(HWND window) {
  wchar_t cls[16];
  if (!::GetClassNameW(window, cls, 16) || ::lstrcmpiW(cls, L"BUTTON") != 0) return false;
  const auto type = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The lines a multiline edit shows, word wrap included, an empty last line not counted.
std::vector<std::wstring> MemoLines(HWND memo) {
  std::vector<std::wstring> lines;
  const std::wstring text = WindowText(memo);
  const auto count = ::SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  for (LRESULT line = 0; line < count; ++line) {
    const auto start = ::SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const auto length = ::SendMessageW(memo, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    if (start < 0 || static_cast<size_t>(start) > text.size()) break;
    lines.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // an empty last line
  return lines;
}

}  // namespace

TMainForm::TMainForm(HINSTANCE instance, Options options)
    : controller_(*this),
      dpi_(options.dpi > 0 ? options.dpi : SystemDpi()),
      ends_program_(options.ends_program),
      font_(CreateWindowFont(dpi_)) {
  RegisterWindowClass(instance, OwnedWindowProc<TMainForm, &TMainForm::HandleMessage>);
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, Scale(app::kClientWidth, dpi_), Scale(app::kClientHeight, dpi_)};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  ::CreateWindowExW(0, kWindowClass, FromUtf8(app::kAppTitle).c_str(), kStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                    nullptr, instance, this);
  if (!window_) return;
  // The controls raise their rows' handlers through WM_COMMAND and WM_HSCROLL.
  BuildControls(window_, instance, dpi_, font_.get());
  dll = FindComponent("dll");
  for (const app::ControlInfo& control : app::MainFormControls()) {
    if (control.kind == app::ControlKind::Slider) {
      slider_positions_[FindComponent(control.name)] = app::kSliderInitial;
    }
  }
  controller_.ControlsBuilt();
  controller_.SetWaitView(this);
  input_block_.emplace(window_, [this] { return controller_.InDriverWork(); });
}

TMainForm::~TMainForm() {
  if (window_) ::DestroyWindow(window_);
}

LRESULT TMainForm::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      window_ = window;
      break;
    case WM_NCDESTROY:
      window_ = nullptr;
      return ::DefWindowProcW(window, message, wparam, lparam);
    case WM_SHOWWINDOW:
      // Only the first showing: restoring the window must not list the drivers again.
      if (wparam && !shown_) {
        shown_ = true;
        controller_.Raise(app::FormHandler::FormShow);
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
      if (static_cast<unsigned>(wparam) == dll_change_runs_) RaiseListHandler();
      return 0;
    case kShowBoundDriver: {
      // Left for another control of the window, not for a box or another window.
      HWND focus = ::GetFocus();
      if (controller_.BoundDriverPending() && focus != dll &&
          (focus == window_ || ::IsChild(window_, focus))) {
        controller_.ShowBoundDriver();
      }
      return 0;
    }
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_CLOSE:
      // Not while a driver call is out: the call comes back to this window.
      if (controller_.InDriverWork()) return 0;
      break;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void TMainForm::OnCommand(HWND control, UINT code) {
  if (control == dll) {
    OnListCommand(code);
  } else if (code == BN_CLICKED) {
    RaiseHandlerOf(control);
  }
}

void TMainForm::OnListCommand(UINT code) {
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
      if (controller_.BoundDriverPending()) ::PostMessageW(window_, kShowBoundDriver, 0, 0);
      break;
    case CBN_SELCHANGE:
      RaiseListHandler();
      break;
    default:
      break;
  }
}

void TMainForm::RaiseListHandler() {
  ++dll_change_runs_;
  RaiseHandlerOf(dll);
}

void TMainForm::RaiseHandlerOf(HWND control) {
  if (const app::ControlInfo* row = app::FindControlInfo(ControlName(control))) {
    controller_.Raise(row->handler);
  }
}

void TMainForm::OnSliderMoved(HWND slider) {
  // A track bar reports every step of a drag and its end; the handler runs when the position
  // has changed.
  const auto last = slider_positions_.find(slider);
  if (last == slider_positions_.end()) return;
  const int position = SliderPosition(slider);
  if (position == last->second) return;
  last->second = position;
  RaiseHandlerOf(slider);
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

std::vector<std::wstring> TMainForm::TxtLines() const {
  return MemoLines(FindComponent("Txt"));
}

std::string TMainForm::Text(std::string_view control) const {
  return ToAnsi(WindowText(FindComponent(control)));
}

void TMainForm::SetText(std::string_view control, const std::string& text) {
  HWND window = FindComponent(control);
  ::SetWindowTextW(window, FromAnsi(text).c_str());
  const app::ControlInfo* row = app::FindControlInfo(control);
  if (row && row->kind == app::ControlKind::Label) FitLabelToCaption(window);
}

bool TMainForm::Checked(std::string_view control) const {
  return ::SendMessageW(FindComponent(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TMainForm::SetChecked(std::string_view control, bool checked) {
  HWND box = FindComponent(control);
  const app::ControlInfo* row = app::FindControlInfo(control);
  if (row && row->kind == app::ControlKind::ToggleCell) {
    SetCellDown(box, checked);
    return;
  }
  if (Checked(control) == checked) return;
  ::SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  RaiseHandlerOf(box);
}

int TMainForm::Position(std::string_view control) const {
  return SliderPosition(FindComponent(control));
}

void TMainForm::SetPosition(std::string_view control, int position) {
  HWND slider = FindComponent(control);
  if (SliderPosition(slider) == position) return;
  ::SendMessageW(slider, TBM_SETPOS, TRUE, position);
  OnSliderMoved(slider);
}

void TMainForm::SetItems(std::string_view list, const std::vector<std::string>& items) {
  HWND box = FindComponent(list);
  ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : items) {
    ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromAnsi(name).c_str()));
  }
}

int TMainForm::ItemIndex(std::string_view list) const {
  return static_cast<int>(::SendMessageW(FindComponent(list), CB_GETCURSEL, 0, 0));
}

void TMainForm::SetItemIndex(std::string_view list, int index) {
  ::SendMessageW(FindComponent(list), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool TMainForm::HasKeyboard(std::string_view list) const {
  return ::GetFocus() == FindComponent(list);
}

std::vector<std::string> TMainForm::ShownLines(std::string_view memo) const {
  std::vector<std::string> lines;
  for (const std::wstring& line : MemoLines(FindComponent(memo))) lines.push_back(ToAnsi(line));
  return lines;
}

void TMainForm::ShowBox(const std::string& text, std::string_view caption) {
  const std::wstring shown = FromAnsi(text);
  if (message_box_) {
    message_box_(shown, FromUtf8(caption));
    return;
  }
  ::MessageBoxW(window_, shown.c_str(), FromUtf8(caption).c_str(), MB_OK | MB_ICONERROR);
}

void TMainForm::Close() {
  ::DestroyWindow(window_);
}

void TMainForm::ShowWaiting(const std::string& text) {
  ::SetWindowTextW(window_,
                   FromUtf8(std::string(app::kAppTitle) + " \xE2\x80\x93 " + text).c_str());
}

void TMainForm::RepaintNow() {
  // Paint, sent and posted messages only: a person's input stays out, and is dropped.
  MSG message;
  constexpr UINT kServed = PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE;
  while (::PeekMessageW(&message, nullptr, 0, 0, kServed)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop
      break;
    }
    // Input posted rather than typed or clicked comes with the posted messages: dropped too.
    if (TInputBlock::IsInputFor(window_, message)) continue;
    ::DispatchMessageW(&message);
  }
  TInputBlock::DropQueuedInput(window_);
}

bool TMainForm::AskEndDriver(const std::string& text) {
  const std::wstring shown = FromUtf8(text);
  if (ask_end_) return ask_end_(shown);
  return AskEndDriverBox(window_, shown, FromUtf8(app::kAppTitle));
}

void TMainForm::WaitOver() {
  ::SetWindowTextW(window_, FromUtf8(app::kAppTitle).c_str());
  TInputBlock::DropQueuedInput(window_);
}

}  // namespace quorvel::win32
