// The serial LCD driver, free of the contract's calling details: what each entry point does.
// Every call's bytes go to the port in one write; when the port fails (gone, or stuck past the
// time-out) the driver says why on standard error, closes it, and drops calls until the next
// Init, so that no call waits on a port that has already failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commands.h"
#include "serial_port.h"

namespace quorvel::serial_lcd {

class SerialLcd {
 public:
  bool Init(std::uint32_t columns, std::uint32_t rows, const char* parameters);
  void Done();
  void SetBacklight(std::uint32_t on);
  void SetContrast(std::uint32_t level);
  void SetBrightness(std::uint32_t level);
  void Write(const char* text);
  void SetPosition(std::int32_t column, std::int32_t row);
  void CustomChar(std::int32_t number, const std::uint8_t* rows);
  static std::uint8_t CustomCharIndex(std::int32_t number);

  static const char* DriverName();
  static const char* Usage();
  static const char* DefaultParameters();

  bool PortOpen() const { return port_ != nullptr; }

 private:
  bool Send(std::string_view bytes);

  CommandEncoder encoder_;
  std::unique_ptr<SerialPort> port_;
};

}  // namespace quorvel::serial_lcd
