// The extra exports of the recording test drivers, for the suites that read their logs.
#pragma once

#include "quorvel/displaydll.h"

// Every call received since the last reset, one per line, e.g. `SetPosition(1,2)`; text
// arguments are quoted with bytes outside printable ASCII written as \xNN.
typedef const char*(DISPLAYDLL_CALL* RECORDER_Log_Fn)(void);
// Clears the log and restores the driver's answers to their defaults.
typedef void(DISPLAYDLL_CALL* RECORDER_Reset_Fn)(void);
// The value DISPLAYDLL_Init stores in the success flag from now on.
typedef void(DISPLAYDLL_CALL* RECORDER_SetInitResult_Fn)(uint8_t result);
