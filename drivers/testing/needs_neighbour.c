/* A sound driver whose name comes from a library beside it (neighbour_lib.c): it loads only
 * where that library is found. */
#include <quorvel/displaydll.h>

const char* NEIGHBOUR_Name(void);

DISPLAYDLL_API(const char*) DISPLAYDLL_DriverName(void) {
  return NEIGHBOUR_Name();
}

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  (void)columns;
  (void)rows;
  (void)parameters;
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  (void)text;
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  (void)column;
  (void)row;
}
