/* Drivers that meet the contract in their entry points but do something around them that the
 * checker has to see through: print to standard output, write to the checker's channel, crash or
 * hang in their start-up or clean-up code, start a helper process; or, in one, a parameter wider
 * than the contract's. Which is a build option. */
#ifdef ODD_WIDE_POSITION
#define DISPLAYDLL_NO_PROTOTYPES /* declared against the contract on purpose */
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvel/displaydll.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#if defined(ODD_CRASH_WRITE) || defined(ODD_CRASH_LOAD) || \
    (defined(ODD_CRASH_UNLOAD) && !defined(_WIN32))
static void Crash(void) {
  volatile int* nowhere = NULL;
  *nowhere = 1;
}
#endif

#ifdef ODD_HANG_UNLOAD
static void Hang(void) {
  for (;;) {
#ifdef _WIN32
    Sleep(50);
#else
    usleep(50000);
#endif
  }
}
#endif

#ifdef ODD_CHATTY
/* Everything the checker's own lines could be, and its report's too. */
static void Chatter(const char* where) {
  printf("%s\nend\nhello\nload ok\ncall 1 Write(\"A\")\ndone 99999999999999999999 x\ninit 1\n"
         "[FAIL] %s\n",
         where, where);
  fflush(stdout);
}
#else
static void Chatter(const char* where) {
  (void)where;
}
#endif

#ifdef ODD_SCRIBBLE
/* Writes a line of its own down the checker's channel, found as a curious driver could. */
static void Scribble(void) {
  static const char line[] = "nonsense from the driver\n";
#ifdef _WIN32
  const char* at = strstr(GetCommandLineA(), "--channel ");
  if (!at) return;
  DWORD written = 0;
  WriteFile((HANDLE)(UINT_PTR)strtoull(at + 10, NULL, 10), line, sizeof line - 1, &written, NULL);
#else
  if (write(3, line, sizeof line - 1) < 0) return;
#endif
}
#endif

#ifdef ODD_HELPER
/* A helper process that outlives the run by seconds, holding whatever it inherits. */
static void StartHelper(void) {
#ifdef _WIN32
  char command[] = "ping -n 6 127.0.0.1";
  STARTUPINFOA startup;
  PROCESS_INFORMATION info;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &info)) {
    fprintf(stderr, "odd_helper: no helper process (error %lu)\n", GetLastError());
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
#else
  if (fork() == 0) {
    sleep(5);
    _exit(0);
  }
#endif
}
#endif

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  static int calls;
  (void)columns;
  (void)rows;
  (void)parameters;
  Chatter("Init");
#ifdef ODD_SCRIBBLE
  Scribble();
#endif
#ifdef ODD_HELPER
  if (calls == 0) StartHelper();
#endif
  ++calls;
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  (void)text;
  Chatter("Write");
#ifdef ODD_CRASH_WRITE
  Crash();
#endif
}

#ifdef ODD_WIDE_POSITION
/* A column wider than the contract's: as stdcall it takes 4 bytes more off the stack than the
 * host put there. */
DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int64_t column, int32_t row) {
#else
DISPLAYDLL_API(void) DISPLAYDLL_SetPosition(int32_t column, int32_t row) {
#endif
  (void)column;
  (void)row;
  Chatter("SetPosition");
}

DISPLAYDLL_API(void) DISPLAYDLL_Done(void) {
  Chatter("Done");
}

/* Start-up and clean-up code: what runs when the library is loaded, and when it is unloaded or
 * the process ends. */
#if defined(ODD_CRASH_LOAD) || defined(ODD_CRASH_UNLOAD) || defined(ODD_HANG_UNLOAD)
#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
#ifdef ODD_CRASH_LOAD
  if (reason == DLL_PROCESS_ATTACH) Crash();
#endif
#ifdef ODD_CRASH_UNLOAD
  /* The system's loader catches an exception in DllMain (wine's does), so the fault here is
   * ending the process with a failure status. */
  if (reason == DLL_PROCESS_DETACH) TerminateProcess(GetCurrentProcess(), 3);
#endif
#ifdef ODD_HANG_UNLOAD
  if (reason == DLL_PROCESS_DETACH) Hang();
#endif
  return TRUE;
}
#else
#ifdef ODD_CRASH_LOAD
__attribute__((constructor)) static void StartUp(void) {
  Crash();
}
#endif
#ifdef ODD_CRASH_UNLOAD
__attribute__((destructor)) static void CleanUp(void) {
  Crash();
}
#endif
#ifdef ODD_HANG_UNLOAD
__attribute__((destructor)) static void CleanUp(void) {
  Hang();
}
#endif
#endif
#endif
