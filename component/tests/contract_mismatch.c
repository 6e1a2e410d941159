/* A driver that defines an entry point other than the contract says, one way per case chosen by
 * a definition: the header's declarations must make the compiler refuse each. With no case
 * chosen, or with a definition the declarations make right, the file compiles. */
#include "quorvel/displaydll.h"

#if defined(WIDE_PARAMETER)
DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int64_t column, int32_t row) {
  (void)column;
  (void)row;
}
#elif defined(MISSING_PARAMETER)
DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column) {
  (void)column;
}
#elif defined(WIDE_SUCCESS_FLAG)
DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, int* success) {
  (void)columns;
  (void)rows;
  (void)parameters;
  *success = 1;
}
#elif defined(WRONG_RESULT)
DISPLAYDLL_API(int) DISPLAYDLL_CustomCharIndex(int32_t number) {
  return number;
}
#elif defined(DECLARED_CDECL)
DISPLAYDLL_EXTERN_C DISPLAYDLL_EXPORT void __cdecl DISPLAYDLL_Write(const char* text) {
  (void)text;
}
#elif defined(NO_CONVENTION)
/* Refused in C on 32-bit Windows; elsewhere (and in C++, where it becomes stdcall) it is right. */
DISPLAYDLL_EXTERN_C DISPLAYDLL_EXPORT void DISPLAYDLL_Write(const char* text) {
  (void)text;
}
#elif defined(OWN_SIGNATURE)
/* The entry points whose signature is the driver's own are not declared: any definition goes. */
DISPLAYDLL_API(uint32_t) DISPLAYDLL_ReadKey(void) {
  return 0;
}
DISPLAYDLL_API(void) DISPLAYDLL_SetFan(int32_t index, uint32_t power) {
  (void)index;
  (void)power;
}
#else
DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
  (void)column;
  (void)row;
}
#endif
