// A pseudo-terminal for the emulated board (Linux): the driver opens its port (the terminal's
// other end, /dev/pts/N) as it would a USB-serial board's, and the emulator reads what it sends.
#pragma once

#include <string>

namespace quorvel::emulator {

class PseudoTerminal {
 public:
  // Opens one, raw; throws std::runtime_error with the system's reason when it cannot.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The port's name for the driver.
  const std::string& PortName() const { return port_name_; }

  // Bytes the driver sent (at most `most`), waiting up to `wait_ms` for the first; "" when none
  // came.
  std::string Read(int wait_ms, size_t most = 4096);
  // Everything sent until nothing more comes for `quiet_ms`.
  std::string ReadUntilQuiet(int quiet_ms);

  // Makes the port this process's controlling terminal, in a session of its own, so that it
  // cannot become the controlling terminal of a program that opens it without O_NOCTTY (wine's
  // server does): the hang-up when the board's end closes would signal that program. False when
  // the process cannot start a session.
  bool BecomeControllingTerminal();

  // Closes the board's end, as a board pulled out does: the port is gone for the driver.
  void Close();

 private:
  int master_ = -1;
  int slave_ = -1;  // held open, so that the driver's closing the port does not hang it up
  std::string port_name_;
};

}  // namespace quorvel::emulator
