// QuorvelDemo: a test bench for character-display drivers.
#include <QApplication>

#include "form_builder.h"
#include "main_form.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  quorvel::demo::SetUpApplication();

  quorvel::demo::TMainForm MainForm;
  MainForm.show();
  return QApplication::exec();
}
