#include "main_form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextLayout>

#include "ask_box.h"
#include "driver_text.h"
#include "form_builder.h"
#include "quorvel/app/form_layout.h"

namespace quorvel::qt {

namespace {

// The lines a memo shows, word wrap included, an empty last line not counted.
QStringList MemoLines(const QPlainTextEdit& memo) {
  QStringList lines;
  QTextDocument* document = memo.document();
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (!block.next().isValid() && text.isEmpty()) break;  // an empty last line does not count
    if (layout) layout->ensureBlockLayout(block);
    const QTextLayout* lineLayout = block.layout();
    if (!lineLayout || lineLayout->lineCount() == 0) {
      lines << text;
      continue;
    }
    for (int i = 0; i < lineLayout->lineCount(); ++i) {
      const QTextLine line = lineLayout->lineAt(i);
      lines << text.mid(line.textStart(), line.textLength());
    }
  }
  return lines;
}

}  // namespace

template <typename T>
T* TMainForm::Control(std::string_view name) const {
  T* control = findChild<T*>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  Q_ASSERT(control);
  return control;
}

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), controller_(*this) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ToQString(app::kAppTitle));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  resize(app::kClientWidth, app::kClientHeight);
  BuildControls(*this);
  dll = Control<QComboBox>("dll");
  dll->installEventFilter(this);
  controller_.ControlsBuilt();
  controller_.SetWaitView(this);
  WireHandlers();
  // Sees this window's input before its widgets do, also inside an event loop a driver runs.
  qApp->installEventFilter(this);
}

void TMainForm::WireHandlers() {
  using app::ControlKind;
  for (const app::ControlInfo& control : app::MainFormControls()) {
    if (control.handler == app::FormHandler::None) continue;
    const auto raise = [this, handler = control.handler] { controller_.Raise(handler); };
    switch (control.kind) {
      case ControlKind::DropDownList:
        // activated, not currentIndexChanged: every choice by mouse or keyboard counts, also
        // choosing the same item again after its binding failed; filling the list raises nothing.
        connect(Control<QComboBox>(control.name), &QComboBox::activated, this, raise);
        break;
      case ControlKind::Button:
        connect(Control<QPushButton>(control.name), &QPushButton::clicked, this, raise);
        break;
      case ControlKind::CheckBox:
        connect(Control<QCheckBox>(control.name), &QCheckBox::toggled, this, raise);
        break;
      case ControlKind::Slider:
        connect(Control<QSlider>(control.name), &QSlider::valueChanged, this, raise);
        break;
      case ControlKind::GroupBox:
      case ControlKind::Label:
      case ControlKind::Edit:
      case ControlKind::Memo:
      case ControlKind::ToggleCell:
        qFatal("control %s cannot raise a handler", control.name.c_str());
    }
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing: restoring a minimised window must not list the drivers again.
  if (shown_) return;
  shown_ = true;
  controller_.Raise(app::FormHandler::FormShow);
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // A button that is not a dialog's passes Enter on to its window.
  auto* button = qobject_cast<QPushButton*>(focusWidget());
  if (button && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Not while a driver call is out: the call comes back to this window.
  if (controller_.InDriverWork()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
  // Closing this window ends the program, even while a driver keeps windows of its own open.
  if (event->isAccepted()) QCoreApplication::quit();
}

bool TMainForm::IsInputDuringDriverWork(QObject* watched, QEvent* event) const {
  if (!controller_.InDriverWork() || !watched->isWidgetType()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      break;
    default:
      return false;
  }
  // This window's own widgets only: a driver's windows, and the boxes, stay usable.
  return static_cast<QWidget*>(watched)->window() == this;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (IsInputDuringDriverWork(watched, event)) return true;
  // Leaving the list for another control of the window, not for a box or the list's own popup
  // (the widget taking the focus has it already).
  if (watched == dll && event->type() == QEvent::FocusOut && controller_.BoundDriverPending()) {
    QWidget* to = QApplication::focusWidget();
    if (to && to != dll && isAncestorOf(to)) controller_.ShowBoundDriver();
  }
  return QWidget::eventFilter(watched, event);
}

QStringList TMainForm::TxtLines() const {
  return MemoLines(*Control<QPlainTextEdit>("Txt"));
}

std::string TMainForm::Text(std::string_view control) const {
  if (auto* label = qobject_cast<QLabel*>(Control<QWidget>(control))) {
    return ToDriverText(label->text());
  }
  return ToDriverText(Control<QLineEdit>(control)->text());
}

void TMainForm::SetText(std::string_view control, const std::string& text) {
  if (auto* label = qobject_cast<QLabel*>(Control<QWidget>(control))) {
    label->setText(FromDriverText(text));
    label->adjustSize();
    return;
  }
  Control<QLineEdit>(control)->setText(FromDriverText(text));
}

bool TMainForm::Checked(std::string_view control) const {
  return Control<QAbstractButton>(control)->isChecked();
}

void TMainForm::SetChecked(std::string_view control, bool checked) {
  // toggled, and so the handler, follows only a change.
  Control<QAbstractButton>(control)->setChecked(checked);
}

int TMainForm::Position(std::string_view control) const {
  return Control<QSlider>(control)->value();
}

void TMainForm::SetPosition(std::string_view control, int position) {
  // valueChanged, and so the handler, follows only a change.
  Control<QSlider>(control)->setValue(position);
}

void TMainForm::SetItems(std::string_view list, const std::vector<std::string>& items) {
  auto* box = Control<QComboBox>(list);
  box->clear();
  for (const std::string& name : items) {
    // Shown in the file system's encoding; the bytes themselves name the file.
    const QByteArray bytes = QByteArray::fromStdString(name);
    box->addItem(QFile::decodeName(bytes), bytes);
  }
}

int TMainForm::ItemIndex(std::string_view list) const {
  return Control<QComboBox>(list)->currentIndex();
}

void TMainForm::SetItemIndex(std::string_view list, int index) {
  Control<QComboBox>(list)->setCurrentIndex(index);
}

bool TMainForm::HasKeyboard(std::string_view list) const {
  auto* box = Control<QComboBox>(list);
  return box->hasFocus() || box->view()->isVisible();
}

std::vector<std::string> TMainForm::ShownLines(std::string_view memo) const {
  std::vector<std::string> lines;
  for (const QString& line : MemoLines(*Control<QPlainTextEdit>(memo))) {
    lines.push_back(ToDriverText(line));
  }
  return lines;
}

void TMainForm::ShowBox(const std::string& text, std::string_view caption) {
  const QString shown = QString::fromLocal8Bit(text);
  if (message_box_) {
    message_box_(shown, ToQString(caption));
    return;
  }
  QMessageBox box(QMessageBox::Critical, ToQString(caption), shown, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // a file named "<b>x.dll" keeps its "<b>"
  box.exec();
}

void TMainForm::Close() {
  close();
}

void TMainForm::ShowWaiting(const std::string& text) {
  setWindowTitle(ToQString(app::kAppTitle) + QStringLiteral(" \u2013 ") +
                 QString::fromStdString(text));
}

void TMainForm::RepaintNow() {
  // Input stays queued by Qt until WaitOver drops it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TMainForm::AskEndDriver(const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (ask_end_) return ask_end_(shown);
  return AskEndDriverBox(this, shown, ToQString(app::kAppTitle));
}

void TMainForm::WaitOver() {
  setWindowTitle(ToQString(app::kAppTitle));
  // The input Qt held back during the wait arrives now, while the driver work still counts as
  // under way, so that the filter drops it rather than running it after the call.
  QCoreApplication::processEvents();
}

}  // namespace quorvel::qt
