// Builds the main window's widgets from the shared control table.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <string_view>

namespace quorvel::qt {

// One of the window's fixed texts as a QString.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Creates every control of the table as a child of `form` (object name = control name), with
// its geometry, caption and settings, and chains the tab order.
void BuildControls(QWidget& form);

// The window icon: 32 x 32 and 16 x 16 pictures of a small character display.
QIcon ProgramIcon();

// Height of a row in a drop-down list's open list, for a font with these metrics.
int DropDownRowHeight(const QFontMetrics& metrics);

// The window font: Tahoma at 11 pixels where installed, the system's sans-serif otherwise.
QFont WindowFont();

// The application-wide settings the program starts with: the classic style and the names the
// program goes by; and, with QUORVEL_EXIT_WHEN_SHOWN=1 in the environment, the end of the
// program once its window is on the screen (exit_when_shown.h). Call once the QApplication
// exists.
void SetUpApplication();

}  // namespace quorvel::qt
