/* Drivers that meet the contract in their entry points but do something around them that the
 * checker has to see through: print to standard output, write to the checker's channel, crash or
 * hang in their start-up or clean-up code, start a helper process; or, in one, a parameter wider
 * than the contract's. Which is a build option. */
#ifdef ODD_WIDE_POSITION
#define DISPLAYDLL_NO_PROTOTYPES /* declared against the contract on purpose */
#endif
#include <stdio.h>

#include "odd_system.h"
#include "quorvel/displaydll.h"

#ifdef ODD_CHATTY
/* Everything the checker's own lines could be, and its report's too. */
static void Chatter(const char* where) {
  printf(
      "%s\nend\nhello\nload ok\ncall 1 Write(\"A\")\ndone 99999999999999999999 x\ninit 1\n"
      "[FAIL] %s\n",
      where, where);
  fflush(stdout);
}
#else
static void Chatter(const char* where) {
  (void)where;
}
#endif

DISPLAYDLL_API(void)
DISPLAYDLL_Init(uint32_t columns, uint32_t rows, const char* parameters, uint8_t* success) {
  static int calls;
  (void)columns;
  (void)rows;
  (void)parameters;
#ifdef ODD_DAEMON
  if (calls == 0) OddStartDaemon(parameters);
#endif
  Chatter("Init");
#ifdef ODD_REFUSE_INIT
  {
    /* Much said before the reason, more than the report keeps (in one write: a slow pipe under
     * wine is no part of the case), and the reason last. */
    static char said[100 * 64];
    size_t length = 0;
    int line;
    for (line = 1; line <= 100; ++line) {
      length += (size_t)snprintf(said + length, sizeof said - length,
                                 "odd_refuse_init: probing for a display, try %d\n", line);
    }
    fputs(said, stdout);
    fprintf(stderr, "odd_refuse_init: no display server: cannot open the window\n");
    *success = 0;
    return;
  }
#endif
#ifdef ODD_SCRIBBLE
  OddScribble();
#endif
#ifdef ODD_NEEDS_DEPENDENCY
  OddDependency();
#endif
#ifdef ODD_NEEDS_LINK
  OddLink();
#endif
#ifdef ODD_HELPER
  if (calls == 0) OddStartHelper();
#endif
#ifdef ODD_FORK_HOST
  if (calls == 0) OddForkHost();
#endif
  ++calls;
  *success = 1;
}

DISPLAYDLL_API(void) DISPLAYDLL_Write(const char* text) {
  (void)text;
  Chatter("Write");
#ifdef ODD_CLOSE_CHANNEL
  OddCloseChannel();
#endif
#ifdef ODD_CRASH_WRITE
  OddCrash();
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
 * the process ends (called from the system's own hooks, odd_system_*.c). */
void OddAtLoad(void) {
#ifdef ODD_CHDIR
  OddLeaveDirectory();
#endif
#ifdef ODD_CRASH_LOAD
  OddCrash();
#endif
}

void OddAtUnload(void) {
#ifdef ODD_CRASH_UNLOAD
  OddFailAtUnload();
#endif
#ifdef ODD_HANG_UNLOAD
  for (;;) OddPause();
#endif
}
