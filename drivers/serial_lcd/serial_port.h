// A serial port opened for the display: raw 8N1 at the chosen rate, writes bounded in time.
// One implementation per platform (serial_port_posix.cpp: termios; serial_port_win32.cpp: the
// Win32 serial API); the port is closed when the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel::serial_lcd {

struct PortSettings {
  std::uint32_t baud = 9600;
  bool hardware_flow = false;
  int timeout_ms = 500;
};

class SerialPort {
 public:
  // The open port, or null with the reason in `error` (no such port, in use, rate refused).
  static std::unique_ptr<SerialPort> Open(const std::string& name, const PortSettings& settings,
                                          std::string& error);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Hands all of `bytes` to the system in as few writes as it takes, waiting no longer than the
  // line needs for them plus the time-out. False with the reason when the port has gone or did
  // not take them in time.
  bool Send(std::string_view bytes, std::string& error);

 private:
  struct Handle;
  explicit SerialPort(std::unique_ptr<Handle> handle, const PortSettings& settings);
  std::unique_ptr<Handle> handle_;
  PortSettings settings_;
};

// The port a board usually shows up as on this platform.
const char* UsualPortName();

// How long `bytes` bytes take on the line at `baud` (10 bits a byte), in whole milliseconds.
inline int LineMilliseconds(size_t bytes, std::uint32_t baud) {
  return static_cast<int>((static_cast<unsigned long long>(bytes) * 10000ULL + baud - 1) / baud);
}

}  // namespace quorvel::serial_lcd
