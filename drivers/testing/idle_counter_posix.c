/* A host without an event loop serves a driver through the function it exports for that. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

#include "idle_counter.h"

static void Serve(void* context) {
  (void)context;
  IdleCounterServed();
}

void IdleCounterAsk(void) {
  static int asked;
  if (asked) return;
  asked = 1;
  void* found = dlsym(RTLD_DEFAULT, "quorvel_host_serve_while_idle");
  void (*offer)(void (*)(void*), void*) = NULL;
  if (!found) return;
  memcpy(&offer, &found, sizeof offer); /* an object pointer, to ISO C, is no function's */
  offer(Serve, NULL);
}
