#include "classic_controls.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "form_builder.h"

namespace quorvel::qt {

// The list's rows: the designed item height, or the font's height where that is more.
class DropDownItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(DropDownRowHeight(option.fontMetrics));
    return size;
  }

  // Only the chosen row is marked: the list opens with its first row current but nothing
  // chosen, and a focus frame there would read as a choice.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    if (!(plain.state & QStyle::State_Selected)) plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
  }
};

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
}

void DropDownList::showPopup() {
  if (!delegate_) {
    delegate_ = new DropDownItemDelegate(this);
    setItemDelegate(delegate_);
    view()->installEventFilter(this);
  }
  QComboBox::showPopup();
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
      return QComboBox::eventFilter(watched, event);
    }
    if (const std::optional<int> row = RowFor(key->key())) {
      Choose(*row);
      return true;
    }
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
      // A letter: the list finds the row as it handles the key, after this filter.
      QMetaObject::invokeMethod(
          this, [this] { Choose(view()->currentIndex().row()); }, Qt::QueuedConnection);
    }
  }
  return QComboBox::eventFilter(watched, event);
}

std::optional<int> DropDownList::RowFor(int key) const {
  const int last = count() - 1;
  const int now = currentIndex();
  const int page = std::max(1, maxVisibleItems() - 1);
  switch (key) {
    case Qt::Key_Down:
      return std::min(last, now + 1);
    case Qt::Key_Up:
      return std::max(0, now - 1);
    case Qt::Key_PageDown:
      return std::min(last, std::max(0, now + page));
    case Qt::Key_PageUp:
      return std::max(0, now - page);
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return last;
    default:
      return std::nullopt;
  }
}

void DropDownList::Choose(int row) {
  if (!view()->isVisible() || row < 0 || row >= count() || row == currentIndex()) return;
  view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
  setCurrentIndex(row);
  emit activated(row);  // as for a choice with the list closed
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      triggerAction(SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      triggerAction(SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      triggerAction(SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      triggerAction(SliderPageStepAdd);
      break;
    default:
      QSlider::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace quorvel::qt
