// Quorvel virtual display: a display driver that needs no hardware. It draws the display it is
// asked for in a window of its own, lit and dotted like a real panel, and lists beneath it every
// call it receives.
//
// Parameters: "scale=1..8;scheme=blue-white|yellow-green" (see DISPLAYDLL_Usage). A parameter
// string it does not understand gives the defaults, and the log says so.
//
// Custom characters 1..8 show at codes 8..15 (DISPLAYDLL_CustomCharIndex).
//
// Entry points beyond the host's contract, with this driver's own signatures:
//   uint32_t DISPLAYDLL_ReadKey(void)                      no keypad: always 0
//   void     DISPLAYDLL_SetGPO(int32_t index, uint32_t on)  logged only
//   void     DISPLAYDLL_SetFan(int32_t index, uint32_t power) logged only
//
// DISPLAYDLL_Init needs the host to run a Qt application (QApplication) on the calling thread;
// without one it reports failure.
#include <QApplication>
#include <QPointer>
#include <string>
#include <vector>

#include "display_window.h"
#include "logged_text.h"
#include "model/display_model.h"
#include "model/parameters.h"
#include "quorvel/displaydll.h"

namespace {

using quorvel::drivers::LoggedText;

using namespace quorvel::virtual_display;

std::string Number(long long value) {
  return std::to_string(value);
}

struct Driver {
  DisplayModel model;
  Settings settings;
  std::vector<std::string> log;
  QPointer<DisplayWindow> window;

  void Log(const std::string& line) {
    log.push_back(line);
    if (window) window->AppendLog(QString::fromStdString(line));
  }
  void Refresh() {
    if (window) window->Show(model, settings);
  }
};

// Never destroyed: a host may call in while the process winds down.
Driver& State() {
  static Driver* driver = new Driver;
  return *driver;
}

}  // namespace

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  Driver& driver = State();
  driver.Log("Init(" + Number(columns) + ", " + Number(rows) + ", " + LoggedText(parameters) + ")");
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    driver.Log("  failed: the host runs no Qt application to show a window in");
    return;
  }
  const ParsedParameters parsed = ParseParameters(parameters ? parameters : "");
  if (!parsed.error.empty()) {
    driver.Log("  bad parameters (" + parsed.error + "); using " + kDefaultParameters);
  }
  driver.settings = parsed.settings;
  driver.model.Open(static_cast<int>(columns), static_cast<int>(rows));
  if (!driver.window) {
    driver.window = new DisplayWindow;
    for (const std::string& line : driver.log) {
      driver.window->AppendLog(QString::fromStdString(line));
    }
  }
  driver.window->setWindowTitle(QStringLiteral("Virtual display %1 \u00d7 %2")
                                    .arg(driver.model.Columns())
                                    .arg(driver.model.Rows()));
  driver.Refresh();
  if (!driver.window->isVisible()) {
    // Beside the host's window rather than over it.
    for (QWidget* host : QApplication::topLevelWidgets()) {
      if (host != driver.window && host->isVisible() && !host->isMinimized()) {
        driver.window->move(host->frameGeometry().topRight() + QPoint(12, 0));
        break;
      }
    }
  }
  driver.window->show();
  if (success) *success = 1;
}

DISPLAYDLL_API(const char*) DISPLAYDLL_DriverName(void) {
  State().Log("DriverName()");
  return "Quorvel virtual display";
}

DISPLAYDLL_API(const char*) DISPLAYDLL_Usage(void) {
  State().Log("Usage()");
  return kUsage;
}

DISPLAYDLL_API(const char*) DISPLAYDLL_DefaultParameters(void) {
  State().Log("DefaultParameters()");
  return kDefaultParameters;
}

DISPLAYDLL_API(void) DISPLAYDLL_Done(void) {
  Driver& driver = State();
  driver.Log("Done()");
  if (driver.window) driver.window->hide();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetBacklight(uint32_t on) {
  Driver& driver = State();
  driver.Log("SetBacklight(" + Number(on) + ")");
  driver.model.backlight = (on & 0xFF) != 0;  // only the low byte is meaningful
  driver.Refresh();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetContrast(uint32_t level) {
  Driver& driver = State();
  driver.Log("SetContrast(" + Number(level) + ")");
  driver.model.contrast = static_cast<uint8_t>(level);
  driver.Refresh();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetBrightness(uint32_t level) {
  Driver& driver = State();
  driver.Log("SetBrightness(" + Number(level) + ")");
  driver.model.brightness = static_cast<uint8_t>(level);
  driver.Refresh();
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  Driver& driver = State();
  driver.Log("Write(" + LoggedText(text) + ")");
  driver.model.Write(text);
  driver.Refresh();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  Driver& driver = State();
  driver.Log("SetPosition(" + Number(column) + ", " + Number(row) + ")");
  driver.model.SetCursor(column, row);
}

DISPLAYDLL_API(void) DISPLAYDLL_CustomChar(int32_t number, const uint8_t* rows) {
  Driver& driver = State();
  std::string line = "CustomChar(" + Number(number) + ", [";
  for (int i = 0; rows && i < 8; ++i) line += (i ? ", " : "") + Number(rows[i]);
  driver.Log(line + "])");
  if (!driver.model.DefineCustom(number, rows)) driver.Log("  ignored: number must be 1..8");
  driver.Refresh();
}

DISPLAYDLL_API(uint32_t) DISPLAYDLL_ReadKey(void) {
  State().Log("ReadKey()");
  return 0;
}

DISPLAYDLL_API(void) DISPLAYDLL_SetGPO(int32_t index, uint32_t on) {
  State().Log("SetGPO(" + Number(index) + ", " + Number(on) + ")");
}

DISPLAYDLL_API(void) DISPLAYDLL_SetFan(int32_t index, uint32_t power) {
  State().Log("SetFan(" + Number(index) + ", " + Number(power) + ")");
}

DISPLAYDLL_API(uint8_t) DISPLAYDLL_CustomCharIndex(int32_t number) {
  State().Log("CustomCharIndex(" + Number(number) + ")");
  return DisplayModel::CustomCode(number);
}
