#include "form_builder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "classic_controls.h"
#include "classic_style.h"
#include "exit_when_shown.h"
#include "quorvel/app/form_layout.h"

#include "../resources/quorvel_icon_16.xpm"
#include "../resources/quorvel_icon_32.xpm"

namespace quorvel::qt {

namespace {

using app::ControlInfo;
using app::ControlKind;

// A toggle cell's face: nothing when up, a blue 15 x 15 square when down (all but the leftmost
// column and the bottom row of a 16 x 16 picture).
QIcon CellIcon() {
  QPixmap up(16, 16);
  up.fill(Qt::transparent);
  QPixmap down = up;
  QPainter painter(&down);
  painter.fillRect(1, 0, 15, 15, QColor(0, 38, 255));
  painter.end();
  QIcon icon;
  icon.addPixmap(up, QIcon::Normal, QIcon::Off);
  icon.addPixmap(down, QIcon::Normal, QIcon::On);
  icon.addPixmap(down, QIcon::Active, QIcon::On);
  return icon;
}

QWidget* CreateControl(const ControlInfo& control, QWidget* parent) {
  const QString caption = QString::fromStdString(control.caption);
  switch (control.kind) {
    case ControlKind::GroupBox:
      return new QGroupBox(caption, parent);
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);  // driver texts show as they are, never as markup
      return label;
    }
    case ControlKind::DropDownList:
      return new DropDownList(parent);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(caption, parent);
      // No limit of its own (Qt's default cuts at 32767 characters): the parameter field holds
      // all of a driver's default parameters, and Init sends all of it.
      edit->setMaxLength(std::numeric_limits<int>::max());
      return edit;
    }
    case ControlKind::Memo: {
      auto* memo = new QPlainTextEdit(caption, parent);
      memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setTabChangesFocus(true);
      return memo;
    }
    case ControlKind::Button:
      return new QPushButton(caption, parent);
    case ControlKind::Slider: {
      auto* slider = new TrackBar(parent);
      slider->setRange(app::kSliderMin, app::kSliderMax);
      slider->setTickInterval(app::kSliderTickInterval);
      slider->setTickPosition(QSlider::TicksBelow);
      slider->setSingleStep(app::kSliderSingleStep);
      slider->setPageStep(app::kSliderPageStep);
      slider->setValue(app::kSliderInitial);
      return slider;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(caption, parent);
      box->setChecked(true);
      return box;
    }
    case ControlKind::ToggleCell: {
      static const QIcon icon = CellIcon();
      auto* cell = new QToolButton(parent);
      cell->setCheckable(true);
      cell->setFocusPolicy(Qt::NoFocus);
      cell->setIcon(icon);
      cell->setIconSize(QSize(16, 16));
      return cell;
    }
  }
  return nullptr;
}

// Tab order: the table's (app::TabOrder).
void ChainTabOrder(const std::map<std::string, QWidget*>& widgets) {
  const std::vector<std::string> order = app::TabOrder();
  for (size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(widgets.at(order[i - 1]), widgets.at(order[i]));
  }
}

}  // namespace

void BuildControls(QWidget& form) {
  std::map<std::string, QWidget*> widgets;
  for (const ControlInfo& control : app::MainFormControls()) {
    QWidget* parent = control.parent.empty() ? &form : widgets.at(control.parent);
    QWidget* widget = CreateControl(control, parent);
    widget->setObjectName(QString::fromStdString(control.name));
    if (control.kind == ControlKind::Label) {
      widget->move(control.left, control.top);  // labels size themselves to their captions
      widget->adjustSize();
    } else {
      widget->setGeometry(control.left, control.top, control.width, control.height);
    }
    widgets[control.name] = widget;
  }
  ChainTabOrder(widgets);
}

QIcon ProgramIcon() {
  QIcon icon;
  icon.addPixmap(QPixmap(quorvel_icon_32));
  icon.addPixmap(QPixmap(quorvel_icon_16));
  return icon;
}

int DropDownRowHeight(const QFontMetrics& metrics) {
  return std::max(app::kDropDownItemHeight, metrics.height());
}

void SetUpApplication() {
  QuitWhenShownIfAsked();
  if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(new ClassicStyle(windows));  // the classic, unthemed look
  }
  QApplication::setApplicationName(QStringLiteral("QuorvelDemo"));
  QApplication::setDesktopFileName(QStringLiteral("quorvel-demo"));
  // No application display name: the platform would append it to every window title that does
  // not already end with it, and the "Error" box would be captioned "Error — Quorvel Demo". The
  // windows and boxes carry their full titles themselves.
}

QFont WindowFont() {
  // Decided once: asking the font database whether a family exists goes through the font
  // configuration's substitution rules every time, a millisecond each.
  static const QString family = [] {
    const QString tahoma = ToQString(app::kFontFamily);
    // styles() knows only installed families, without the configuration's aliases.
    if (!QFontDatabase::styles(tahoma).isEmpty()) return tahoma;
    // Debian's fonts-wine ships a Tahoma outside the font configuration's folders.
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(tahoma)) return tahoma;
    return QString();
  }();
  QFont font =
      family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
  font.setPixelSize(app::kFontPixelHeight);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace quorvel::qt
