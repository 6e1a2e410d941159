// Benchmark driver: touches its arguments so the calls cannot be optimised away, nothing more.
#include "quorvel/displaydll.h"

namespace {
volatile uint32_t g_sink;
}

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char*, uint8_t* success) {
  g_sink = columns + rows;
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  g_sink = static_cast<uint8_t>(text[0]);
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  g_sink = static_cast<uint32_t>(column + row);
}
