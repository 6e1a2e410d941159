/* A sound driver whose name is a huge text (HUGE_TEXT_MB megabytes): the host's reading and
 * copying of it is the host's time, not the driver's. The text is made once, in the first call. */
#include <stdlib.h>
#include <string.h>

#include "quorvel/displaydll.h"

static char* g_name;

DISPLAYDLL_API(const char*) DISPLAYDLL_DriverName(void) {
  if (!g_name) {
    const size_t size = (size_t)HUGE_TEXT_MB << 20;
    g_name = malloc(size + 1);
    if (!g_name) return "Huge text driver (no memory for its name)";
    memset(g_name, 'N', size);
    g_name[size] = 0;
  }
  return g_name;
}

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  (void)columns;
  (void)rows;
  (void)parameters;
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  (void)column;
  (void)row;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) { (void)text; }
