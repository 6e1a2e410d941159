/* A driver that counts how often its host served it while idle, as a driver with windows needs
 * its host to: CustomCharIndex gives the count so far (at most 255), so a second Init reads it.
 * How it asks to be served is the platform's (idle_counter_posix.c, idle_counter_win32.c). */
#include "idle_counter.h"

#include "quorvel/displaydll.h"

static unsigned g_served;

void IdleCounterServed(void) {
  ++g_served;
}

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  (void)columns;
  (void)rows;
  (void)parameters;
  IdleCounterAsk();
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  (void)column;
  (void)row;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  (void)text;
}

DISPLAYDLL_API(uint8_t) DISPLAYDLL_CustomCharIndex(int32_t index) {
  (void)index;
  return (uint8_t)(g_served > 255 ? 255 : g_served);
}
