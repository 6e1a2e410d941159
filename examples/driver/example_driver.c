/* A complete display driver: the three entry points the program needs, and a name. It shows
 * nothing; a real driver talks to its display where the comments say. */
#include <quorvel/displaydll.h>

DISPLAYDLL_API(const char*) DISPLAYDLL_DriverName(void) { return "Example driver"; }

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  (void)columns; /* open the display: columns x rows, as the parameters say */
  (void)rows;
  (void)parameters;
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  (void)text; /* show the text at the cursor */
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  (void)column; /* move the cursor; (1, 1) is the top-left cell */
  (void)row;
}
