// What the window's behaviour needs of a front end's window: its controls, reached by their
// names in the control table, and its boxes. TFormController speaks only to this; each toolkit's
// window implements it and forwards its toolkit's events to the controller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::app {

// Texts cross this interface as the driver receives them, one byte per character (the front
// end's text conversion), except box texts, which are in the system's 8-bit encoding (file names
// and error messages) and box captions, which are UTF-8 (the program's fixed texts).
class IFormView {
 public:
  virtual ~IFormView() = default;

  // An edit's text, or a label's caption.
  virtual std::string Text(std::string_view control) const = 0;
  // Sets an edit's text, or a label's caption (a label sizes itself to it).
  virtual void SetText(std::string_view control, const std::string& text) = 0;

  // A check box or toggle cell. Setting a new state raises the control's handler, as a person's
  // click does; setting the state it has raises nothing.
  virtual bool Checked(std::string_view control) const = 0;
  virtual void SetChecked(std::string_view control, bool checked) = 0;

  // A slider. Setting a new position raises the control's handler; the same position, nothing.
  virtual int Position(std::string_view control) const = 0;
  virtual void SetPosition(std::string_view control, int position) = 0;

  // A drop-down list: its items (file names, shown in the file system's encoding), the chosen
  // item (-1: none); choosing one here raises nothing.
  virtual void SetItems(std::string_view list, const std::vector<std::string>& items) = 0;
  virtual int ItemIndex(std::string_view list) const = 0;
  virtual void SetItemIndex(std::string_view list, int index) = 0;
  // The list has the keyboard: the focus, or its open list.
  virtual bool HasKeyboard(std::string_view list) const = 0;

  // The lines a memo shows, word wrap included, an empty last line not counted.
  virtual std::vector<std::string> ShownLines(std::string_view memo) const = 0;

  // A modal box with the error icon and an OK button, the text shown as plain text.
  virtual void ShowBox(const std::string& text, std::string_view caption) = 0;

  // Closes the window.
  virtual void Close() = 0;
};

}  // namespace quorvel::app
