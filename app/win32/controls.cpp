#include "controls.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "toggle_cell.h"
#include "win_handles.h"
#include "win_procedure.h"
#include "win_text.h"

namespace quorvel::win32 {

namespace {

using app::ControlInfo;
using app::ControlKind;

// Control identifiers start above IDOK and IDCANCEL, which the dialog manager sends for Enter
// and Escape.
constexpr int kFirstControlId = 100;

// A group box is drawn by the standard class but is not a container of its own: what its
// children report goes to the window, and it paints the background they leave bare.
LRESULT CALLBACK GroupBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      return ::SendMessageW(::GetParent(window), message, wparam, lparam);
    case WM_CLOSE:
      return 0;  // a frame within the window, never closed by itself
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window, &client);
      ::FillRect(reinterpret_cast<HDC>(wparam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return CallBaseProc(window, message, wparam, lparam);
  }
}

// The memo keeps Enter for new lines but leaves Tab to move on to the next control, and Esc to
// the window (a multi-line edit that takes Esc asks its parent to close).
LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = CallBaseProc(window, message, wparam, lparam);
    const auto* key = reinterpret_cast<const MSG*>(lparam);
    const WPARAM pressed = key ? key->wParam : wparam;
    if (pressed == VK_TAB || pressed == VK_ESCAPE) {
      code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    }
    return code;
  }
  return CallBaseProc(window, message, wparam, lparam);
}

void NameControl(HWND control, const std::string& name) {
  const ATOM atom = ::GlobalAddAtomW(FromUtf8(name).c_str());
  ::SetPropW(control, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
}

std::wstring CaptionOf(const ControlInfo& control) {
  std::wstring caption = FromUtf8(control.caption);
  if (control.kind != ControlKind::Memo) return caption;
  std::wstring lines;  // the edit control breaks lines at CR LF
  for (wchar_t c : caption) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

void Configure(HWND control, const ControlInfo& info) {
  switch (info.kind) {
    case ControlKind::GroupBox:
      Subclass(control, GroupBoxProc);
      break;
    case ControlKind::Label:
      FitLabelToCaption(control);
      break;
    case ControlKind::Edit:
      // A driver's default parameters may be longer than the control's usual limit.
      ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
      break;
    case ControlKind::Memo:
      ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
      Subclass(control, MemoProc);
      break;
    case ControlKind::Slider:
      ::SendMessageW(control, TBM_SETRANGE, FALSE, MAKELPARAM(app::kSliderMin, app::kSliderMax));
      ::SendMessageW(control, TBM_SETTICFREQ, app::kSliderTickInterval, 0);
      ::SendMessageW(control, TBM_SETLINESIZE, 0, app::kSliderSingleStep);
      ::SendMessageW(control, TBM_SETPAGESIZE, 0, app::kSliderPageStep);
      ::SendMessageW(control, TBM_SETPOS, TRUE, app::kSliderInitial);
      break;
    case ControlKind::CheckBox:
      ::SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case ControlKind::ToggleCell:
      MakeToggleCell(control);
      break;
    case ControlKind::Button:
    case ControlKind::DropDownList:
      // The list's items take the font's line height: 13 pixels at 96 pixels per inch.
      break;
  }
}

// The dialog manager tabs through siblings in window order: put each parent's focusable
// children in the table's tab order.
void OrderTabStops(const std::map<std::string, HWND>& windows) {
  std::map<std::string, std::vector<const ControlInfo*>> by_parent;
  for (const ControlInfo& control : app::MainFormControls()) {
    if (control.tab_order >= 0) by_parent[control.parent].push_back(&control);
  }
  for (auto& [parent, children] : by_parent) {
    std::stable_sort(children.begin(), children.end(),
                     [](auto* a, auto* b) { return a->tab_order < b->tab_order; });
    HWND previous = HWND_TOP;
    for (const ControlInfo* child : children) {
      HWND window = windows.at(child->name);
      ::SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      previous = window;
    }
  }
}

}  // namespace

UniqueFont CreateWindowFont(int dpi) {
  return CreatePointFont(kWindowFontPoints, dpi, FromUtf8(app::kFontFamily));
}

ControlClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::GroupBox:
      return {L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case ControlKind::Label:
      // Driver texts show as they are: "&" is a character, not a mnemonic.
      return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case ControlKind::DropDownList:
      return {L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::Edit:
      return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::Memo:
      return {L"EDIT", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::Slider:
      return {TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP, 0};
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::ToggleCell:
      return {L"BUTTON", BS_OWNERDRAW, 0};
  }
  return {L"STATIC", 0, 0};
}

void BuildControls(HWND form, HINSTANCE instance, int dpi, HFONT font) {
  std::map<std::string, HWND> windows;
  int id = kFirstControlId;
  for (const ControlInfo& info : app::MainFormControls()) {
    const ControlClass cls = ClassOf(info.kind);
    HWND parent = info.parent.empty() ? form : windows.at(info.parent);
    // A drop-down list's height includes its list; the closed box takes the font's height.
    const int height = info.kind == ControlKind::DropDownList ? info.height * 8 : info.height;
    HWND control = ::CreateWindowExW(
        cls.ex_style, cls.class_name, CaptionOf(info).c_str(), WS_CHILD | WS_VISIBLE | cls.style,
        Scale(info.left, dpi), Scale(info.top, dpi), Scale(info.width, dpi), Scale(height, dpi),
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
    if (!control) continue;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    NameControl(control, info.name);
    Configure(control, info);
    windows[info.name] = control;
  }
  OrderTabStops(windows);
}

std::string ControlName(HWND control) {
  const auto atom =
      static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropW(control, kNameProperty)));
  if (!atom) return {};
  wchar_t name[256];
  const UINT length = ::GlobalGetAtomNameW(atom, name, 256);
  std::string narrow;
  for (UINT i = 0; i < length; ++i) narrow += static_cast<char>(name[i]);  // names are ASCII
  return narrow;
}

namespace {

struct NameSearch {
  std::string_view name;
  HWND found = nullptr;
};

BOOL CALLBACK MatchName(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<NameSearch*>(data);
  if (ControlName(child) != search->name) return TRUE;
  search->found = child;
  return FALSE;
}

BOOL CALLBACK ForgetName(HWND child, LPARAM) {
  const auto atom =
      static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::RemovePropW(child, kNameProperty)));
  if (atom) ::GlobalDeleteAtom(atom);
  return TRUE;
}

}  // namespace

HWND FindControl(HWND root, std::string_view name) {
  NameSearch search{name};
  ::EnumChildWindows(root, MatchName, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void ForgetControlNames(HWND root) {
  ::EnumChildWindows(root, ForgetName, 0);
}

void FitLabelToCaption(HWND label) {
  std::wstring text = WindowText(label);
  if (text.empty()) text = L" ";  // an empty label keeps the height of a line
  WindowDC dc(label);
  ScopedSelect font(dc.get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT bounds{};
  ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  ::SetWindowPos(label, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace quorvel::win32
