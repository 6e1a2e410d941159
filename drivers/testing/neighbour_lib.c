/* A library a test driver needs, kept beside the driver's file rather than linked in. */
#include <quorvel/displaydll.h>

DISPLAYDLL_EXPORT const char* NEIGHBOUR_Name(void);

DISPLAYDLL_EXPORT const char* NEIGHBOUR_Name(void) {
  return "Driver with a neighbour";
}
