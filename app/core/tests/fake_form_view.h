// A window for the controller's suite: the controls as plain values, set up as the front ends
// build them from the table.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/app/form_controller.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_view.h"

namespace quorvel::app {

// Setting a check box or slider to a new value raises its row's handler, as the real controls do.
class FakeView : public IFormView {
  // A control's state by its name; a name the table does not have is a fault of the controller.
  template <typename Map>
  static auto& Find(Map& map, std::string_view name) {
    // The maps are declared with std::less<>, so find takes the string_view as it is and no
    // std::string is built for a lookup.
    const auto found = map.find(name);
    if (found == map.end()) throw std::logic_error("no such control: " + std::string(name));
    return found->second;
  }

 public:
  struct Box {
    std::string text;
    std::string caption;
  };

  // Gives each row of the table the state its control starts with. Labels and edits get their
  // caption, check boxes start ticked, toggle cells clear, sliders at kSliderInitial, and the memo
  // is split into lines. Group boxes, lists and buttons keep no state here, so Find throws for
  // them.
  FakeView() {
    for (const ControlInfo& control : MainFormControls()) {
      switch (control.kind) {
        case ControlKind::Label:
        case ControlKind::Edit:
          texts[control.name] = control.caption;
          break;
        case ControlKind::CheckBox:
          checked[control.name] = true;
          break;
        case ControlKind::ToggleCell:
          checked[control.name] = false;
          break;
        case ControlKind::Slider:
          positions[control.name] = kSliderInitial;
          break;
        case ControlKind::Memo:
          SetMemo(control.caption);
          break;
        case ControlKind::GroupBox:
        case ControlKind::DropDownList:
        case ControlKind::Button:
          break;
      }
    }
  }

  // Stays null until a test sets it. The private Raise skips while it is null, but Click, Choose
  // and MoveSlider call through it, so they need it set.
  TFormController* controller = nullptr;
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, bool, std::less<>> checked;
  std::map<std::string, int, std::less<>> positions;
  std::vector<std::string> items;
  // -1 is the list with no item chosen. SetItemIndex and ItemIndex hand it through unchanged.
  int index = -1;
  bool list_has_keyboard = false;
  std::vector<std::string> memo;
  std::vector<Box> boxes;
  // Counts the Close calls, so a test can tell a close that happened twice.
  int closed = 0;

  // The memo's lines as shown, "\n" between them.
  void SetMemo(const std::string& text) {
    memo.clear();
    size_t start = 0;
    // "ab\ncd" gives "ab" and "cd"; "ab\n" gives only "ab", since a trailing newline adds no empty
    // line. "" gives no lines and "\n" gives one empty line.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      memo.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) memo.push_back(text.substr(start));
  }

  // A person's actions: each raises what its control's row names.
  void Click(const std::string& name) {
    // Only check boxes and toggle cells flip before the handler runs. A button has no state and
    // just raises. Unlike SetChecked, a click raises every time.
    if (checked.contains(name)) checked[name] = !checked[name];
    controller->Raise(FindControlInfo(name)->handler);
  }
  // The item is not range-checked, and choosing the item already chosen raises the handler again.
  void Choose(int item) {
    index = item;
    controller->Raise(FindControlInfo("dll")->handler);
  }
  void MoveSlider(const std::string& name, int position) {
    // at throws out_of_range for a name with no slider, not Find's logic_error.
    positions.at(name) = position;
    controller->Raise(FindControlInfo(name)->handler);
  }

  std::string Text(std::string_view control) const override { return Find(texts, control); }
  void SetText(std::string_view control, const std::string& text) override {
    Find(texts, control) = text;
  }
  bool Checked(std::string_view control) const override { return Find(checked, control); }
  void SetChecked(std::string_view control, bool value) override {
    bool& state = Find(checked, control);
    // A control that already holds the value sends nothing, which the controller's tests rely on.
    if (state == value) return;
    state = value;
    Raise(control);
  }
  int Position(std::string_view control) const override { return Find(positions, control); }
  void SetPosition(std::string_view control, int position) override {
    int& state = Find(positions, control);
    if (state == position) return;
    state = position;
    Raise(control);
  }
  void SetItems(std::string_view list, const std::vector<std::string>& names) override {
    // EXPECT_EQ records a failure and goes on, so a wrong list name fails the test without
    // stopping it.
    EXPECT_EQ(list, "dll");
    items = names;
  }
  int ItemIndex(std::string_view list) const override {
    EXPECT_EQ(list, "dll");
    return index;
  }
  void SetItemIndex(std::string_view list, int item) override {
    EXPECT_EQ(list, "dll");
    index = item;
  }
  bool HasKeyboard(std::string_view list) const override {
    EXPECT_EQ(list, "dll");
    return list_has_keyboard;
  }
  std::vector<std::string> ShownLines(std::string_view control) const override {
    EXPECT_EQ(control, "Txt");
    return memo;
  }
  void ShowBox(const std::string& text, std::string_view caption) override {
    boxes.push_back({text, std::string(caption)});
  }
  void Close() override { ++closed; }

 private:
  void Raise(std::string_view control) {
    // Skipped while no controller is wired, so values set before wiring raise nothing.
    if (controller) controller->Raise(FindControlInfo(control)->handler);
  }
};

}  // namespace quorvel::app
