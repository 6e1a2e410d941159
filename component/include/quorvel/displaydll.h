/*
 * Display driver contract: what a character-display driver library exports and how the host
 * calls it. Include this header when writing a driver; it compiles as C and as C++.
 *
 * A driver is a dynamic library (on Windows a 32-bit DLL) that exports the entry points below
 * under these exact, undecorated names. Only DISPLAYDLL_Init, DISPLAYDLL_Write and
 * DISPLAYDLL_SetPosition are required; the host never calls an entry point the driver does not
 * export, so leave out what your display cannot do.
 *
 * Calling convention: stdcall on 32-bit Windows (arguments pushed right to left, each in a
 * 32-bit stack slot, removed by the callee); the platform's standard convention elsewhere.
 * With mingw-w64, link with -Wl,--kill-at so that stdcall exports lose their "@N" decoration;
 * with MSVC, use a .def file. An entry point left cdecl (the compilers' default) leaves its
 * arguments on the stack; the host puts the stack right after each call and reports the fault.
 *
 * Widths are part of the contract:
 *   - sizes and levels arrive as one byte zero-extended into a 32-bit unsigned value
 *     (a host asked for 300 columns sends 44);
 *   - the backlight arrives as 0 or 1; read only its low byte;
 *   - positions and custom-character numbers are 32-bit signed and 1-based;
 *   - DISPLAYDLL_CustomCharIndex returns a single byte;
 *   - the success flag of DISPLAYDLL_Init is one byte, 0 on entry; set it non-zero on success.
 *
 * Strings in both directions are zero-terminated 8-bit strings in the platform's ANSI code page,
 * passed through unconverted. Pointers the host passes are valid only during the call. The texts
 * a driver returns are copied by the host at once; they must stay valid until the call returns.
 *
 * The host calls everything from one thread and never unloads a driver.
 */
#ifndef QUORVEL_DISPLAYDLL_H
#define QUORVEL_DISPLAYDLL_H

#include <stdint.h>

#if defined(_WIN32)
#define DISPLAYDLL_CALL __stdcall
#define DISPLAYDLL_EXPORT __declspec(dllexport)
#else
#define DISPLAYDLL_CALL
#define DISPLAYDLL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define DISPLAYDLL_EXTERN_C extern "C"
#else
#define DISPLAYDLL_EXTERN_C
#endif

/* Put this in front of each entry point a driver defines, e.g.
 *   DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) { ... }            */
#define DISPLAYDLL_API(result) DISPLAYDLL_EXTERN_C DISPLAYDLL_EXPORT result DISPLAYDLL_CALL

/* The entry points in slot order: X(name, result, parameter list). */
#define DISPLAYDLL_ENTRY_POINTS(X)                                                           \
  X(Init, void, (uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success)) \
  X(DriverName, const char*, (void))                                                         \
  X(Usage, const char*, (void))                                                              \
  X(DefaultParameters, const char*, (void))                                                  \
  X(Done, void, (void))                                                                      \
  X(SetBacklight, void, (uint32_t on))                                                       \
  X(SetContrast, void, (uint32_t level))                                                     \
  X(SetBrightness, void, (uint32_t level))                                                   \
  X(Write, void, (const char* text))                                                         \
  X(SetPosition, void, (int32_t column, int32_t row))                                        \
  X(CustomChar, void, (int32_t number, const uint8_t* rows))                                 \
  X(ReadKey, void, (void))                                                                   \
  X(SetGPO, void, (void))                                                                    \
  X(SetFan, void, (void))                                                                    \
  X(CustomCharIndex, uint8_t, (int32_t number))

/*
 * What each entry point is told:
 *
 * DISPLAYDLL_Init(columns, rows, parameters, success)
 *   Open the display with the given size and parameter string (never null; "" when empty).
 *   *success is 0 on entry: set it non-zero when the display is ready.
 * DISPLAYDLL_DriverName(), DISPLAYDLL_Usage(), DISPLAYDLL_DefaultParameters()
 *   Texts shown to the person choosing a driver: its name, a description of the parameter
 *   string, and a parameter string that works. Read once, when the driver is chosen. May be null.
 * DISPLAYDLL_Done()
 *   Shut the display down. The host may call DISPLAYDLL_Init again later.
 * DISPLAYDLL_SetBacklight(on), DISPLAYDLL_SetContrast(level), DISPLAYDLL_SetBrightness(level)
 *   Settings, also sent right after a successful DISPLAYDLL_Init; a value may repeat.
 * DISPLAYDLL_Write(text)
 *   Show text at the cursor. The host does not move its idea of the cursor, and will position
 *   again before writing to the same place once more.
 * DISPLAYDLL_SetPosition(column, row)
 *   Move the cursor; 1-based, (1, 1) is the top-left cell.
 * DISPLAYDLL_CustomChar(number, rows)
 *   Load custom character number 1..8 from 8 bytes, top row first; in each byte bit 4 is the
 *   leftmost pixel and bit 0 the rightmost.
 * DISPLAYDLL_CustomCharIndex(number)
 *   The character code that shows custom character number 1..8 when written. Without this entry
 *   point the host uses 176, 158, 131, 132, 133, 134, 135, 136. A code of 0 cannot be written,
 *   since it ends the string.
 * DISPLAYDLL_ReadKey, DISPLAYDLL_SetGPO, DISPLAYDLL_SetFan
 *   Looked up but never called by the host; their signatures are the driver's own. The types
 *   below are placeholders that only name the slot.
 */

#define DISPLAYDLL_DECLARE_TYPE(name, result, params) \
  typedef result(DISPLAYDLL_CALL* DISPLAYDLL_##name##_Fn) params;
DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE_TYPE)
#undef DISPLAYDLL_DECLARE_TYPE

/* The entry points' own types, for declaring them. */
#define DISPLAYDLL_DECLARE_FUNCTION_TYPE(name, result, params) \
  typedef result DISPLAYDLL_CALL DISPLAYDLL_##name##_Type params;
DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE_FUNCTION_TYPE)
#undef DISPLAYDLL_DECLARE_FUNCTION_TYPE

/* Declarations of the entry points whose signatures the contract fixes, so that a definition
 * that differs (a wider or missing parameter, a missing DISPLAYDLL_CALL, no extern "C") fails to
 * compile rather than at run time. A driver's own DISPLAYDLL_ReadKey, DISPLAYDLL_SetGPO and
 * DISPLAYDLL_SetFan are not declared. Define DISPLAYDLL_NO_PROTOTYPES before including this
 * header to leave the declarations out. */
#ifndef DISPLAYDLL_NO_PROTOTYPES
#define DISPLAYDLL_DECLARE(name) \
  DISPLAYDLL_EXTERN_C DISPLAYDLL_EXPORT DISPLAYDLL_##name##_Type DISPLAYDLL_##name;
DISPLAYDLL_DECLARE(Init)
DISPLAYDLL_DECLARE(DriverName)
DISPLAYDLL_DECLARE(Usage)
DISPLAYDLL_DECLARE(DefaultParameters)
DISPLAYDLL_DECLARE(Done)
DISPLAYDLL_DECLARE(SetBacklight)
DISPLAYDLL_DECLARE(SetContrast)
DISPLAYDLL_DECLARE(SetBrightness)
DISPLAYDLL_DECLARE(Write)
DISPLAYDLL_DECLARE(SetPosition)
DISPLAYDLL_DECLARE(CustomChar)
DISPLAYDLL_DECLARE(CustomCharIndex)
#undef DISPLAYDLL_DECLARE
#endif

/* Slot numbers, in the order above. */
#define DISPLAYDLL_DECLARE_SLOT(name, result, params) DISPLAYDLL_SLOT_##name,
enum DISPLAYDLL_Slot { DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE_SLOT) DISPLAYDLL_SLOT_COUNT };
#undef DISPLAYDLL_DECLARE_SLOT

#endif /* QUORVEL_DISPLAYDLL_H */
