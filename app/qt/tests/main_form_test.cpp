// The real TMainForm, driven headless through its controls, against recording drivers placed in
// the program's folder: what Qt can get wrong (keys, focus, the open list, the text conversion,
// what the widgets show) and one typical run end to end. The window's behaviour itself is the
// controller's, tested once in app/core/tests.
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
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "form_builder.h"
#include "main_form.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_layout.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/app/journal_format.h"
#include "test_support.h"
#include "typical_run.h"

using quorvel::qt::TMainForm;
using quorvel::testing::DriverPath;
using quorvel::testing::Recorder;

namespace {

// Test drivers copied beside the program, under the names the window lists.
struct PlacedDriver {
  // Name handed to DriverPath to find the built recorder library to copy.
  const char* fixture;
  // Name the copy gets in the program folder, which is also the text the window's driver list
  // shows for it.
  const char* file;
};
// The tests lean on the order the window lists these: bad_recorder.dll is the first item,
// failing_recorder.dll comes right after it, and zero_codes_recorder.dll is the one a typed "z"
// reaches.
constexpr PlacedDriver kPlaced[] = {
    {"rec_full", "recorder.dll"},
    {"rec_no_setposition", "bad_recorder.dll"},
    {"rec_init_fails", "failing_recorder.dll"},
    {"rec_own_codes", "zero_codes_recorder.dll"},
    {"rec_long_params", "long_params_recorder.dll"},
};

using quorvel::platform::ProgramFolder;

// Runs once from initTestCase, before any TMainForm exists, so every form made later lists all
// five files; copies left by an earlier run are replaced.
void PlaceDrivers() {
  for (const PlacedDriver& driver : kPlaced) {
    // Copy, then rename over: never rewrite a file some process may have mapped.
    const std::filesystem::path target = ProgramFolder() + driver.file;
    // The partial copy sits in the same folder as the target, so the rename that follows only
    // swaps the name in place.
    const std::filesystem::path partial = target.string() + ".partial";
    std::filesystem::copy_file(DriverPath(driver.fixture), partial,
                               std::filesystem::copy_options::overwrite_existing);
    // std::filesystem::rename replaces an existing target, so a stale driver from a previous run
    // never stays.
    std::filesystem::rename(partial, target);
  }
}

// One message box the form asked for, caught by the hook installed in init instead of a modal box
// that would block the run.
struct Box {
  QString text;
  QString caption;
};

// Turns the recorder's call log into QStrings, so QCOMPARE can match it against QString literals
// and print both sides on failure.
QStringList Calls(const Recorder& recorder) {
  QStringList calls;
  for (const std::string& call : recorder.Calls()) calls << QString::fromStdString(call);
  return calls;
}

// Same conversion for journal lines, so a mismatch shows line by line.
QStringList Lines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list;
}

// Builds the space padding a written line gets up to the display width, e.g. Repeat(" ", 8 - 6)
// gives two spaces.
QString Repeat(const QString& text, int count) {
  return text.repeated(count);
}

}  // namespace

// Each test function, and each data row, gets a fresh form from init and loses it in cleanup;
// boxes_ and recorder_ are reset at the same time.
class MainFormTest : public QObject {
  Q_OBJECT

 private:
  // Some tests assign a new form here mid-test; the assignment destroys the previous window first.
  std::unique_ptr<TMainForm> form_;
  QList<Box> boxes_;
  // Emplaced anew in init for the recorder.dll in the program folder, so its Calls start from that
  // point.
  std::optional<Recorder> recorder_;

  // qFatal ends the whole run instead of returning null, so a renamed control fails loudly rather
  // than crashing on a null pointer later.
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
      // The direction is chosen again on each press, so the loop stops exactly on target from
      // either side.
      QTest::keyClick(dll, dll->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
  }

  // A real mouse click, so the form's handler runs through the same signal path a person's click
  // takes.
  void Click(const char* button) {
    QTest::mouseClick(Find<QAbstractButton>(button), Qt::LeftButton);
  }

  // The path as the form builds it, AppFolder followed by the file name, which is what its error
  // messages quote.
  QString RecorderPath(const char* file) const {
    return QString::fromStdString(form_->AppFolder + file);
  }

 private slots:
  void initTestCase() {
    // The application setup has to be done before the first window is built; the drivers must
    // already be in place when that window lists the folder.
    quorvel::qt::SetUpApplication();
    PlaceDrivers();
  }

  void init() {
    // Opened before the form so that anything the new form sends to recorder.dll is counted.
    recorder_.emplace(Recorder::AtPath(ProgramFolder() + "recorder.dll"));
    boxes_.clear();
    form_ = std::make_unique<TMainForm>();
    // Replaces the form's modal message boxes with a recorder, so a failing bind or Init adds to
    // boxes_ and never waits for a click.
    form_->SetMessageBox([this](const QString& text, const QString& caption) {
      boxes_.append({text, caption});
    });
    form_->show();
    // Keys, focus and popups only behave once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() { form_.reset(); }

  // A fresh form has the designed size, no driver bound (empty DLLName) and an Lcd of 16 by 2 at
  // contrast and brightness 128 with the backlight on, mirrored by the sliders and the check box.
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

    // Reads every cell of the character grid by its table name and packs the checked states, so
    // the grid must start showing the preset character.
    const auto preset = quorvel::app::PackGrid([this](int row, int bit) {
      return Find<QAbstractButton>(quorvel::app::CellName(row, bit).c_str())->isChecked();
    });
    QCOMPARE(preset, quorvel::app::kPresetCharacter);
  }

  // Every control in the layout table must exist under the named parent (an empty parent means the
  // form itself), at the table's position, with its caption, its kind's settings and the table's
  // size.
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
          // Skips the size check at the end of the loop, which every other kind goes through.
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
    // A non-ASCII caption has to come through the std::string to QString conversion intact, and
    // the group box title keeps its leading and trailing spaces.
    QCOMPARE(Find<QPushButton>("Button3")->text(), QString::fromUtf8("\u0422\u0435\u0441\u0442"));
    QCOMPARE(Find<QGroupBox>("GroupBox3")->title(), QStringLiteral(" 3. LCD Setup  "));
  }

  void tabOrderFollowsTheTable() {
    // Walks the focus chain once round, starting and ending at dll, keeping only tab-focusable
    // widgets the table names, so untabbable or internal widgets in the chain do not count.
    const QStringList expected = Lines(quorvel::app::TabOrder());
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

  void bindingFailureKeepsTheLabelsAndShowsTheError() {
    // failing_recorder.dll sits right after bad_recorder.dll: one key press up reaches it.
    Choose(QStringLiteral("failing_recorder.dll"));
    Find<QLineEdit>("eparams")->setText(QStringLiteral("edited"));
    boxes_.clear();

    // The move to bad_recorder.dll fails to bind: one box is shown, while the labels, the edited
    // parameters and the bound driver all stay those of failing_recorder.dll.
    QTest::keyClick(Find<QComboBox>("dll"), Qt::Key_Up);
    QCOMPARE(Find<QComboBox>("dll")->currentText(), QStringLiteral("bad_recorder.dll"));
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, "Wrong dll file \"" + RecorderPath("bad_recorder.dll") +
                                 "\"\n\nDISPLAYDLL_SetPosition (required) is not exported.");
    QCOMPARE(boxes_[0].caption, QStringLiteral("Quorvel Demo"));
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_init_fails"));
    QCOMPARE(Find<QLabel>("lUsage")->text(), QStringLiteral("Any text; it is only recorded"));
    QCOMPARE(Find<QLabel>("lDefParam")->text(), QStringLiteral("rec:1"));
    QCOMPARE(Find<QLineEdit>("eparams")->text(), QStringLiteral("edited"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "failing_recorder.dll");

    // Choosing the same failing file again from the list retries and reports again.
    boxes_.clear();
    // Clicking the already current row in the open list counts as a new choice: the bind is tried
    // again and a second box appears.
    auto* dll = Find<QComboBox>("dll");
    dll->showPopup();
    QAbstractItemView* view = dll->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(dll->model()->index(dll->currentIndex(), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, "Wrong dll file \"" + RecorderPath("bad_recorder.dll") +
                                 "\"\n\nDISPLAYDLL_SetPosition (required) is not exported.");
    // The failed bind reports through a box but never closes the window.
    QVERIFY(form_->isVisible());

    // Once the list is left for another control, it names the driver that stays bound, which
    // Init then reaches.
    QCOMPARE(dll->currentText(), QStringLiteral("bad_recorder.dll"));
    // While the list holds the keyboard it keeps showing the failed choice; once the focus leaves,
    // it switches back to the bound driver.
    Find<QLineEdit>("eSizex")->setFocus();
    QCOMPARE(dll->currentText(), QStringLiteral("failing_recorder.dll"));
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "failing_recorder.dll");
  }

  // A failure while the list does not have the keyboard shows the bound driver at once; with no
  // driver bound, no item.
  void bindingFailureOutsideTheListShowsTheBoundDriverAtOnce() {
    auto* dll = Find<QComboBox>("dll");
    Choose(QStringLiteral("recorder.dll"));
    Find<QLineEdit>("eSizex")->setFocus();
    boxes_.clear();
    // Home sends the list to bad_recorder.dll, which fails; with the focus elsewhere, the list
    // goes straight back to recorder.dll.
    QTest::keyClick(dll, Qt::Key_Home);  // delivered without the focus moving
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(dll->currentText(), QStringLiteral("recorder.dll"));

    // A fresh form with nothing bound: the failed first item leaves the list with no current item
    // (-1) rather than a name nobody bound.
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

  void longDefaultParametersAreShownAndSentWhole() {
    // A second recorder reading the calls of the long-parameter driver, since recorder_ only
    // watches recorder.dll.
    Recorder longParams = Recorder::AtPath(ProgramFolder() + "long_params_recorder.dll");
    Choose(QStringLiteral("long_params_recorder.dll"));
    const QString given = QString::fromStdString(form_->Lcd.DefaultParamsText());
    // Over 65535 characters, so neither the label, the edit nor the Init call may cut the text at
    // a 16-bit length.
    QVERIFY(given.size() > 65535);
    QCOMPARE(Find<QLabel>("lDefParam")->text(), given);
    QCOMPARE(Find<QLineEdit>("eparams")->text(), given);
    longParams.Reset();
    Click("Button1");
    // Init uses the default 16 by 2 size and the whole default text as shown in the edit.
    QCOMPARE(Calls(longParams).first(), "Init(16,2,\"" + given + "\",flag=0)");
  }

  // Each row gives the edited text, the form in which the recorder logs what it received, and how
  // many bytes that is; for instance "cafe" followed by a combining acute composes to one Latin-1
  // byte, giving 5 bytes, and a character beyond 16 bits turns into one "?", not two.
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

  // The display is set 8 wide, so a line of N bytes is written with 8 - N spaces after it, e.g. 6
  // bytes get 2 spaces.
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

  // At 40 columns the memo wraps the text, and TxtLines returns the rows as they appear; joined,
  // they give the text back with nothing lost or added at the wraps.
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
    // Every shown row becomes a SetPosition to the start of row i+1 followed by that row padded to
    // 40 columns.
    QCOMPARE(calls.size(), 2 * lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QCOMPARE(calls[2 * i], QStringLiteral("SetPosition(1,%1)").arg(i + 1));
      QCOMPARE(calls[2 * i + 1], "Write(\"" + lines[i].leftJustified(40, ' ') + "\")");
    }
  }

  // Closing the window after Init sends nothing to the driver: the recorder logs no call.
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
    // Typing a letter into the closed list jumps to the first item starting with it, and that item
    // is bound at once.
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
    // Being above 0, the target takes at least two Down presses from no selection, so more than
    // one row is passed over.
    QVERIFY(target > 0);
    dll->setFocus();
    dll->showPopup();
    QAbstractItemView* list = dll->view();
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row <= target; ++row) {
      QTest::keyClick(list, Qt::Key_Down);
      // QTRY waits, since the popup's current row reaches the combo box through queued events.
      QTRY_COMPARE(dll->currentIndex(), row);
      QCOMPARE(list->currentIndex().row(), row);
    }
    QCOMPARE(form_->Lcd.DLLName(), form_->AppFolder + "recorder.dll");
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_full"));
    recorder_->Reset();
    // Escape closes the list but keeps the last row reached, bound as it was, with no further call
    // to the driver.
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
    // Home reaches the first row, which fails to bind; the box appears, and the list keeps taking
    // keys afterwards.
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(dll->currentIndex(), 0);
    QCOMPARE(dll->itemText(0), QStringLiteral("bad_recorder.dll"));  // it fails to bind
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(boxes_[0].text.contains(QStringLiteral("bad_recorder.dll")));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(dll->currentIndex(), dll->count() - 1);
    // Return closes the list on the last row that End reached.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
  }

  // The sliders take keys as the classic track bar does (the Windows program's own control):
  // Up and Page Up lower the value.
  void slidersTakeKeysAsTheTrackBarDoes_data() {
    // Each row starts from 128: one step is 1 and one page is 2, so Page Up gives 126 and Page
    // Down 130, while Home and End go to 0 and 255.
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
    // Both sliders start at 128 because init builds a new form for every data row.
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
    // With no driver bound, Init fails and puts up exactly one box.
    QTest::keyClick(init, static_cast<Qt::Key>(key));  // Init with no driver bound
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, QStringLiteral("Error while initialization!"));
    // The same key on an edit, the list, a slider or the check box must not press any button, so
    // the box count stays at 1.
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
    // Queued to run once exec is going, so the close happens inside the event loop it has to end.
    QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
    // Fallback exit code 1 after 5 seconds, so a program that will not end fails here instead of
    // hanging.
    QTimer::singleShot(5000, &driverWindow, [&timedOut] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    // Exit code 0 can only come from the form's close, since the fallback exits with 1.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY(!form_->isVisible());
  }

  // End to end: every control wired to its handler, the driver folder and the journal handed
  // on, and the journal the one every window leaves (typical_run.h), whichever recorder plays
  // recorder.dll: the C++ one or its twin built by Free Pascal.
  void journalHasALineForEveryCallOfATypicalRun_data() {
    QTest::addColumn<QString>("driver");
    QTest::newRow("rec_full") << QStringLiteral("rec_full");
    QTest::newRow("rec_pascal") << QStringLiteral("rec_pascal");
  }
  // Only recorder.dll is copied into the temporary folder, so the list holds one item; both
  // recorders report the name "Recorder rec_full", and the run must leave the journal exactly as
  // TypicalRunJournal describes, with no message box.
  void journalHasALineForEveryCallOfATypicalRun() {
    QFETCH(QString, driver);
    quorvel::testing::TempDir dir;
    const std::string path = (dir.Path() / "calls.log").string();
    std::string error;
    auto journal = quorvel::app::TCallJournal::Open(path, error);
    QVERIFY2(journal, error.c_str());
    std::filesystem::copy_file(DriverPath(driver.toStdString()), dir.Path() / "recorder.dll");
    form_ = std::make_unique<TMainForm>();
    form_->SetMessageBox([this](const QString& text, const QString& caption) {
      boxes_.append({text, caption});
    });
    const std::string folder = dir.Path().string() + "/";
    // The driver folder and the journal are handed over before show, since the list must be filled
    // from the temporary folder.
    form_->SetDriverFolder(folder);
    form_->SetCallJournal(journal.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCOMPARE(form_->AppFolder, folder);
    QCOMPARE(Find<QComboBox>("dll")->count(), 1);

    Choose(QStringLiteral("recorder.dll"));
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_full"));
    Click("Button1");
    // One step right makes brightness 129 and one page down makes contrast 130, the values the
    // typical run's journal expects.
    QTest::keyClick(Find<QSlider>("tbBright"), Qt::Key_Right);
    QTest::keyClick(Find<QSlider>("tbContrast"), Qt::Key_PageDown);
    Click("cbLight");
    Find<QPlainTextEdit>("Txt")->setPlainText(
        QString::fromStdString(std::string(quorvel::testing::kTypicalRunMemo)));
    Click("Button2");
    Click("Button3");
    Click("Button4");
    // Button4 ends the run by closing the window.
    QVERIFY(!form_->isVisible());

    const std::vector<std::string> expected =
        quorvel::testing::TypicalRunJournal(folder + "recorder.dll");
    const std::vector<std::string> journaled = quorvel::testing::JournalCalls(path);
    QCOMPARE(Lines(journaled), Lines(expected));
    QVERIFY(boxes_.isEmpty());
  }

  // --replay: the widgets themselves show the state the journal's calls left, and setting them
  // sends nothing more to the driver.
  void replayShowsTheStateItLeftInTheWidgets() {
    quorvel::testing::TempDir dir;
    std::filesystem::copy_file(DriverPath("rec_full"), dir.Path() / "recorder.dll");
    // The journal names a different folder for its driver; the form still binds the recorder.dll
    // found in its own driver folder.
    std::istringstream recorded(
        "# quorvel journal 1\n# driver C:\\Drivers\\recorder.dll\n"
        "Init(20, 4, \"rec:2\") = 1  1.0 ms\nSetBrightness(40)  1.0 \u00b5s\n"
        "SetContrast(200)  1.0 \u00b5s\nSetBacklight(0)  1.0 \u00b5s\n");
    std::string error;
    const auto journal = quorvel::app::ReadJournal(recorded, error);
    QVERIFY2(journal, error.c_str());
    const Recorder recorder = Recorder::AtPath((dir.Path() / "recorder.dll").string());
    form_ = std::make_unique<TMainForm>();
    form_->SetMessageBox([this](const QString& text, const QString& caption) {
      boxes_.append({text, caption});
    });
    form_->SetDriverFolder(dir.Path().string() + "/");
    // The replay is attached before show, so the window opens already showing the state the
    // journal's calls left.
    form_->SetReplayJournal(&*journal);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

    QCOMPARE(boxes_.size(), 0);
    QCOMPARE(Find<QComboBox>("dll")->currentText(), QStringLiteral("recorder.dll"));
    QCOMPARE(Find<QLabel>("lDName")->text(), QStringLiteral("Recorder rec_full"));
    QCOMPARE(Find<QLineEdit>("eSizex")->text(), QStringLiteral("20"));
    QCOMPARE(Find<QLineEdit>("esizey")->text(), QStringLiteral("4"));
    QCOMPARE(Find<QLineEdit>("eparams")->text(), QStringLiteral("rec:2"));
    QCOMPARE(Find<QSlider>("tbBright")->value(), 40);
    QCOMPARE(Find<QSlider>("tbContrast")->value(), 200);
    QVERIFY(!Find<QCheckBox>("cbLight")->isChecked());
    // The journal's calls reached the recorder in order, ending with SetBacklight(0).
    const QStringList calls = Calls(recorder);
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.last(), QStringLiteral("SetBacklight(0)"));
    // Moving the slider to 40 to show the replayed value sends no second SetBrightness.
    QCOMPARE(calls.count(QStringLiteral("SetBrightness(40)")), 1);
  }

  // Hiding, minimising and showing again must not fill the list a second time.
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
