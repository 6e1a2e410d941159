// serial-lcd-emulator: a serial LCD backpack and its display, emulated on a pseudo-terminal, for
// trying serial_lcd.dll (or any program that speaks the 0xFE command set) without the hardware.
// It prints the port to open, then the screen whenever the sender pauses, and on SIGINT or
// SIGTERM the final screen with the settings and custom characters.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

#include "device.h"
#include "pseudo_terminal.h"

namespace {

// Set only by the signal handler; the main loop checks it between reads.
volatile sig_atomic_t stop = 0;

void Stop(int) {
  stop = 1;
}

constexpr const char* kUsage =
    "Usage: serial-lcd-emulator [--size COLSxROWS] [--link PATH] [--state FILE] [--quiet]\n"
    "                           [--baud N]\n"
    "Emulates a serial LCD backpack (the 0xFE command set) on a pseudo-terminal.\n"
    "  --size COLSxROWS  the display (default 20x4)\n"
    "  --link PATH       also make PATH a link to the port (replaced if it is a link)\n"
    "  --state FILE      write the screen and settings to FILE whenever the sender pauses\n"
    "  --quiet           print the screen only at the end\n"
    "  --baud N          take bytes no faster than a line at N baud (10 bits a byte) and\n"
    "                    add when the first and last byte came to the state (steady clock, us)\n";

// The report goes to FILE.part, which is then renamed over FILE. POSIX rename replaces the old
// file in one step, so a reader never sees a half-written state.
bool WriteState(const std::string& path, const std::string& report) {
  const std::string part = path + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file << report;
    // A failed flush leaves FILE as it was and reports false.
    if (!file.flush()) return false;
  }
  return std::rename(part.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 20;
  int rows = 4;
  std::string link;
  std::string state;
  bool quiet = false;
  long baud = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // An option's value is taken only when another argument follows it.
    const bool has_value = i + 1 < argc;
    // A malformed size, or one outside 1..255, fails here and so falls through to the usage
    // message.
    if (option == "--size" && has_value &&
        std::sscanf(argv[i + 1], "%dx%d", &columns, &rows) == 2 && columns > 0 && rows > 0 &&
        columns <= 255 && rows <= 255) {
      ++i;
    } else if (option == "--link" && has_value) {
      link = argv[++i];
    } else if (option == "--state" && has_value) {
      state = argv[++i];
    } else if (option == "--baud" && has_value && (baud = std::atol(argv[i + 1])) > 0) {
      ++i;
    } else if (option == "--quiet") {
      quiet = true;
    } else {
      std::fputs(kUsage, option == "-h" || option == "--help" ? stdout : stderr);
      return option == "-h" || option == "--help" ? 0 : 2;
    }
  }
  // The zero-initialised action has no flags, so the handler only sets stop. The loop sees it
  // within one 100 ms Read.
  struct sigaction action {};
  action.sa_handler = Stop;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGHUP, SIG_IGN);  // its own port's hang-up, as it closes it

  try {
    quorvel::emulator::PseudoTerminal terminal;
    quorvel::emulator::EmulatedDevice device(columns, rows);
    // A failure here is only warned about; the emulator still runs.
    if (!terminal.BecomeControllingTerminal()) {
      std::fputs(
          "serial-lcd-emulator: the port is not the emulator's controlling terminal: a "
          "program that opens it without O_NOCTTY is sent SIGHUP when the emulator ends\n",
          stderr);
    }
    // Any old entry at PATH is removed first, since symlink fails on an existing path.
    if (!link.empty()) {
      ::unlink(link.c_str());
      if (::symlink(terminal.PortName().c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "serial-lcd-emulator: %s: %s\n", link.c_str(), std::strerror(errno));
        return 1;
      }
    }
    // Writing the state at once gives a file with the blank screen before any byte arrives.
    if (!state.empty()) WriteState(state, device.Report());
    std::printf("serial-lcd-emulator: port %s%s%s (%dx%d)\n", terminal.PortName().c_str(),
                link.empty() ? "" : ", linked as ", link.c_str(), columns, rows);
    std::fflush(stdout);
    // The emulated line: a byte is taken when the line would have delivered it.
    using Clock = std::chrono::steady_clock;
    // The moment the emulated line has delivered everything taken so far. It starts at the clock's
    // epoch, so the first read begins from now.
    Clock::time_point line_free{};
    // Both stay -1 until the first byte is taken; they are reported only with --baud.
    long long first_us = -1;
    long long last_us = -1;
    const auto report = [&] {
      std::string text = device.Report();
      if (baud > 0) {
        text += "received_us " + std::to_string(first_us) + " " + std::to_string(last_us) + "\n";
      }
      return text;
    };
    bool changed = false;
    while (!stop) {
      // With --baud, at most 8 bytes are taken per read, so the pacing follows the line closely.
      const std::string bytes = terminal.Read(100, baud > 0 ? 8 : 4096);
      if (!bytes.empty()) {
        if (baud > 0) {
          // A byte costs 10 bits, so n bytes take n * 10,000,000 / baud microseconds. For example,
          // 8 bytes at 9600 baud take 8333 us. A read during a busy line queues behind the
          // previous one.
          line_free =
              std::max(line_free, Clock::now()) +
              std::chrono::microseconds(static_cast<long long>(bytes.size()) * 10000000LL / baud);
          std::this_thread::sleep_until(line_free);
          const auto now =
              std::chrono::duration_cast<std::chrono::microseconds>(line_free.time_since_epoch())
                  .count();
          if (first_us < 0) first_us = now;
          last_us = now;
        }
        device.Feed(bytes);
        changed = true;
        continue;
      }
      // The screen is shown once per burst: only when a read comes back empty after bytes came in,
      // that is after 100 ms of quiet.
      if (!changed) continue;
      changed = false;  // the sender paused: show what it did
      if (!quiet) {
        std::fputs(device.Screen().c_str(), stdout);
        std::fflush(stdout);
      }
      if (!state.empty() && !WriteState(state, report())) {
        std::fprintf(stderr, "serial-lcd-emulator: cannot write %s\n", state.c_str());
      }
    }
    // What came in after the last pause, for a moment at most: a sender may never pause.
    const auto drain_end = Clock::now() + std::chrono::milliseconds(200);
    // Draining stops at the first 50 ms with nothing, or after 200 ms in all.
    for (std::string more = terminal.Read(50); !more.empty() && Clock::now() < drain_end;
         more = terminal.Read(50)) {
      device.Feed(more);
    }
    if (!state.empty()) WriteState(state, report());
    // The final report always goes to stdout, even with --quiet.
    std::fputs(report().c_str(), stdout);
    if (!link.empty()) ::unlink(link.c_str());
  } catch (const std::exception& failure) {
    // The pseudo-terminal's constructor throws here with the system's reason when it cannot open
    // one.
    std::fprintf(stderr, "serial-lcd-emulator: %s\n", failure.what());
    return 1;
  }
  return 0;
}
