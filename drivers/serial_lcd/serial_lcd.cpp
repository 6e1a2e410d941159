/*
 * Ties parameter parsing, the serial port and the CommandEncoder together. Init parses the text,
 * opens the port and sends the encoder's setup bytes, and it returns true only if those bytes were
 * written. Every later call encodes its bytes and hands them to Send, the only writer. A failed
 * write is reported on standard error and closes the port, so calls send nothing until an Init
 * opens a new one.
 */
#include "serial_lcd.h"

#include <cstdio>

#include "parameters.h"

namespace quorvel::serial_lcd {

namespace {

void Tell(const std::string& message) {
  std::fprintf(stderr, "serial_lcd: %s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace

bool SerialLcd::Init(std::uint32_t columns, std::uint32_t rows, const char* parameters) {
  // Because the port closes before parsing, a failed Init leaves no port open.
  port_.reset();  // a second Init starts afresh, and frees the port for its own open
  std::string error;
  const auto chosen = ParseParameters(parameters, UsualPortName(), error);
  if (!chosen) {
    Tell("Init: " + error);
    return false;
  }
  port_ = SerialPort::Open(chosen->port, {chosen->baud, chosen->hardware_flow, chosen->timeout_ms},
                           error);
  if (!port_) {
    Tell("Init: " + error);
    return false;
  }
  // The encoder is reset only after the port opens.
  return Send(encoder_.Open(columns, rows, chosen->send_size));
}

void SerialLcd::Done() {
  port_.reset();
}

void SerialLcd::SetBacklight(std::uint32_t on) {
  // Only the low byte counts, so 0x100 turns the backlight off.
  Send(CommandEncoder::Backlight((on & 0xFF) != 0));
}

void SerialLcd::SetContrast(std::uint32_t level) {
  // The cast keeps the low 8 bits, so 300 is sent as 44.
  Send(CommandEncoder::Contrast(static_cast<std::uint8_t>(level)));
}

void SerialLcd::SetBrightness(std::uint32_t level) {
  Send(CommandEncoder::Brightness(static_cast<std::uint8_t>(level)));
}

void SerialLcd::Write(const char* text) {
  if (!text) return;
  // Tracked while the port is closed too, as the cursor moves on a display either way.
  const std::string bytes = encoder_.Text(text);
  // Empty when the text falls entirely off the display.
  if (!bytes.empty()) Send(bytes);
}

void SerialLcd::SetPosition(std::int32_t column, std::int32_t row) {
  encoder_.MoveTo(column, row);
}

void SerialLcd::CustomChar(std::int32_t number, const std::uint8_t* rows) {
  const std::string bytes = CommandEncoder::CustomChar(number, rows);
  if (!bytes.empty()) Send(bytes);
}

std::uint8_t SerialLcd::CustomCharIndex(std::int32_t number) {
  return CommandEncoder::CustomCode(number);
}

const char* SerialLcd::DriverName() {
  return "Quorvel serial LCD (0xFE command set)";
}

const char* SerialLcd::Usage() {
  return "port=PORT (a serial port: /dev/ttyACM0, /dev/ttyUSB0, COM3, \\\\.\\COM12); "
         "baud=1200|2400|4800|9600|19200|28800|38400|57600|115200 (default 9600); "
         "size=yes|no (Init sends the backpack's own set-size command; default no); "
         "flow=none|hardware (RTS/CTS; default none); "
         "timeout=MS (the longest a call waits for a stuck port; default 500)";
}

const char* SerialLcd::DefaultParameters() {
  // Built once on the first call and kept for the whole process, so the returned pointer stays
  // valid.
  static const std::string text = std::string("port=") + UsualPortName() + ";baud=9600";
  return text.c_str();
}

bool SerialLcd::Send(std::string_view bytes) {
  if (!port_) return false;
  std::string error;
  if (port_->Send(bytes, error)) return true;
  Tell(error + "; the port is closed until the next Init");
  // Closing here makes PortOpen false and every Send return false until the next Init.
  port_.reset();
  return false;
}

}  // namespace quorvel::serial_lcd
