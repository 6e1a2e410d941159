// The window's real message boxes as a person sees them, in a virtual X server: the titles the X
// server holds (the toolkit may add to what the program sets) and how the text is shown.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "form_builder.h"
#include "main_form.h"
#include "test_support.h"

// Last: Xlib's macros (None, Bool, Status) must not reach Qt's headers.
#include <X11/Xlib.h>

using quorvel::qt::TMainForm;
using quorvel::testing::TempDir;

namespace {

// The title a window manager shows for the X window `window`.
QString XTitle(WId window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return QStringLiteral("<no X display>");
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  QString title = QStringLiteral("<no title>");
  if (XGetWindowProperty(display, static_cast<Window>(window), name, 0, 1024, False, utf8, &type,
                         &format, &count, &remaining, &data) == Success &&
      data) {
    title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return title;
}

struct SeenBox {
  bool shown = false;
  QString xTitle;
  QString shownText;  // what the box's label displays, markup rendered
};

// The text a label displays, markup rendered away: made selectable and selected whole.
QString DisplayedText(QLabel* label) {
  if (!label) return QStringLiteral("<no label>");
  label->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
  QTest::keySequence(label, QKeySequence::SelectAll);
  return label->selectedText();
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private:
  // Runs `open`, which shows a modal message box; notes what the box shows, then closes it.
  SeenBox Watch(const std::function<void()>& open) {
    SeenBox seen;
    QTimer watcher;  // gone with this scope, so it never fires into a later test
    watcher.setSingleShot(true);
    connect(&watcher, &QTimer::timeout, this, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (QTest::qWaitForWindowExposed(box)) {
        seen = {true, XTitle(box->winId()),
                DisplayedText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))};
      }
      box->done(QMessageBox::Ok);
    });
    watcher.start(0);  // runs in the box's own event loop
    open();
    return seen;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"),
             "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
    quorvel::qt::SetUpApplication();
  }

  void mainWindowIsTitledQuorvelDemo() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(XTitle(form.winId()), QStringLiteral("Quorvel Demo"));
  }

  void initialisationErrorBoxIsCaptionedErrorExactly() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // No driver bound: Init fails.
    auto* init = form.findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(init);
    const SeenBox seen = Watch([init] { init->click(); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.xTitle, QStringLiteral("Error"));
    QCOMPARE(seen.shownText, QStringLiteral("Error while initialization!"));
  }

  void bindingErrorBoxShowsTheMessageAsPlainText() {
    TempDir dir;
    dir.WriteFile("<b>x.dll", "not a library\n");
    TMainForm form;
    form.SetDriverFolder(dir.Path().string() + "/");  // the window lists this folder only
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* dll = form.findChild<QComboBox*>(QStringLiteral("dll"));
    QVERIFY(dll);
    QCOMPARE(dll->count(), 1);
    QCOMPARE(dll->itemText(0), QStringLiteral("<b>x.dll"));
    dll->setFocus();

    const SeenBox seen = Watch([dll] { QTest::keyClick(dll, Qt::Key_Down); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.xTitle, QStringLiteral("Quorvel Demo"));
    // The reasons on lines of their own after a blank line, as plain text too: the label lays
    // out each line as a paragraph.
    QString expected = "Could not load dll \"" + QString::fromStdString(form.AppFolder) +
                       "<b>x.dll\"\n\nThe system's loader says: not an ELF file.\nNot a library "
                       "at all.\nGive the path of the driver's library file.";
    expected.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    QCOMPARE(seen.shownText, expected);
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
