/*
 * POSIX versions of what the odd drivers do through the system, plus a constructor and a
 * destructor that run the driver's OddAtLoad when the library is loaded and its OddAtUnload when
 * it is unloaded or the process ends.
 */
#include <stddef.h>
#include <stdio.h>
#include <sys/wait.h>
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
  /* Descriptor 3 is written to as the checker's channel; a failed write is ignored. */
  if (write(3, line, sizeof line - 1) < 0) return;
}

void OddCloseChannel(void) {
  close(3);
}

void OddForkHost(void) {
  if (fork() < 0) return;
}

void OddStartDaemon(const char* pid_file) {
  const pid_t first = fork();
  if (first == 0) {
    setsid();
    /* The grandchild, in its own session, writes its pid, closes its first 64 descriptors so it
       holds none of the host's pipes, then sleeps; the middle child exits and is reaped by
       waitpid. */
    if (fork() == 0) {
      FILE* file = fopen(pid_file, "w");
      if (file) {
        fprintf(file, "%ld\n", (long)getpid());
        fclose(file);
      }
      for (int fd = 0; fd < 64; ++fd) close(fd);
      sleep(60);
    }
    _exit(0);
  }
  if (first > 0) waitpid(first, NULL, 0);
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
