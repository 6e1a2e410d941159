// Quorvel serial LCD: a driver for character displays behind a serial or USB-serial backpack
// that speaks the 0xFE command set. The entry points hand each call to SerialLcd; those the
// command set cannot serve (a keypad read, outputs, fans) are not exported. The command bytes
// and what each entry point sends are in README.md beside this file.
#include "quorvel/displaydll.h"
#include "serial_lcd.h"

namespace {

using quorvel::serial_lcd::SerialLcd;

// Never destroyed: a host may call in while the process winds down.
SerialLcd& Lcd() {
  static SerialLcd* lcd = new SerialLcd;
  return *lcd;
}

}  // namespace

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  const bool opened = Lcd().Init(columns, rows, parameters);
  if (opened && success) *success = 1;
}

DISPLAYDLL_API(const char*) DISPLAYDLL_DriverName(void) {
  return SerialLcd::DriverName();
}

DISPLAYDLL_API(const char*) DISPLAYDLL_Usage(void) {
  return SerialLcd::Usage();
}

DISPLAYDLL_API(const char*) DISPLAYDLL_DefaultParameters(void) {
  return SerialLcd::DefaultParameters();
}

DISPLAYDLL_API(void) DISPLAYDLL_Done(void) {
  Lcd().Done();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetBacklight(uint32_t on) {
  Lcd().SetBacklight(on);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetContrast(uint32_t level) {
  Lcd().SetContrast(level);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetBrightness(uint32_t level) {
  Lcd().SetBrightness(level);
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  Lcd().Write(text);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  Lcd().SetPosition(column, row);
}

DISPLAYDLL_API(void) DISPLAYDLL_CustomChar(int32_t number, const uint8_t* rows) {
  Lcd().CustomChar(number, rows);
}

DISPLAYDLL_API(uint8_t) DISPLAYDLL_CustomCharIndex(int32_t number) {
  return SerialLcd::CustomCharIndex(number);
}
