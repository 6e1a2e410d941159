// The real TMainForm, driven headless through its controls, against recording drivers placed in
// the program's folder.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "form_builder.h"
#include "main_form.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "test_support.h"

using quorvel::demo::TMainForm;
using quorvel::testing::DriverPath;
using quorvel::testing::Recorder;

namespace {

// Test drivers copied beside the program, under the names the window lists.
struct PlacedDriver {
  const char* fixture;
  const char* file;
};
constexpr PlacedDriver kPlaced[] = {
    {"rec_full", "recorder.dll"},
    {"rec_no_setposition", "bad_recorder.dll"},
    {"rec_init_fails", "failing_recorder.dll"},
    {"rec_own_codes", "zero_codes_recorder.dll"},
    {"rec_long_params", "long_params_recorder.dll"},
};

using quorvel::platform::ProgramFolder;

void PlaceDrivers() {
  for (const PlacedDriver& driver : kPlaced) {
    // Copy, then rename over: never rewrite a file some process may have mapped.
    const std::filesystem::path target = ProgramFolder() + driver.file;
    const std::filesystem::path partial = target.string() + ".partial";
    std::filesystem::copy_file(DriverPath(driver.fixture), partial,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(partial, target);
  }
}

struct Box {
  QString text;
  QString caption;
};

QStringList Calls(const Recorder& recorder) {
  QStringList calls;
  for (const std::string& call : recorder.Calls()) calls << QString::fromStdString(call);
  return calls;
}

QString Repeat(const QString& text, int count) {
  return text.repeated(count);
}

// A journal's lines with each line's duration checked and cut off.
QStringList JournalCalls(const std::string& path) {
  static const QRegularExpression timed(QStringLiteral("^(.*)  [0-9]+\\.[0-9] (\u00b5s|ms|s)$"));
  std::ifstream in(path, std::ios::binary);
  QStringList calls;
  for (std::string line; std::getline(in, line);) {
    const QString text = QString::fromStdString(line);
    const QRegularExpressionMatch match = timed.match(text);
    calls << (text.startsWith('#') ? text
              : match.hasMatch()   ? match.captured(1)
                                   : "untimed: " + text);
  }
  return calls;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TMainForm> form_;
  QList<Box> boxes_;
  std::optional<Recorder> recorder_;

  template <typename T>
  T* Find(const char* name) {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }

  // Chooses a driver by keyboard, as a person would: every item passed over is bound.
  void Choose(const QString& file) {
    auto* dll = Find<QComboBox>("dll");
    const int target = dll->findText(file);
    QVERIFY2(target >= 0, qPrintable(file));
    dll->setFocus();
    while (dll->currentIndex() != target) {
      QTest::keyClick(dll, dll->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
  }

  void Click(const char* button) {
    QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
  }

  QString RecorderPath(const char* file) const {
    return QString::fromStdString(form_->AppFolder + file);
  }

 private slots:
  void initTestCase() {
    quorvel::demo::SetUpApplication();
    PlaceDrivers();
  }

  void init() {
    recorder_.emplace(Recorder::AtPath(ProgramFolder() + "recorder.dll"));
    boxes_.clear();
    form_ = std::make_unique<TMainForm>();
    form_->SetMessageBox([this](const QString& text, const QString& caption) {
      boxes_.append({text, caption});
    });
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() { form_.reset(); }

  void startsWithTheDesignedState() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quorvel Demo"));
    QCOMPARE(form_->size(), QSize(474, 387));
    auto* dll = Find<QComboBox>("dll");
    QCOMPARE(dll->currentIndex(), -1);
    for (const PlacedDriver& driver : kPlaced) QVERIFY(dll->findText(driver.file) >= 0);
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Driver name:"));
    QCOMPARE(Find<QLabel>("lUsage")->text(), QStringLiteral("Usage:"));
    QCOMPARE(Find<QLabel>("lDefParam")->text(), QStringLiteral("Default params:"));
    QCOMPARE(form_->AppFolder, ProgramFolder());

    QCOMPARE(form_->Lcd.SizeX(), 16);
    QCOMPARE(form_->Lcd.SizeY(), 2);
    QCOMPARE(form_->Lcd.Contrast(), 128);
    QCOMPARE(form_->Lcd.Brightness(), 128);
    QVERIFY(form_->Lcd.BackLight());
    QCOMPARE(form_->Lcd.DLLName(), std::string());

    QCOMPARE(Find<QSlider>("tbBright")->value(), 128);
    QCOMPARE(Find<QSlider>("tbContrast")->value(), 128);
    QVERIFY(Find<QCheckBox>("cbLight")->isChecked());
    QCOMPARE(form_->TxtLines().first(), QStringLiteral("Quorvel Test"));

    const auto preset = quorvel::app::PackGrid([this](int row, int bit) {
      return Find<QAbstractButton>(quorvel::app::CellName(row, bit).c_str())->isChecked();
    });
    QCOMPARE(preset, quorvel::app::kPresetCharacter);
  }

  void controlsMatchTheTable() {
    for (const auto& control : quorvel::app::MainFormControls()) {
      const QString name = QString::fromStdString(control.name);
      auto* widget = form_->findChild<QWidget*>(name);
      QVERIFY2(widget, qPrintable(name));
      const QString parent = control.parent.empty() ? QStringLiteral("MainForm")
                                                    : QString::fromStdString(control.parent);
      QCOMPARE(widget->parentWidget()->objectName(), parent);
      QCOMPARE(widget->pos(), QPoint(control.left, control.top));
      const QString caption = QString::fromStdString(control.caption);
      using K = quorvel::app::ControlKind;
      switch (control.kind) {
        case K::Label:
          QCOMPARE(qobject_cast<QLabel*>(widget)->text(), caption);
          continue;  // labels size themselves
        case K::GroupBox:
          QCOMPARE(qobject_cast<QGroupBox*>(widget)->title(), caption);
          break;
        case K::Button:
        case K::CheckBox:
          QCOMPARE(qobject_cast<QAbstractButton*>(widget)->text(), caption);
          break;
        case K::Edit:
          QCOMPARE(qobject_cast<QLineEdit*>(widget)->text(), caption);
          break;
        case K::Memo:
          QCOMPARE(qobject_cast<QPlainTextEdit*>(widget)->toPlainText(), caption);
          break;
        case K::DropDownList:
          QVERIFY(qobject_cast<QComboBox*>(widget));
          break;
        case K::Slider: {
          auto* slider = qobject_cast<QSlider*>(widget);
          QVERIFY(slider);
          QCOMPARE(slider->orientation(), Qt::Horizontal);
          QCOMPARE(slider->minimum(), 0);
          QCOMPARE(slider->maximum(), 255);
          QCOMPARE(slider->tickInterval(), 20);
          QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
          QCOMPARE(slider->singleStep(), 1);
          QCOMPARE(slider->pageStep(), 2);
          QCOMPARE(slider->value(), 128);
          break;
        }
        case K::ToggleCell:
          QVERIFY(qobject_cast<QToolButton*>(widget)->isCheckable());
          QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
          break;
      }
      QCOMPARE(widget->size(), QSize(control.width, control.height));
    }
    QCOMPARE(Find<QPushButton>("Button3")->text(), QString::fromUtf8("\u0422\u0435\u0441\u0442"));
    QCOMPARE(Find<QGroupBox>("GroupBox3")->title(), QStringLiteral(" 3. LCD Setup  "));
  }

  void tabOrderFollowsTheTable() {
    const QStringList expected = {"dll",     "eSizex",   "esizey",     "eparams",
                                  "Button1", "tbBright", "tbContrast", "cbLight",
                                  "Txt",     "Button2",  "Button3",    "Button4"};
    QWidget* widget = Find<QWidget>("dll");
    QStringList order;
    do {
      if (widget->focusPolicy() & Qt::TabFocus && expected.contains(widget->objectName())) {
        order << widget->objectName();
      }
      widget = widget->nextInFocusChain();
    } while (widget && widget->objectName() != QStringLiteral("dll"));
    QCOMPARE(order, expected);
  }

  void typicalRunReachesTheDriverInOrder() {
    Choose(QStringLiteral("recorder.dll"));
    boxes_.clear();  // items passed over on the way may have failed to bind
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_full"));
    QCOMPARE(Find<QLabel>("lUsage")->text(), QStringLiteral("Any text; it is only recorded"));
    QCOMPARE(Find<QLabel>("lDefParam")->text(), QStringLiteral("rec:1"));
    QCOMPARE(Find<QLineEdit>("eparams")->text(), QStringLiteral("rec:1"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "recorder.dll");
    QCOMPARE(Calls(*recorder_), QStringList({"DriverName()", "Usage()", "DefaultParameters()"}));

    recorder_->Reset();
    Click("Button1");
    QCOMPARE(Calls(*recorder_),
             QStringList({"Init(16,2,\"rec:1\",flag=0)", "SetContrast(128)", "SetBrightness(128)",
                          "SetBacklight(1)", "CustomCharIndex(1)", "CustomCharIndex(2)",
                          "CustomCharIndex(3)", "CustomCharIndex(4)", "CustomCharIndex(5)",
                          "CustomCharIndex(6)", "CustomCharIndex(7)", "CustomCharIndex(8)"}));

    recorder_->Reset();
    QTest::keyClick(Find<QSlider>("tbBright"), Qt::Key_Right);
    QTest::keyClick(Find<QSlider>("tbContrast"), Qt::Key_PageDown);
    Click("cbLight");
    QCOMPARE(Calls(*recorder_),
             QStringList({"SetBrightness(129)", "SetContrast(130)", "SetBacklight(0)"}));

    recorder_->Reset();
    Find<QPlainTextEdit>("Txt")->setPlainText(QStringLiteral("abc\n01234567890123456789"));
    Click("Button2");
    QCOMPARE(Calls(*recorder_),
             QStringList({"SetPosition(1,1)", "Write(\"abc" + Repeat(" ", 13) + "\")",
                          "SetPosition(1,2)", "Write(\"0123456789012345\")"}));

    recorder_->Reset();
    Click("Button3");
    const QString row = "Write(\"" + Repeat("\\xC9", 16) + "\")";  // CharCodes[0] is 201
    QCOMPARE(Calls(*recorder_), QStringList({"CustomChar(1,[4,10,10,21,21,10,10,4])",
                                             "SetPosition(1,1)", row, "SetPosition(1,2)", row}));

    recorder_->Reset();
    Click("Button4");
    QCOMPARE(Calls(*recorder_), QStringList({"Done()"}));
    QVERIFY(!form_->isVisible());
    QVERIFY(boxes_.isEmpty());
  }

  void bindingFailureKeepsTheLabelsAndShowsTheError() {
    // failing_recorder.dll sits right after bad_recorder.dll: one key press up reaches it.
    Choose(QStringLiteral("failing_recorder.dll"));
    Find<QLineEdit>("eparams")->setText(QStringLiteral("edited"));
    boxes_.clear();

    QTest::keyClick(Find<QComboBox>("dll"), Qt::Key_Up);
    QCOMPARE(Find<QComboBox>("dll")->currentText(), QStringLiteral("bad_recorder.dll"));
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, "Wrong dll file \"" + RecorderPath("bad_recorder.dll") + "\"");
    QCOMPARE(boxes_[0].caption, QStringLiteral("Quorvel Demo"));
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_init_fails"));
    QCOMPARE(Find<QLabel>("lUsage")->text(), QStringLiteral("Any text; it is only recorded"));
    QCOMPARE(Find<QLabel>("lDefParam")->text(), QStringLiteral("rec:1"));
    QCOMPARE(Find<QLineEdit>("eparams")->text(), QStringLiteral("edited"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "failing_recorder.dll");

    // Choosing the same failing file again from the list retries and reports again.
    boxes_.clear();
    auto* dll = Find<QComboBox>("dll");
    dll->showPopup();
    QAbstractItemView* view = dll->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(dll->model()->index(dll->currentIndex(), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, "Wrong dll file \"" + RecorderPath("bad_recorder.dll") + "\"");
    QVERIFY(form_->isVisible());

    // Once the list is left for another control, it names the driver that stays bound, which
    // Init then reaches.
    QCOMPARE(dll->currentText(), QStringLiteral("bad_recorder.dll"));
    Find<QLineEdit>("eSizex")->setFocus();
    QCOMPARE(dll->currentText(), QStringLiteral("failing_recorder.dll"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "failing_recorder.dll");
  }

  // A journal that cannot be written is told once, in a box, and the driver is still driven.
  void journalThatCannotBeWrittenIsToldOnceInABox() {
    std::string error;
    auto journal = quorvel::app::TCallJournal::Open("/dev/full", error);
    if (!journal) QSKIP("no /dev/full");
    form_->SetCallJournal(journal.get());
    Choose(QStringLiteral("recorder.dll"));
    Click("Button1");
    Click("Button2");
    form_->SetCallJournal(nullptr);
    int told = 0;
    for (const Box& box : boxes_) {
      if (box.text.startsWith(QStringLiteral("Could not write the call journal \"/dev/full\": "))) {
        ++told;
        QCOMPARE(box.caption, QStringLiteral("Quorvel Demo"));
      }
    }
    QCOMPARE(told, 1);
    QVERIFY(Calls(*recorder_).contains(QStringLiteral("Write(\"Quorvel Test    \")")));
  }

  // A failure while the list does not have the keyboard shows the bound driver at once; with no
  // driver bound, no item.
  void bindingFailureOutsideTheListShowsTheBoundDriverAtOnce() {
    auto* dll = Find<QComboBox>("dll");
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setFocus();
    boxes_.clear();
    QTest::keyClick(dll, Qt::Key_Home);  // delivered without the focus moving
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(dll->currentText(), QStringLiteral("recorder.dll"));

    form_ = std::make_unique<TMainForm>();
    form_->SetMessageBox([this](const QString& text, const QString& caption) {
      boxes_.append({text, caption});
    });
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    Find<QLineEdit>("eSizex")->setFocus();
    boxes_.clear();
    QTest::keyClick(Find<QComboBox>("dll"), Qt::Key_Down);  // bad_recorder.dll, the first
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(Find<QComboBox>("dll")->currentIndex(), -1);
  }

  void bindingFailureAsFirstChoiceKeepsTheInitialCaptions() {
    // The failing file comes first in the list, so one key press reaches it alone.
    auto* dll = Find<QComboBox>("dll");
    QCOMPARE(dll->itemText(0), QStringLiteral("bad_recorder.dll"));
    dll->setFocus();
    QTest::keyClick(dll, Qt::Key_Down);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, "Wrong dll file \"" + RecorderPath("bad_recorder.dll") + "\"");
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Driver name:"));
    QCOMPARE(Find<QLabel>("lUsage")->text(), QStringLiteral("Usage:"));
    QCOMPARE(Find<QLabel>("lDefParam")->text(), QStringLiteral("Default params:"));
    QCOMPARE(Find<QLineEdit>("eparams")->text(), QString());
  }

  void initWithoutDriverShowsTheInitialisationError() {
    Click("Button1");
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QStringLiteral("Error while initialization!"));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Error"));
  }

  void failedInitLeavesTheControlsAlone() {
    Recorder failing = Recorder::AtPath(ProgramFolder() + "failing_recorder.dll");
    Choose(QStringLiteral("failing_recorder.dll"));
    boxes_.clear();
    failing.Reset();
    Click("Button1");
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QStringLiteral("Error while initialization!"));
    QCOMPARE(Calls(failing), QStringList({"Init(16,2,\"rec:1\",flag=0)"}));
    QCOMPARE(Find<QSlider>("tbBright")->value(), 128);
  }

  void longDefaultParametersAreShownAndSentWhole() {
    Recorder longParams = Recorder::AtPath(ProgramFolder() + "long_params_recorder.dll");
    Choose(QStringLiteral("long_params_recorder.dll"));
    const QString given = QString::fromStdString(form_->Lcd.DefaultParamsText());
    QVERIFY(given.size() > 65535);
    QCOMPARE(Find<QLabel>("lDefParam")->text(), given);
    QCOMPARE(Find<QLineEdit>("eparams")->text(), given);
    longParams.Reset();
    Click("Button1");
    QCOMPARE(Calls(longParams).first(), "Init(16,2,\"" + given + "\",flag=0)");
  }

  void nonNumericSizesFallBackToSixteenByTwo_data() {
    QTest::addColumn<QString>("sizeX");
    QTest::addColumn<QString>("sizeY");
    QTest::addColumn<QString>("init");
    QTest::newRow("letters") << "abc"
                             << "rows"
                             << "Init(16,2,\"p\",flag=0)";
    QTest::newRow("empty") << ""
                           << ""
                           << "Init(16,2,\"p\",flag=0)";
    QTest::newRow("trailing blank") << "20 "
                                    << "4"
                                    << "Init(16,4,\"p\",flag=0)";
    QTest::newRow("hex and low byte") << "$12C"
                                      << "x3"
                                      << "Init(44,3,\"p\",flag=0)";
    QTest::newRow("non-Latin-1") << QString::fromUtf8("\u0662\u0660") << "2"
                                 << "Init(16,2,\"p\",flag=0)";
  }

  void nonNumericSizesFallBackToSixteenByTwo() {
    QFETCH(QString, sizeX);
    QFETCH(QString, sizeY);
    QFETCH(QString, init);
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setText(sizeX);
    Find<QLineEdit>("esizey")->setText(sizeY);
    Find<QLineEdit>("eparams")->setText(QStringLiteral("p"));
    recorder_->Reset();
    Click("Button1");
    QCOMPARE(Calls(*recorder_).first(), init);
  }

  void sizeFieldsAtTheExtremesSizeRowsByWhatInitSent_data() {
    QTest::addColumn<QString>("sizeX");
    QTest::addColumn<QString>("sizeY");
    QTest::addColumn<int>("columns");  // the low bytes Init sends
    QTest::addColumn<int>("rows");
    QTest::newRow("largest by 300") << "2147483647"
                                    << "300" << 255 << 44;
    QTest::newRow("smallest by largest") << "-2147483648"
                                         << "2147483647" << 0 << 255;
    QTest::newRow("300 by smallest") << "300"
                                     << "-2147483648" << 44 << 0;
  }

  void sizeFieldsAtTheExtremesSizeRowsByWhatInitSent() {
    QFETCH(QString, sizeX);
    QFETCH(QString, sizeY);
    QFETCH(int, columns);
    QFETCH(int, rows);
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setText(sizeX);
    Find<QLineEdit>("esizey")->setText(sizeY);
    recorder_->Reset();
    Click("Button1");
    QCOMPARE(Calls(*recorder_).first(),
             QStringLiteral("Init(%1,%2,\"rec:1\",flag=0)").arg(columns).arg(rows));

    // Every memo line is written, also past the last row, each fitted to the columns.
    const QStringList lines = {"first", "second line", "third"};
    Find<QPlainTextEdit>("Txt")->setPlainText(lines.join('\n'));
    QStringList expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      expected << QStringLiteral("SetPosition(1,%1)").arg(i + 1)
               << "Write(\"" + lines[i].leftJustified(columns, ' ', true) + "\")";
    }
    recorder_->Reset();
    Click("Button2");
    QCOMPARE(Calls(*recorder_), expected);

    // "Тест" fills exactly the rows and columns the driver was told of.
    expected = QStringList{"CustomChar(1,[4,10,10,21,21,10,10,4])"};
    for (int i = 0; i < rows; ++i) {
      expected << QStringLiteral("SetPosition(1,%1)").arg(i + 1)
               << "Write(\"" + Repeat("\\xC9", columns) + "\")";
    }
    recorder_->Reset();
    Click("Button3");
    QCOMPARE(Calls(*recorder_), expected);
  }

  void textReachesTheDriverOneBytePerCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");  // as the recorder logs it
    QTest::addColumn<int>("bytes");     // how many bytes that is
    QTest::newRow("outside Latin-1")
        << QString::fromUtf8("\u0422\u0435\u0441\u0442 \u00e9") << "???? \\xE9" << 6;
    QTest::newRow("beyond 16 bits") << QString::fromUtf8("a\U0001F600b\U00010348c") << "a?b?c" << 5;
    QTest::newRow("combining accent") << QString::fromUtf8("cafe\u0301!") << "caf\\xE9!" << 5;
    QTest::newRow("accent Latin-1 cannot compose")
        << QString::fromUtf8("q\u0301e\u0300") << "q?\\xE8" << 3;
  }

  void textReachesTheDriverOneBytePerCharacter() {
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(int, bytes);
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setText(QStringLiteral("8"));
    Find<QLineEdit>("eparams")->setText(text);
    recorder_->Reset();
    Click("Button1");
    QCOMPARE(Calls(*recorder_).first(), "Init(8,2,\"" + sent + "\",flag=0)");

    // The last, empty line of the memo is not counted.
    Find<QPlainTextEdit>("Txt")->setPlainText(text + "\n");
    recorder_->Reset();
    Click("Button2");
    QCOMPARE(Calls(*recorder_),
             QStringList({"SetPosition(1,1)", "Write(\"" + sent + Repeat(" ", 8 - bytes) + "\")"}));
  }

  void wrappedLinesAreWrittenAsShown() {
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setText(QStringLiteral("40"));
    Click("Button1");
    const QString text =
        QStringLiteral("a line far too long for the memo, so that it wraps onto several rows");
    Find<QPlainTextEdit>("Txt")->setPlainText(text);
    const QStringList lines = form_->TxtLines();
    QVERIFY2(lines.size() > 1, qPrintable(lines.join('|')));
    QCOMPARE(lines.join(QString()), text);

    recorder_->Reset();
    Click("Button2");
    const QStringList calls = Calls(*recorder_);
    QCOMPARE(calls.size(), 2 * lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QCOMPARE(calls[2 * i], QStringLiteral("SetPosition(1,%1)").arg(i + 1));
      QCOMPARE(calls[2 * i + 1], "Write(\"" + lines[i].leftJustified(40, ' ') + "\")");
    }
  }

  void writeTwiceOnOneLinePositionsBothTimes() {
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setText(QStringLiteral("4"));
    Click("Button1");
    Find<QPlainTextEdit>("Txt")->setPlainText(QStringLiteral("ab"));
    recorder_->Reset();
    Click("Button2");
    Click("Button2");
    QCOMPARE(Calls(*recorder_), QStringList({"SetPosition(1,1)", "Write(\"ab  \")",
                                             "SetPosition(1,1)", "Write(\"ab  \")"}));
  }

  void testButtonWithCodeZeroSendsEmptyRows() {
    Recorder zero = Recorder::AtPath(ProgramFolder() + "zero_codes_recorder.dll");
    Choose(QStringLiteral("zero_codes_recorder.dll"));
    Click("Button1");
    Click(quorvel::app::CellName(0, 0).c_str());  // draw one more dot: row 0 becomes 5
    zero.Reset();
    Click("Button3");
    QCOMPARE(Calls(zero), QStringList({"CustomChar(1,[5,10,10,21,21,10,10,4])", "SetPosition(1,1)",
                                       "Write(\"\")", "SetPosition(1,2)", "Write(\"\")"}));
  }

  void closeBoxDoesNotShutTheDriverDown() {
    Choose(QStringLiteral("recorder.dll"));
    Click("Button1");
    recorder_->Reset();
    QVERIFY(form_->close());
    QVERIFY(Calls(*recorder_).isEmpty());
  }

  void typingALetterBindsTheDriverItReaches() {
    auto* dll = Find<QComboBox>("dll");
    dll->setFocus();
    QTest::keyClicks(dll, QStringLiteral("z"));
    QCOMPARE(dll->currentText(), QStringLiteral("zero_codes_recorder.dll"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "zero_codes_recorder.dll");
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_own_codes"));
  }

  // In the open list each row a key reaches is bound at once, and stays bound when the list is
  // closed with Escape.
  void keysInTheOpenListBindEachRowTheyReach() {
    auto* dll = Find<QComboBox>("dll");
    const int target = dll->findText(QStringLiteral("recorder.dll"));
    QVERIFY(target > 0);
    dll->setFocus();
    dll->showPopup();
    QAbstractItemView* list = dll->view();
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row <= target; ++row) {
      QTest::keyClick(list, Qt::Key_Down);
      QTRY_COMPARE(dll->currentIndex(), row);
      QCOMPARE(list->currentIndex().row(), row);
    }
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "recorder.dll");
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_full"));
    recorder_->Reset();
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(dll->currentIndex(), target);
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "recorder.dll");
    QVERIFY(Calls(*recorder_).isEmpty());

    // Open again: a letter and End choose too, Home goes back to the first.
    dll->showPopup();
    QTRY_VERIFY(list->isVisible());
    QTest::keyClicks(list, QStringLiteral("z"));
    QTRY_COMPARE(dll->currentText(), QStringLiteral("zero_codes_recorder.dll"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "zero_codes_recorder.dll");
    boxes_.clear();
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(dll->currentIndex(), 0);
    QCOMPARE(dll->itemText(0), QStringLiteral("bad_recorder.dll"));  // it fails to bind
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(boxes_[0].text.contains(QStringLiteral("bad_recorder.dll")));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(dll->currentIndex(), dll->count() - 1);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
  }

  // The sliders take keys as the classic track bar does (the Windows program's own control):
  // Up and Page Up lower the value.
  void slidersTakeKeysAsTheTrackBarDoes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("Left") << int(Qt::Key_Left) << 127;
    QTest::newRow("Right") << int(Qt::Key_Right) << 129;
    QTest::newRow("Up") << int(Qt::Key_Up) << 127;
    QTest::newRow("Down") << int(Qt::Key_Down) << 129;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 126;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 130;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 255;
  }

  void slidersTakeKeysAsTheTrackBarDoes() {
    QFETCH(int, key);
    QFETCH(int, expected);
    for (const char* name : {"tbBright", "tbContrast"}) {
      auto* slider = Find<QSlider>(name);
      QCOMPARE(slider->value(), 128);
      QTest::keyClick(slider, static_cast<Qt::Key>(key));
      QCOMPARE(slider->value(), expected);
    }
  }

  // Enter presses the push button that has the focus, as in a dialog; elsewhere it presses none.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }

  void enterPressesTheFocusedButton() {
    QFETCH(int, key);
    auto* init = Find<QPushButton>("Button1");
    init->setFocus();
    QTest::keyClick(init, static_cast<Qt::Key>(key));  // Init with no driver bound
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QStringLiteral("Error while initialization!"));
    for (const char* name : {"eSizex", "dll", "tbBright", "cbLight"}) {
      auto* widget = Find<QWidget>(name);
      widget->setFocus();
      QTest::keyClick(widget, static_cast<Qt::Key>(key));
    }
    QCOMPARE(boxes_.size(), 1);
  }

  void closingTheWindowEndsTheProgramEvenWithOtherWindowsOpen() {
    // A driver may keep a window of its own open; the program still ends with this one.
    QWidget driverWindow;
    driverWindow.show();
    bool timedOut = false;
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    QTimer::singleShot(5000, &driverWindow, [&timedOut] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY(!form_->isVisible());
  }

  void journalHasALineForEveryCallOfATypicalRun() {
    quorvel::testing::TempDir dir;
    const std::string path = (dir.Path() / "calls.log").string();
    std::string error;
    auto journal = quorvel::app::TCallJournal::Open(path, error);
    QVERIFY2(journal, error.c_str());
    // The recorder alone in its folder: choosing it passes over no other driver.
    std::filesystem::copy_file(DriverPath("rec_full"), dir.Path() / "recorder.dll");
    form_ = std::make_unique<TMainForm>();
    form_->SetMessageBox([this](const QString& text, const QString& caption) {
      boxes_.append({text, caption});
    });
    form_->SetDriverFolder(dir.Path().string() + "/");
    form_->SetCallJournal(journal.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

    Choose(QStringLiteral("recorder.dll"));
    Click("Button1");
    Click("cbLight");
    Find<QPlainTextEdit>("Txt")->setPlainText(QStringLiteral("a\"b"));
    Click("Button2");
    Click("Button4");

    QStringList expected = {QString::fromStdString("# driver " + form_->AppFolder + "recorder.dll"),
                            "DriverName() = \"Recorder rec_full\"",
                            "Usage() = \"Any text; it is only recorded\"",
                            "DefaultParameters() = \"rec:1\"",
                            "Init(16, 2, \"rec:1\") = 1",
                            "SetContrast(128)",
                            "SetBrightness(128)",
                            "SetBacklight(1)"};
    for (int n = 1; n <= 8; ++n)
      expected << QStringLiteral("CustomCharIndex(%1) = %2").arg(n).arg(200 + n);
    // The controls already hold what Init sent: setting them sends nothing more.
    expected << "SetBacklight(0)"
             << "SetPosition(1, 1)"
             << "Write(\"a\\x22b" + Repeat(" ", 13) + "\")"
             << "Done()";
    QCOMPARE(JournalCalls(path), expected);
    QVERIFY(boxes_.isEmpty());
  }

  void driverFolderListsAndBindsFromThere() {
    quorvel::testing::TempDir dir;
    std::filesystem::copy_file(DriverPath("rec_full"), dir.Path() / "only.dll");
    const std::string folder = dir.Path().string() + "/";
    form_ = std::make_unique<TMainForm>();
    form_->SetDriverFolder(folder);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

    auto* dll = Find<QComboBox>("dll");
    QCOMPARE(dll->count(), 1);
    QCOMPARE(dll->itemText(0), QStringLiteral("only.dll"));
    QCOMPARE(form_->AppFolder, folder);
    Choose(QStringLiteral("only.dll"));
    QCOMPARE(form_->Lcd.DLLName(), folder + "only.dll");
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_full"));
  }

  void showingAgainDoesNotListTheDriversTwice() {
    const int count = Find<QComboBox>("dll")->count();
    form_->showMinimized();
    form_->showNormal();
    form_->hide();
    form_->show();
    QCOMPARE(Find<QComboBox>("dll")->count(), count);
  }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
