// QuorvelDemo: a test bench for character-display drivers.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "font_warm_up.h"
#include "form_builder.h"
#include "main_form.h"
#include "owner_window.h"
#include "quorvel/app/start_up.h"
#include "quorvel/platform.h"

namespace {

using namespace quorvel;

// The options QApplication takes for itself: the program passes over them and leaves them to Qt.
const std::vector<app::TToolkitOption> kQtOptions = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowicon", true},
    {"icon", true},
    {"qwindowtitle", true},
    {"title", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", false},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

void Tell(const std::string& text, app::TTellKind kind) {
  std::fputs(text.c_str(), kind == app::TTellKind::Output ? stdout : stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
  // The command line is read before the application exists, so that --help, --version and a
  // mistake in the options need no display.
  const app::TStartUp start = app::StartUp(std::vector<std::string>(argv + 1, argv + argc),
                                           {.Tell = Tell,
                                            .ConnectStandardError = {},
                                            .DefaultDriverFolder = platform::ProgramFolder(),
                                            .ToolkitOptions = kQtOptions});
  if (start.ExitStatus >= 0) return start.ExitStatus;

  qt::TFontWarmUp fontWarmUp;
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(qt::ToQString(app::ProgramVersion()));
  fontWarmUp.Wait();
  qt::SetUpApplication();
  qt::TMainForm MainForm;
  MainForm.SetDriverFolder(start.DriverFolder);
  MainForm.SetCallJournal(start.Journal.get());
  MainForm.SetReplayJournal(start.Replay ? &*start.Replay : nullptr);
  MainForm.SetHostProgram(start.HostProgram);
  MainForm.SetCallTimeout(start.CallTimeout);
  MainForm.show();
  // A driver bound in a process of its own opens beside this window: its X11 id is handed down
  // (another platform's ids mean nothing to another process).
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    qputenv(owner_window::kVariable,
            QByteArray::fromStdString(owner_window::Format(MainForm.winId())));
  }
  return QApplication::exec();
}
