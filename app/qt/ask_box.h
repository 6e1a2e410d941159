// The box that asks whether to end a driver whose call has not returned.
#pragma once

#include <QString>

class QWidget;

namespace quorvel::qt {

// A modal box over `parent` with `text` as plain text, a warning icon and the buttons
// "End driver" and "Wait" ("Wait" the default, and Esc): true for "End driver".
bool AskEndDriverBox(QWidget* parent, const QString& text, const QString& caption);

}  // namespace quorvel::qt
