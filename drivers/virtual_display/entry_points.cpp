// Quorvel virtual display: a display driver that needs no hardware. It draws the display it is
// asked for in a window of its own, lit and dotted like a real panel, and lists beneath it every
// call it receives. The window is the platform's own (Qt on Linux, Win32 on Windows); it has no
// thread of its own: the host's event loop on the calling thread serves it.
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
#include "display_view.h"
#include "model/virtual_display.h"
#include "quorvel/displaydll.h"

namespace {

using quorvel::virtual_display::VirtualDisplay;

// Never destroyed: a host may call in while the process winds down.
VirtualDisplay& Display() {
  static VirtualDisplay* display = [] {
    auto* created = new VirtualDisplay;
    created->SetView(quorvel::virtual_display::CreateDisplayView(*created));
    return created;
  }();
  return *display;
}

}  // namespace

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  const bool opened = Display().Init(columns, rows, parameters);
  if (opened && success) *success = 1;
}

DISPLAYDLL_API(const char*) DISPLAYDLL_DriverName(void) {
  return Display().DriverName();
}

DISPLAYDLL_API(const char*) DISPLAYDLL_Usage(void) {
  return Display().Usage();
}

DISPLAYDLL_API(const char*) DISPLAYDLL_DefaultParameters(void) {
  return Display().DefaultParameters();
}

DISPLAYDLL_API(void) DISPLAYDLL_Done(void) {
  Display().Done();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetBacklight(uint32_t on) {
  Display().SetBacklight(on);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetContrast(uint32_t level) {
  Display().SetContrast(level);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetBrightness(uint32_t level) {
  Display().SetBrightness(level);
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  Display().Write(text);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  Display().SetPosition(column, row);
}

DISPLAYDLL_API(void) DISPLAYDLL_CustomChar(int32_t number, const uint8_t* rows) {
  Display().CustomChar(number, rows);
}

DISPLAYDLL_API(uint32_t) DISPLAYDLL_ReadKey(void) {
  return Display().ReadKey();
}

DISPLAYDLL_API(void) DISPLAYDLL_SetGPO(int32_t index, uint32_t on) {
  Display().SetGPO(index, on);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetFan(int32_t index, uint32_t power) {
  Display().SetFan(index, power);
}

DISPLAYDLL_API(uint8_t) DISPLAYDLL_CustomCharIndex(int32_t number) {
  return Display().CustomCharIndex(number);
}
