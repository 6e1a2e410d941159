/*
 * Describes the main window as one table of controls: for each, its name, kind, parent, four
 * layout numbers, caption, tab order and the handler it raises. The custom character's grid of 8
 * rows by 5 bits is appended by loop. `MainFormControls` builds the table once and hands out a
 * span over it, and `TabOrder` and `FindControlInfo` only read it.
 */
#include "quorvel/app/form_layout.h"

#include <algorithm>
#include <vector>

namespace quorvel::app {

namespace {

std::vector<ControlInfo> BuildControls() {
  using K = ControlKind;
  using H = FormHandler;
  // A parent of "" puts a control on the form itself, where `TabOrder` starts. A tab order of -1
  // keeps a control out of `TabOrder`.
  std::vector<ControlInfo> controls = {
      {"GroupBox1", K::GroupBox, "", 8, 8, 225, 105, " 1. Select Driver DLL ", 0},
      {"Label1", K::Label, "GroupBox1", 8, 20, 21, 13, "DLL:", -1},
      {"lDName", K::Label, "GroupBox1", 8, 48, 62, 13, "Driver name:", -1},
      {"lUsage", K::Label, "GroupBox1", 8, 64, 34, 13, "Usage:", -1},
      {"lDefParam", K::Label, "GroupBox1", 8, 80, 77, 13, "Default params:", -1},
      {"dll", K::DropDownList, "GroupBox1", 32, 16, 185, 21, "", 0, H::dllChange},
      {"GroupBox2", K::GroupBox, "", 8, 120, 225, 97, " 2. Initialization ", 1},
      {"Label2", K::Label, "GroupBox2", 8, 20, 32, 13, "Size X:", -1},
      {"Label3", K::Label, "GroupBox2", 8, 44, 32, 13, "Size Y:", -1},
      {"Label4", K::Label, "GroupBox2", 8, 68, 39, 13, "Params:", -1},
      {"eSizex", K::Edit, "GroupBox2", 48, 16, 49, 21, "16", 0},
      {"esizey", K::Edit, "GroupBox2", 48, 40, 49, 21, "2", 1},
      {"eparams", K::Edit, "GroupBox2", 48, 64, 169, 21, "", 2},
      {"Button1", K::Button, "GroupBox2", 136, 24, 75, 25, "Init", 3, H::Button1Click},
      {"GroupBox3", K::GroupBox, "", 8, 224, 225, 113, " 3. LCD Setup  ", 2},
      {"Label5", K::Label, "GroupBox3", 8, 20, 54, 13, "Brightness:", -1},
      {"Label6", K::Label, "GroupBox3", 8, 52, 46, 13, "Contrast:", -1},
      {"tbBright", K::Slider, "GroupBox3", 64, 16, 153, 45, "", 0, H::tbBrightChange},
      {"tbContrast", K::Slider, "GroupBox3", 64, 48, 153, 45, "", 1, H::tbContrastChange},
      {"cbLight", K::CheckBox, "GroupBox3", 8, 88, 97, 17, "Back Light", 2, H::cbLightClick},
      {"GroupBox4", K::GroupBox, "", 240, 8, 225, 105, " 4. Write tet  ", 3},
      {"Label7", K::Label, "GroupBox4", 8, 20, 26, 13, "Text:", -1},
      {"Txt", K::Memo, "GroupBox4", 40, 16, 177, 49, "Quorvel Test\nBuilt by the Quorvel project",
       0},
      {"Button2", K::Button, "GroupBox4", 144, 72, 75, 25, "Write", 1, H::Button2Click},
      {"GroupBox5", K::GroupBox, "", 240, 120, 225, 217, " 5. Custom char  ", 4},
      {"Button3", K::Button, "GroupBox5", 144, 88, 75, 25, "\u0422\u0435\u0441\u0442", 0,
       H::Button3Click},
      {"Button4", K::Button, "", 200, 352, 75, 25, "Done", 5, H::Button4Click},
  };
  // The grid: bit 4 is the leftmost column.
  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 5; ++bit) {
      // The column runs right to left by bit: bit 4 is at x 12 and bit 0 at x 108. Row 7 is at y
      // 188. Cells have no tab stop, and their `None` handler makes `Raise` return without running
      // anything.
      controls.push_back({CellName(row, bit), K::ToggleCell, "GroupBox5", 12 + 24 * (4 - bit),
                          20 + 24 * row, 23, 22, "", -1, H::None});
    }
  }
  return controls;
}

}  // namespace

std::span<const ControlInfo> MainFormControls() {
  // A function-local static, built on the first call, so the returned span stays valid for the
  // rest of the program.
  static const std::vector<ControlInfo> controls = BuildControls();
  return controls;
}

std::vector<std::string> TabOrder() {
  std::vector<std::string> order;
  // The lambda takes itself as `self` to recurse, since a lambda cannot name itself. Depth first,
  // this gives dll, eSizex, esizey, eparams, Button1, tbBright, tbContrast, cbLight, Txt, Button2,
  // Button3 and then Button4, which has tab order 5 after the five group boxes.
  const auto visit = [&order](const auto& self, const std::string& parent) -> void {
    std::vector<const ControlInfo*> children;
    for (const ControlInfo& control : MainFormControls()) {
      if (control.parent == parent && control.tab_order >= 0) children.push_back(&control);
    }
    std::sort(children.begin(), children.end(), [](const ControlInfo* a, const ControlInfo* b) {
      return a->tab_order < b->tab_order;
    });
    for (const ControlInfo* child : children) {
      // A group box holds the focus for none of its own: it only orders its controls.
      if (child->kind != ControlKind::GroupBox) order.push_back(child->name);
      self(self, child->name);
    }
  };
  visit(visit, "");
  return order;
}

// A linear scan of the table; an unknown name gives null.
const ControlInfo* FindControlInfo(std::string_view name) {
  for (const ControlInfo& control : MainFormControls()) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

std::string CellName(int row, int bit) {
  // Row 0, bit 4 is "sb04". Rows 0–7 and bits 0–4 are single digits, so every cell's name is
  // distinct.
  return "sb" + std::to_string(row) + std::to_string(bit);
}

}  // namespace quorvel::app
