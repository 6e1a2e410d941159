// The main window's controls as ordinary Windows controls, built from the shared control table.
// Each control keeps its table name on its window (a window property holding a global atom), so
// the window's own look-ups, its tests and outside automation tools find it by name.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "quorvel/app/form_layout.h"
#include "win_font.h"

namespace quorvel::win32 {

// The window property that names a control; its value is a global atom holding the name.
inline constexpr wchar_t kNameProperty[] = L"Quorvel.Name";

// The window font at `dpi`: the table's face, 8 points, regular.
UniqueFont CreateWindowFont(int dpi);

// The Windows class and styles that stand for each kind of control of the table.
struct ControlClass {
  const wchar_t* class_name;
  DWORD style;
  DWORD ex_style;
};
ControlClass ClassOf(app::ControlKind kind);

// Creates every control of the table under `form`, at `dpi`, in `font`, with its caption and
// settings, named, and in the table's tab order. Group boxes pass their children's
// notifications on to `form`.
void BuildControls(HWND form, HINSTANCE instance, int dpi, HFONT font);

// The name a control was given, or empty.
std::string ControlName(HWND control);

// The control named `name` among the descendants of `root`, or null.
HWND FindControl(HWND root, std::string_view name);

// Gives back the names of the descendants of `root` (global atoms outlive the process).
void ForgetControlNames(HWND root);

// Gives a label the size its caption needs in its font, as a self-sizing label does.
void FitLabelToCaption(HWND label);

// A window's text.
std::wstring WindowText(HWND window);

}  // namespace quorvel::win32
