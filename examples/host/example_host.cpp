// An application that drives a character display through TQuorvel: the time and the machine's
// load, once a second, on whatever display the driver named on the command line serves. Ctrl-C
// ends it cleanly: the driver is shut down with Done.
//
//   example_host --driver PATH [--size COLSxROWS] [--params TEXT] [--count N]
#include <quorvel/quorvel.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <thread>

#include "machine_load.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void Stop(int) {
  g_stop = 1;
}

// A row of exactly `width` characters: cut, or padded with blanks so that nothing of the last
// text stays.
std::string Row(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width < 0 ? 0 : width), ' ');
  return text;
}

std::string Clock() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now))
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

int Usage(const char* problem) {
  std::cerr << "example_host: " << problem << "\n"
            << "Usage: example_host --driver PATH [--size COLSxROWS] [--params TEXT] "
               "[--count N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string driver, params;
  bool own_params = false;
  int columns = 20, rows = 2;
  long count = -1;  // updates to show; -1: until Ctrl-C
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 == argc) return Usage(("a value is missing after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--driver") {
      driver = value;
    } else if (arg == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &columns, &rows) != 2 || columns < 1 ||
          columns > 255 || rows < 1 || rows > 255)
        return Usage("--size takes COLSxROWS, 1..255 each");
    } else if (arg == "--params") {
      params = value;
      own_params = true;
    } else if (arg == "--count") {
      count = std::strtol(value.c_str(), nullptr, 10);
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (driver.empty()) return Usage("--driver is required");

  quorvel::TQuorvel lcd;
  try {
    lcd.SetDLLName(driver);
  } catch (const quorvel::EQuorvelException& error) {
    // LoadError says why the system could not load it, where that was the trouble.
    std::cerr << "example_host: " << error.what()
              << (lcd.LoadError().empty() ? "" : ": " + lcd.LoadError()) << "\n";
    return 1;
  }
  lcd.SetSizeX(columns);
  lcd.SetSizeY(rows);
  lcd.SetStartParam(own_params ? params : lcd.DefaultParamsText());
  if (!lcd.Init()) {
    std::cerr << "example_host: " << lcd.DriverNameText() << " could not open the display\n";
    return 1;
  }
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  std::cout << "Showing the time on " << lcd.DriverNameText() << "; Ctrl-C ends." << std::endl;
  for (long shown = 0; !g_stop && shown != count; ++shown) {
    lcd.WriteAt(0, 0, Row(Clock(), columns));
    if (rows > 1) lcd.WriteAt(0, 1, Row(MachineLoad(), columns));
    // Woken often, so that Ctrl-C is answered at once rather than after the next update.
    const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!g_stop && shown + 1 != count && std::chrono::steady_clock::now() < next)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  lcd.Done();
  std::cout << "Done" << std::endl;
  return 0;
}
