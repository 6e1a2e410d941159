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
#include <exception>

#include "driver_text.h"
#include "form_builder.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/platform.h"

namespace quorvel::demo {

namespace {

template <typename T>
T* Control(QWidget& form, const char* name) {
  T* control = form.findChild<T*>(QString::fromLatin1(name));
  Q_ASSERT(control);
  return control;
}

void SetCaption(QLabel* label, const std::string& text) {
  label->setText(FromDriverText(text));
  label->adjustSize();
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(ToQString(app::kAppTitle));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  resize(app::kClientWidth, app::kClientHeight);
  BuildControls(*this);

  dll = Control<QComboBox>(*this, "dll");
  lDName = Control<QLabel>(*this, "lDName");
  lUsage = Control<QLabel>(*this, "lUsage");
  lDefParam = Control<QLabel>(*this, "lDefParam");
  eSizex = Control<QLineEdit>(*this, "eSizex");
  esizey = Control<QLineEdit>(*this, "esizey");
  eparams = Control<QLineEdit>(*this, "eparams");
  tbBright = Control<QSlider>(*this, "tbBright");
  tbContrast = Control<QSlider>(*this, "tbContrast");
  cbLight = Control<QCheckBox>(*this, "cbLight");
  Txt = Control<QPlainTextEdit>(*this, "Txt");
  Button1 = Control<QPushButton>(*this, "Button1");
  Button2 = Control<QPushButton>(*this, "Button2");
  Button3 = Control<QPushButton>(*this, "Button3");
  Button4 = Control<QPushButton>(*this, "Button4");

  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 5; ++bit) {
      const bool down = (app::kPresetCharacter[static_cast<size_t>(row)] >> bit) & 1;
      Control<QAbstractButton>(*this, app::CellName(row, bit).c_str())->setChecked(down);
    }
  }

  app::ApplyStoredSettings(Lcd);
  dll->installEventFilter(this);

  // activated, not currentIndexChanged: every choice by mouse or keyboard counts, also choosing
  // the same item again after its binding failed; filling the list raises nothing.
  connect(dll, &QComboBox::activated, this, [this] { RunHandler([this] { dllChange(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { RunHandler([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { RunHandler([this] { Button4Click(); }); });
  connect(cbLight, &QCheckBox::toggled, this, [this] { RunHandler([this] { cbLightClick(); }); });
  connect(tbBright, &QSlider::valueChanged, this,
          [this] { RunHandler([this] { tbBrightChange(); }); });
  connect(tbContrast, &QSlider::valueChanged, this,
          [this] { RunHandler([this] { tbContrastChange(); }); });
}

template <typename Handler>
void TMainForm::RunHandler(Handler handler) {
  ++runningHandlers_;
  try {
    handler();
  } catch (const std::exception& error) {
    ShowMessageBox(QString::fromLocal8Bit(app::ErrorBoxText(error.what())),
                   ToQString(app::kAppTitle));
  } catch (...) {
    ShowMessageBox(QString::fromStdString(app::ErrorBoxText("Unexpected error")),
                   ToQString(app::kAppTitle));
  }
  if (--runningHandlers_ > 0) return;
  const std::string fault = stackFaultNotice_.Take(Lcd);
  if (!fault.empty()) ShowMessageBox(QString::fromLocal8Bit(fault), ToQString(app::kAppTitle));
  if (journal_) {
    const std::string failure = journal_->TakeFailure();
    if (!failure.empty()) {
      ShowMessageBox(QString::fromLocal8Bit(failure), ToQString(app::kAppTitle));
    }
  }
}

void TMainForm::ShowMessageBox(const QString& text, const QString& caption) {
  if (messageBox_) {
    messageBox_(text, caption);
    return;
  }
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // a file named "<b>x.dll" keeps its "<b>"
  box.exec();
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first showing: restoring a minimised window must not list the drivers again.
  if (shown_) return;
  shown_ = true;
  RunHandler([this] { FormShow(); });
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
  QWidget::closeEvent(event);
  // Closing this window ends the program, even while a driver keeps windows of its own open.
  if (event->isAccepted()) QCoreApplication::quit();
}

void TMainForm::SetCallJournal(app::TCallJournal* journal) {
  journal_ = journal;
  Lcd.SetCallObserver(journal);
}

void TMainForm::FormShow() {
  AppFolder = driverFolder_.empty() ? platform::ProgramFolder() : driverFolder_;
  for (const std::string& name : app::ListDriverFiles(AppFolder)) {
    // Shown in the file system's encoding; the bytes themselves name the file.
    const QByteArray bytes = QByteArray::fromStdString(name);
    dll->addItem(QFile::decodeName(bytes), bytes);
  }
  dll->setCurrentIndex(-1);
}

void TMainForm::dllChange() {
  const int chosen = dll->currentIndex();
  if (chosen < 0) return;
  const std::string path = AppFolder + dll->itemData(chosen).toByteArray().toStdString();
  try {
    app::BindDriver(Lcd, path, journal_);
  } catch (...) {
    // The list names the driver that stays bound, not the one that failed; while it has the
    // keyboard, the person may still move on past the failed item.
    if (dll->hasFocus() || dll->view()->isVisible()) {
      showBoundWhenLeft_ = true;
    } else {
      ShowBoundDriver();
    }
    throw;
  }
  SetCaption(lDName, Lcd.DriverNameText());
  SetCaption(lUsage, Lcd.UsageText());
  SetCaption(lDefParam, Lcd.DefaultParamsText());
  eparams->setText(FromDriverText(Lcd.DefaultParamsText()));
}

void TMainForm::ShowBoundDriver() {
  showBoundWhenLeft_ = false;
  std::vector<std::string> items;
  for (int i = 0; i < dll->count(); ++i) {
    items.push_back(dll->itemData(i).toByteArray().toStdString());
  }
  dll->setCurrentIndex(app::BoundDriverItem(Lcd.DLLName(), AppFolder, items));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the list for another control of the window, not for a box or the list's own popup
  // (the widget taking the focus has it already).
  if (watched == dll && event->type() == QEvent::FocusOut && showBoundWhenLeft_) {
    QWidget* to = QApplication::focusWidget();
    if (to && to != dll && isAncestorOf(to)) ShowBoundDriver();
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::Button1Click() {
  Lcd.SetSizeX(app::SizeFieldToInt(ToDriverText(eSizex->text()), app::kStoredSizeX));
  Lcd.SetSizeY(app::SizeFieldToInt(ToDriverText(esizey->text()), app::kStoredSizeY));
  Lcd.SetStartParam(ToDriverText(eparams->text()));
  if (Lcd.Init()) {
    // A control set to a new value raises its own handler, which sends the value once more.
    tbBright->setValue(Lcd.Brightness());
    tbContrast->setValue(Lcd.Contrast());
    cbLight->setChecked(Lcd.BackLight());
  } else {
    ShowMessageBox(QStringLiteral("Error while initialization!"), QStringLiteral("Error"));
  }
}

QStringList TMainForm::TxtLines() const {
  QStringList lines;
  QTextDocument* document = Txt->document();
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

void TMainForm::Button2Click() {
  std::vector<std::string> lines;
  for (const QString& line : TxtLines()) lines.push_back(ToDriverText(line));
  app::WriteLines(Lcd, lines);
}

void TMainForm::Button3Click() {
  app::FillWithCustomChar(Lcd, app::PackGrid([this](int row, int bit) {
                            const auto* cell = findChild<QAbstractButton*>(
                                QString::fromStdString(app::CellName(row, bit)));
                            return cell && cell->isChecked();
                          }));
}

void TMainForm::Button4Click() {
  Lcd.Done();
  close();
}

void TMainForm::cbLightClick() {
  Lcd.SetBackLight(cbLight->isChecked());
}

void TMainForm::tbBrightChange() {
  Lcd.SetBrightness(static_cast<std::uint8_t>(tbBright->value()));
}

void TMainForm::tbContrastChange() {
  Lcd.SetContrast(static_cast<std::uint8_t>(tbContrast->value()));
}

}  // namespace quorvel::demo
