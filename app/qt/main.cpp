// QuorvelDemo: a test bench for character-display drivers.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "font_warm_up.h"
#include "form_builder.h"
#include "main_form.h"
#include "quorvel/app/call_journal.h"
#include "quorvel/app/command_line.h"

namespace {

using namespace quorvel;

QCommandLineOption Option(const app::TOptionInfo& info) {
  return QCommandLineOption(demo::ToQString(info.Name), demo::ToQString(info.Description),
                            demo::ToQString(info.ValueName));
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", std::string(app::kProgramName).c_str(), message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCommandLineParser parser;
  parser.setApplicationDescription(demo::ToQString(app::kProgramSummary));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption log = Option(app::kLogOption);
  const QCommandLineOption driverDir = Option(app::kDriverDirOption);
  parser.addOption(log);
  parser.addOption(driverDir);

  // --help and --version are answered before the application exists, so that they need no
  // display. Anything else, Qt's own options among it, is read once it does.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (parser.parse(arguments)) {
    if (parser.isSet(help)) {
      // Without an application the parser cannot name the program.
      const QString program = QFileInfo(arguments.value(0)).fileName();
      std::fputs(parser.helpText()
                     .replace(QStringLiteral("<executable_name>"), program)
                     .toLocal8Bit()
                     .constData(),
                 stdout);
      return 0;
    }
    if (parser.isSet(version)) {
      std::printf("%s\n", app::VersionText().c_str());
      return 0;
    }
  }

  demo::TFontWarmUp fontWarmUp;
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(demo::ToQString(app::ProgramVersion()));
  parser.process(application);  // ends the program, saying why, on an unknown option
  if (!parser.positionalArguments().isEmpty()) {
    return Fail("Unexpected argument \"" +
                parser.positionalArguments().constFirst().toLocal8Bit().toStdString() + "\".");
  }
  std::string driverFolder;
  if (parser.isSet(driverDir)) {
    std::string error;
    driverFolder =
        app::DriverFolder(QFile::encodeName(parser.value(driverDir)).toStdString(), error);
    if (driverFolder.empty()) return Fail(error);
  }
  std::unique_ptr<app::TCallJournal> journal;
  if (parser.isSet(log)) {
    const std::string path = QFile::encodeName(parser.value(log)).toStdString();
    std::string error;
    journal = app::TCallJournal::Open(path, error);
    if (!journal) return Fail("Could not write the call journal \"" + path + "\": " + error);
  }

  fontWarmUp.Wait();
  demo::SetUpApplication();
  demo::TMainForm MainForm;
  if (!driverFolder.empty()) MainForm.SetDriverFolder(driverFolder);
  MainForm.SetCallJournal(journal.get());
  MainForm.show();
  return QApplication::exec();
}
