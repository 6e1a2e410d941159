// The Qt window while a driver call is out: a driver that runs an event loop inside Init (its
// own message box, or a loop of its own) gets no second call from the window, whether the person
// clicks Init again with the mouse or the button is pressed by its signal; the journal's lines
// stay whole. And the box that asks whether to end a driver that does not return.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "ask_box.h"
#include "form_builder.h"
#include "main_form.h"
#include "quorvel/app/call_journal.h"
#include "test_support.h"

using quorvel::qt::TMainForm;
using quorvel::testing::DriverPath;
using quorvel::testing::Recorder;
using quorvel::testing::TempDir;

class DriverCallTest : public QObject {
  Q_OBJECT

 private:
  std::optional<TempDir> dir_;
  std::unique_ptr<quorvel::app::TCallJournal> journal_;
  std::unique_ptr<TMainForm> form_;
  QStringList boxes_;

  template <typename T>
  T* Find(const char* name) {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }
  std::string JournalPath() const { return (dir_->Path() / "calls.log").string(); }

 private slots:
  void initTestCase() { quorvel::qt::SetUpApplication(); }

  void init() {
    dir_.emplace();
    std::filesystem::copy_file(DriverPath("rec_nested_loop"), dir_->Path() / "nested.dll");
    std::string error;
    journal_ = quorvel::app::TCallJournal::Open(JournalPath(), error);
    QVERIFY2(journal_, error.c_str());
    boxes_.clear();
    form_ = std::make_unique<TMainForm>();
    form_->SetMessageBox([this](const QString& text, const QString&) { boxes_ << text; });
    form_->SetDriverFolder((dir_->Path() / "").string());
    form_->SetCallJournal(journal_.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->Lcd.SetDLLName((dir_->Path() / "nested.dll").string());
  }

  void cleanup() {
    form_.reset();
    journal_.reset();
    dir_.reset();
  }

  void secondInitInsideTheDriversLoopIsDropped_data() {
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("by_mouse");
    QTest::newRow("message box, mouse") << "box" << true;
    QTest::newRow("message box, signal") << "box" << false;
    QTest::newRow("own loop, mouse") << "events" << true;
    QTest::newRow("own loop, signal") << "events" << false;
  }

  // The fault seen under wine, here with Qt: Init clicked again (and the slider moved) while the
  // first Init is inside the driver's loop.
  void secondInitInsideTheDriversLoopIsDropped() {
    QFETCH(QString, params);
    QFETCH(bool, by_mouse);
    Find<QLineEdit>("eparams")->setText(params);
    auto* init = Find<QPushButton>("Button1");
    auto* bright = Find<QSlider>("tbBright");
    bool acted = false;
    bool in_work = false;
    bool closed = true;
    QTimer::singleShot(100, form_.get(), [&] {
      acted = true;
      in_work = form_->InDriverWork();
      // Closing the window would end the program under the call.
      closed = form_->close();
      if (by_mouse) {
        QTest::mouseClick(init, Qt::LeftButton);
        QTest::mouseClick(bright, Qt::LeftButton, {}, QPoint(2, bright->height() / 2));
        QTest::keyClick(init, Qt::Key_Space);
      } else {
        init->click();
        bright->setValue(7);
      }
    });
    Recorder recorder = Recorder::AtPath((dir_->Path() / "nested.dll").string());
    recorder.Reset();
    QTest::mouseClick(init, Qt::LeftButton);
    QVERIFY(acted);
    QVERIFY(in_work);
    QVERIFY(!closed);
    QVERIFY(form_->isVisible());
    QVERIFY(form_->Lcd.Opened());
    QVERIFY(boxes_.isEmpty());
    // One Init, returned before anything else reached the driver.
    const std::vector<std::string> calls = recorder.Calls();
    QVERIFY(calls.size() >= 2);
    QVERIFY2(calls[1] == "Init returned", calls[1].c_str());
    QCOMPARE(std::count_if(calls.begin(), calls.end(),
                           [](const std::string& call) { return call.starts_with("Init("); }),
             1);
    // The slider shows what the driver was sent.
    QCOMPARE(bright->value(), static_cast<int>(form_->Lcd.Brightness()));
    // Nothing held back runs later either.
    QTest::qWait(50);
    QCOMPARE(recorder.Calls().size(), calls.size());
    std::ifstream in(JournalPath(), std::ios::binary);
    std::string error;
    const auto journal = quorvel::app::ReadJournal(in, error);
    QVERIFY2(journal, error.c_str());
    int inits = 0;
    for (const auto& entry : journal->Entries) {
      QVERIFY2(entry.IsNote || entry.Returned, quorvel::app::JournalLine(entry).c_str());
      if (!entry.IsNote && entry.Slot == DISPLAYDLL_SLOT_Init) ++inits;
    }
    QCOMPARE(inits, 1);
    // Once the call is back, the window takes input again.
    recorder.Reset();
    QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(!recorder.Calls().empty());
  }

  // While a call waits on the host the caption says what for, and says no more once it is over.
  void theCaptionSaysWhatTheWindowWaitsFor() {
    quorvel::app::IWaitView& wait = *form_;
    wait.ShowWaiting("Waiting for DISPLAYDLL_Write(\"Hello\")\xE2\x80\xA6");
    QCOMPARE(form_->windowTitle(),
             QStringLiteral("Quorvel Demo \u2013 Waiting for DISPLAYDLL_Write(\"Hello\")\u2026"));
    wait.RepaintNow();
    wait.WaitOver();
    QCOMPARE(form_->windowTitle(), QStringLiteral("Quorvel Demo"));
  }
};

// The box past the call timeout: its two buttons, each answering as it says; Esc waits on.
class AskBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void eachButtonAnswersAsItSays_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("ended");
    QTest::newRow("End driver") << "End driver" << true;
    QTest::newRow("Wait") << "Wait" << false;
    QTest::newRow("Esc") << "" << false;
  }
  void eachButtonAnswersAsItSays() {
    QFETCH(QString, press);
    QFETCH(bool, ended);
    QStringList buttons;
    QString shown;
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      shown = box->text();
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      if (press.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == press) button->click();
      }
    });
    const QString text = QStringLiteral("DISPLAYDLL_Init(16, 2, \"\") has not returned in 5 s.");
    QCOMPARE(quorvel::qt::AskEndDriverBox(nullptr, text, QStringLiteral("Quorvel Demo")), ended);
    QCOMPARE(shown, text);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("End driver"), QStringLiteral("Wait")}));
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  DriverCallTest calls;
  AskBoxTest ask;
  return QTest::qExec(&calls, argc, argv) | QTest::qExec(&ask, argc, argv);
}
#include "driver_call_test.moc"
