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

// What the program's own options ask for, read from a parsed command line; 0, or the exit
// status once the mistake is told.
struct Request {
  std::string driverFolder;
  std::unique_ptr<app::TCallJournal> journal;
};

int Read(const QCommandLineParser& parser, const QCommandLineOption& log,
         const QCommandLineOption& driverDir, Request& request) {
  if (!parser.positionalArguments().isEmpty()) {
    return Fail("Unexpected argument \"" +
                parser.positionalArguments().constFirst().toLocal8Bit().toStdString() + "\".");
  }
  if (parser.isSet(driverDir)) {
    std::string error;
    request.driverFolder =
        app::DriverFolder(QFile::encodeName(parser.value(driverDir)).toStdString(), error);
    if (request.driverFolder.empty()) return Fail(error);
  }
  if (parser.isSet(log)) {
    const std::string path = QFile::encodeName(parser.value(log)).toStdString();
    std::string error;
    request.journal = app::TCallJournal::Open(path, error);
    if (!request.journal) {
      return Fail("Could not write the call journal \"" + path + "\": " + error);
    }
  }
  return 0;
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

  // The command line is read before the application exists, so that --help, --version and a
  // mistake in the program's own options need no display. A line with Qt's own options in it
  // is read once the application has taken those.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const bool readBefore = parser.parse(arguments);
  Request request;
  if (readBefore) {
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
    if (const int status = Read(parser, log, driverDir, request)) return status;
  }

  demo::TFontWarmUp fontWarmUp;
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(demo::ToQString(app::ProgramVersion()));
  if (!readBefore) {
    parser.process(application);  // ends the program, saying why, on an unknown option
    if (const int status = Read(parser, log, driverDir, request)) return status;
  }

  fontWarmUp.Wait();
  demo::SetUpApplication();
  demo::TMainForm MainForm;
  if (!request.driverFolder.empty()) MainForm.SetDriverFolder(request.driverFolder);
  MainForm.SetCallJournal(request.journal.get());
  MainForm.show();
  return QApplication::exec();
}
