// Controls that act as the classic Windows ones do where Qt's differ: the drop-down list and the
// track bar.
#pragma once

#include <QComboBox>
#include <QSlider>
#include <optional>

namespace quorvel::qt {

class DropDownItemDelegate;

// A drop-down list whose open list is set up when it first opens: made at start-up, it would
// cost every start for a list that may never open.
//
// As the classic drop-down list does, a key that moves through the open list chooses the row it
// reaches at once, counted from the chosen row (from none, Down reaches the first); Qt's list
// only moves a highlight of its own there until Enter. The mouse still only highlights until a
// click.
class DropDownList : public QComboBox {
 public:
  explicit DropDownList(QWidget* parent);
  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<int> RowFor(int key) const;
  void Choose(int row);

  DropDownItemDelegate* delegate_ = nullptr;
};

// Keys move the thumb as on the classic track bar: Up and Page Up towards the minimum, as Left
// does, Down and Page Down towards the maximum. Qt's slider takes Up and Page Up the other way.
class TrackBar : public QSlider {
 public:
  explicit TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quorvel::qt
