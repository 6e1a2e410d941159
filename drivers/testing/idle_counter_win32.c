/* On Windows a host serves its thread's messages while idle: a timer of the thread's is one. */
#include <windows.h>

#include "idle_counter.h"

static void CALLBACK Tick(HWND window, UINT message, UINT_PTR id, DWORD time) {
  (void)window;
  (void)message;
  (void)id;
  (void)time;
  IdleCounterServed();
}

void IdleCounterAsk(void) {
  static int asked;
  if (asked) return;
  asked = 1;
  SetTimer(NULL, 0, 20, Tick);
}
