// The driver's start-up parameters, "port=...;baud=...;size=yes|no;flow=none|hardware;
// timeout=MS", read strictly: a key or value it does not know makes Init fail and say why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::serial_lcd {

struct Parameters {
  std::string port;  // the platform's usual port when not given
  std::uint32_t baud = 9600;
  bool send_size = false;      // the backpack's own set-size command in Init
  bool hardware_flow = false;  // RTS/CTS
  int timeout_ms = 500;        // the longest a call waits for the port beyond the line's own time
};

// The parameters, or nothing with the reason in `error`. `default_port` fills a missing port.
std::optional<Parameters> ParseParameters(const char* text, const std::string& default_port,
                                          std::string& error);

// The rates the boards take.
bool IsBoardRate(std::uint32_t baud);

}  // namespace quorvel::serial_lcd
