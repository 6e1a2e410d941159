/*
 * Display driver contract: what a character-display driver library exports and how the host
 * calls it. Include this header when writing a driver; it compiles as C and as C++.
 *
 * A driver is a dynamic library (on Windows a 32-bit DLL) that exports the entry points below
 * under these exact, undecorated names. Only those whose rows below say "required" must be
 * exported; the host never calls an entry point the driver does not export, so leave out what
 * your display cannot do.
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

/* clang-format off */
/*
 * The entry points, one row each, in slot order:
 *
 *   X(name, result, (parameters), presence, signature, resent)
 *
 *   presence   required: a library without it is refused; optional: the host does without it.
 *   signature  fixed: the contract fixes it, and this header declares it, so that a definition
 *              that differs fails to compile; own: the driver's own, never called by the host
 *              (the types below are placeholders that only name the slot).
 *   resent     0, or the place in which the host sends this setting again right after each
 *              successful Init (1 first).
 *
 * Each parameter is one 32-bit stack slot; the host derives from the parameter types the bytes
 * an entry point's arguments take and how a call to it is written in a log, so the types say
 * how an argument is shown: uint32_t unsigned, int32_t signed, const char* as a quoted text,
 * const uint8_t* as the 8 bytes of a custom character, and uint8_t* (a flag the driver sets)
 * not at all, its value after the call being the call's result.
 *
 * Adding an entry point: add its row at the end, so that no slot moves, with its rule above it.
 * Its name, slot, types and declaration, the bytes of its arguments, how a call to it and its
 * result are written, the required check, the settings re-sent after Init and the checker's
 * listing all follow from the row. Written by hand remain what the host does with it (an
 * operation of TQuorvel, and for a re-sent setting its case in TQuorvel::SendSetting), the
 * recording test driver's definition of it, and what the virtual display makes of it.
 */
#define DISPLAYDLL_ENTRY_POINTS(X)                                                               \
  /* Open the display with the given size and parameter string (never null; "" when empty).      \
   * *success is 0 on entry: set it non-zero when the display is ready. */                       \
  X(Init, void, (uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success),     \
    required, fixed, 0)                                                                          \
  /* Texts shown to the person choosing a driver: its name, a description of the parameter       \
   * string, and a parameter string that works. Read once, when the driver is chosen. May be     \
   * null. */                                                                                    \
  X(DriverName, const char*, (void), optional, fixed, 0)                                         \
  X(Usage, const char*, (void), optional, fixed, 0)                                              \
  X(DefaultParameters, const char*, (void), optional, fixed, 0)                                  \
  /* Shut the display down. The host may call DISPLAYDLL_Init again later. */                    \
  X(Done, void, (void), optional, fixed, 0)                                                      \
  /* Settings, also sent right after a successful DISPLAYDLL_Init (contrast, brightness, then    \
   * the backlight); a value may repeat. The backlight is 0 or 1. */                             \
  X(SetBacklight, void, (uint32_t on), optional, fixed, 3)                                       \
  X(SetContrast, void, (uint32_t level), optional, fixed, 1)                                     \
  X(SetBrightness, void, (uint32_t level), optional, fixed, 2)                                   \
  /* Show text at the cursor. The host does not move its idea of the cursor, and will position   \
   * again before writing to the same place once more. */                                        \
  X(Write, void, (const char* text), required, fixed, 0)                                         \
  /* Move the cursor; 1-based, (1, 1) is the top-left cell. */                                   \
  X(SetPosition, void, (int32_t column, int32_t row), required, fixed, 0)                        \
  /* Load custom character number 1..8 from 8 bytes, top row first; in each byte bit 4 is the    \
   * leftmost pixel and bit 0 the rightmost. */                                                  \
  X(CustomChar, void, (int32_t number, const uint8_t* rows), optional, fixed, 0)                 \
  /* Looked up but never called by the host. */                                                  \
  X(ReadKey, void, (void), optional, own, 0)                                                     \
  X(SetGPO, void, (void), optional, own, 0)                                                      \
  X(SetFan, void, (void), optional, own, 0)                                                      \
  /* The character code that shows custom character number 1..8 when written. Without this       \
   * entry point the host uses 176, 158, 131, 132, 133, 134, 135, 136. A code of 0 cannot be     \
   * written, since it ends the string. */                                                       \
  X(CustomCharIndex, uint8_t, (int32_t number), optional, fixed, 0)
/* clang-format on */

#define DISPLAYDLL_DECLARE_TYPE(name, result, params, presence, signature, resent) \
  typedef result(DISPLAYDLL_CALL* DISPLAYDLL_##name##_Fn) params;
DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE_TYPE)
#undef DISPLAYDLL_DECLARE_TYPE

/* The entry points' own types, for declaring them. */
#define DISPLAYDLL_DECLARE_FUNCTION_TYPE(name, result, params, presence, signature, resent) \
  typedef result DISPLAYDLL_CALL DISPLAYDLL_##name##_Type params;
DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE_FUNCTION_TYPE)
#undef DISPLAYDLL_DECLARE_FUNCTION_TYPE

/* The rules of a row as numbers, e.g. DISPLAYDLL_REQUIRED_##presence is 1 for a required one. */
#define DISPLAYDLL_REQUIRED_required 1
#define DISPLAYDLL_REQUIRED_optional 0
#define DISPLAYDLL_FIXED_fixed 1
#define DISPLAYDLL_FIXED_own 0

/* Declarations of the entry points whose signatures the contract fixes, so that a definition
 * that differs (a wider or missing parameter, a missing DISPLAYDLL_CALL, no extern "C") fails to
 * compile rather than at run time. A driver's own DISPLAYDLL_ReadKey, DISPLAYDLL_SetGPO and
 * DISPLAYDLL_SetFan are not declared. Define DISPLAYDLL_NO_PROTOTYPES before including this
 * header to leave the declarations out. */
#ifndef DISPLAYDLL_NO_PROTOTYPES
#define DISPLAYDLL_DECLARE_fixed(name) \
  DISPLAYDLL_EXTERN_C DISPLAYDLL_EXPORT DISPLAYDLL_##name##_Type DISPLAYDLL_##name;
#define DISPLAYDLL_DECLARE_own(name)
#define DISPLAYDLL_DECLARE(name, result, params, presence, signature, resent) \
  DISPLAYDLL_DECLARE_##signature(name)
DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE)
#undef DISPLAYDLL_DECLARE
#undef DISPLAYDLL_DECLARE_own
#undef DISPLAYDLL_DECLARE_fixed
#endif

/* Slot numbers, in the order above. */
#define DISPLAYDLL_DECLARE_SLOT(name, result, params, presence, signature, resent) \
  DISPLAYDLL_SLOT_##name,
enum DISPLAYDLL_Slot { DISPLAYDLL_ENTRY_POINTS(DISPLAYDLL_DECLARE_SLOT) DISPLAYDLL_SLOT_COUNT };
#undef DISPLAYDLL_DECLARE_SLOT

#endif /* QUORVEL_DISPLAYDLL_H */
