// QuorvelDemo: a test bench for character-display drivers.
#include <QApplication>
#include <QStyleFactory>

#include "form_builder.h"
#include "main_form.h"
#include "quorvel/app/form_layout.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The classic, unthemed look.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  const QString title = quorvel::demo::ToQString(quorvel::app::kAppTitle);
  QApplication::setApplicationName(QStringLiteral("QuorvelDemo"));
  QApplication::setApplicationDisplayName(title);
  QApplication::setDesktopFileName(QStringLiteral("quorvel-demo"));

  quorvel::demo::TMainForm MainForm;
  MainForm.show();
  return QApplication::exec();
}
