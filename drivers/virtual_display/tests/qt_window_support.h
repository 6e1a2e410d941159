// What the Qt window suites of the virtual display look up alike.
#pragma once

#include <QApplication>
#include <QRect>
#include <QString>
#include <QWidget>

namespace quorvel::virtual_display::window_testing {

// The driver's window, once Init has made it.
inline QWidget* DriverWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QStringLiteral("VirtualDisplay")) return widget;
  }
  return nullptr;
}

// "x,y wxh", for a failure message.
inline QString Described(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height());
}

}  // namespace quorvel::virtual_display::window_testing
