#include <stddef.h>
#include <unistd.h>

#include "odd_system.h"

void OddCrash(void) {
  volatile int* nowhere = NULL;
  *nowhere = 1;
}

void OddFailAtUnload(void) {
  OddCrash();
}

void OddLeaveDirectory(void) {
  if (chdir("/") != 0) return;
}

void OddPause(void) {
  usleep(50000);
}

void OddScribble(void) {
  static const char line[] = "nonsense from the driver\n";
  if (write(3, line, sizeof line - 1) < 0) return;
}

void OddStartHelper(void) {
  if (fork() == 0) {
    sleep(5);
    _exit(0);
  }
}

__attribute__((constructor)) static void StartUp(void) {
  OddAtLoad();
}

__attribute__((destructor)) static void CleanUp(void) {
  OddAtUnload();
}
