// The main window's controls, described once: every front end builds its widgets from this
// table, wires each control to the handler its row names, and the tests check the built window
// against it.
//
// The control names and the handler names are a promise: automation tools find the controls by
// these names, and the program's description speaks of the controls and their handlers by them.
// Renaming one breaks both; add new controls under new names instead.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::app {

enum class ControlKind {
  GroupBox,
  Label,
  DropDownList,
  Edit,
  Memo,
  Button,
  Slider,
  CheckBox,
  ToggleCell,
};

// The window's event handlers (TFormController runs them). FormShow is the window's own; every
// other handler is named by the one row of the control that raises it.
enum class FormHandler {
  None,
  FormShow,
  dllChange,
  Button1Click,
  Button2Click,
  Button3Click,
  Button4Click,
  cbLightClick,
  tbBrightChange,
  tbContrastChange,
};

struct ControlInfo {
  std::string name;
  ControlKind kind;
  std::string parent;  // empty: the window itself
  int left, top, width, height;
  std::string caption;  // UTF-8; a memo's lines are separated by "\n"
  int tab_order;        // among siblings; -1 for controls that take no focus
  // What a person's action on the control raises: a push button's or check box's click, a
  // slider's new position, the list's choice. Building the window from the table wires it.
  FormHandler handler = FormHandler::None;
};

// The window's client area at 96 pixels per inch.
inline constexpr int kClientWidth = 474;
inline constexpr int kClientHeight = 387;
inline constexpr std::string_view kAppTitle = "Quorvel Demo";
inline constexpr std::string_view kFontFamily = "Tahoma";
inline constexpr int kFontPixelHeight = 11;

// Both sliders: range, tick marks, steps and initial position.
inline constexpr int kSliderMin = 0;
inline constexpr int kSliderMax = 255;
inline constexpr int kSliderTickInterval = 20;
inline constexpr int kSliderSingleStep = 1;
inline constexpr int kSliderPageStep = 2;
inline constexpr int kSliderInitial = 128;
inline constexpr int kDropDownItemHeight = 13;

// The component's stored settings, applied when the window is created.
inline constexpr int kStoredSizeX = 16;
inline constexpr int kStoredSizeY = 2;
inline constexpr int kStoredLevel = 128;

// Every control, parents before their children, the 40 toggle cells included.
std::span<const ControlInfo> MainFormControls();

// The controls that take the keyboard focus, in the order Tab moves through them: siblings by
// their tab column, each container's controls right after it. Every front end chains its
// controls so, and its tests check the chain against this.
std::vector<std::string> TabOrder();

// The row of the control named `name`, or null.
const ControlInfo* FindControlInfo(std::string_view name);

// Name of the toggle cell for pixel row `row` (0..7) and bit `bit` (0..4), e.g. "sb04".
std::string CellName(int row, int bit);

}  // namespace quorvel::app
