/*
 * Opens a pseudo-terminal pair: the master end is what the emulator reads, and the slave end is
 * the port a driver opens. The slave is kept open and set raw. Read polls the master with a
 * timeout. Close releases both ends and marks them closed, so that closing again from the
 * destructor does nothing.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvel::emulator {

namespace {

std::runtime_error Failure(const char* what) {
  return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw Failure("posix_openpt");
  const char* name = nullptr;
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || !(name = ::ptsname(master_))) {
    // The error is built before close, so close cannot change the errno it reports.
    const auto failure = Failure("a pseudo-terminal");
    ::close(master_);
    throw failure;
  }
  port_name_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (slave_ < 0 || ::tcgetattr(slave_, &mode) != 0) {
    const auto failure = Failure(name);
    Close();
    throw failure;
  }
  // Raw from the start, so that nothing the driver sends before it sets the mode is echoed.
  ::cfmakeraw(&mode);
  ::tcsetattr(slave_, TCSANOW, &mode);
}

PseudoTerminal::~PseudoTerminal() {
  Close();
}

bool PseudoTerminal::BecomeControllingTerminal() {
  return slave_ >= 0 && ::setsid() >= 0 && ::ioctl(slave_, TIOCSCTTY, 0) == 0;
}

void PseudoTerminal::Close() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  // Marking both ends -1 makes a later Close, or Read, do nothing.
  slave_ = master_ = -1;
}

std::string PseudoTerminal::Read(int wait_ms, size_t most) {
  if (master_ < 0) return {};
  pollfd ready{master_, POLLIN, 0};
  // A timeout, a poll error and a signal all return "", the same as no data.
  if (::poll(&ready, 1, wait_ms) <= 0 || !(ready.revents & POLLIN)) return {};
  char buffer[4096];
  // At most 4096 bytes are read per call, whatever `most` asks.
  const ssize_t got = ::read(master_, buffer, std::min(most, sizeof buffer));
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

std::string PseudoTerminal::ReadUntilQuiet(int quiet_ms) {
  std::string all;
  // Reading stops at the first wait of quiet_ms that brings nothing.
  for (std::string more = Read(quiet_ms); !more.empty(); more = Read(quiet_ms)) all += more;
  return all;
}

}  // namespace quorvel::emulator
