/*
 * Shows a modal warning box over the parent and returns true only when "End driver" is clicked.
 */
#include "ask_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace quorvel::qt {

bool AskEndDriverBox(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* end = box.addButton(QStringLiteral("End driver"), QMessageBox::DestructiveRole);
  QPushButton* wait = box.addButton(QStringLiteral("Wait"), QMessageBox::RejectRole);
  // Wait is both the default and the Esc button, so Enter or Esc leaves the driver running and
  // returns false.
  box.setDefaultButton(wait);
  box.setEscapeButton(wait);
  box.exec();
  return box.clickedButton() == end;
}

}  // namespace quorvel::qt
