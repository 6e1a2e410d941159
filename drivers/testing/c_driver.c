/* A driver written in C against the contract header, as many driver authors write theirs: the
 * three required entry points and nothing else. It keeps a line about the last calls, readable
 * through CDRIVER_Last. */
#include <stdio.h>
#include <string.h>

#include "quorvel/displaydll.h"

static char g_last[256];

static void Append(const char* text) {
  strncat(g_last, text, sizeof g_last - strlen(g_last) - 1);
}

DISPLAYDLL_API(const char*) CDRIVER_Last(void) { return g_last; }

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  snprintf(g_last, sizeof g_last, "Init(%u,%u,%s)", (unsigned)columns, (unsigned)rows, parameters);
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  char call[64];
  snprintf(call, sizeof call, " SetPosition(%d,%d)", (int)column, (int)row);
  Append(call);
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  Append(" Write(");
  Append(text);
  Append(")");
}
