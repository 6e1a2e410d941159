/*
 * Windows versions of what the odd drivers do through the system, with DllMain calling the
 * driver's OddAtLoad on process attach and OddAtUnload on process detach.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "odd_system.h"

void OddCrash(void) {
  volatile int* nowhere = NULL;
  *nowhere = 1;
}

void OddFailAtUnload(void) {
  /* The process is ended with status 3 rather than crashed, since the loader would catch an
     exception raised inside DllMain. */
  TerminateProcess(GetCurrentProcess(), 3);
}

void OddLeaveDirectory(void) {
  char root[MAX_PATH];
  if (GetWindowsDirectoryA(root, MAX_PATH) >= 3) {
    /* Only the first three characters are kept: the drive letter, the colon and the backslash. */
    root[3] = '\0'; /* "C:\" */
    SetCurrentDirectoryA(root);
  }
}

void OddPause(void) {
  Sleep(50);
}

void OddScribble(void) {
  static const char line[] = "nonsense from the driver\n";
  /* The channel handle is the decimal number after "--channel " in the process's command line; at
     + 10 skips those ten characters. */
  const char* at = strstr(GetCommandLineA(), "--channel ");
  if (!at) return;
  DWORD written = 0;
  WriteFile((HANDLE)(UINT_PTR)strtoull(at + 10, NULL, 10), line, sizeof line - 1, &written, NULL);
}

void OddCloseChannel(void) {
  const char* at = strstr(GetCommandLineA(), "--channel ");
  if (at) CloseHandle((HANDLE)(UINT_PTR)strtoull(at + 10, NULL, 10));
}

void OddStartDaemon(const char* pid_file) {
  char command[] = "ping -n 60 127.0.0.1";
  STARTUPINFOA startup;
  PROCESS_INFORMATION info;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  /* A detached process in a new process group that inherits no handles; its pid is written to
     pid_file only once it has started. */
  if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
                      NULL, NULL, &startup, &info)) {
    fprintf(stderr, "odd_daemon: no helper process (error %lu)\n", GetLastError());
    return;
  }
  FILE* file = fopen(pid_file, "w");
  if (file) {
    fprintf(file, "%lu\n", info.dwProcessId);
    fclose(file);
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

void OddStartHelper(void) {
  char command[] = "ping -n 6 127.0.0.1";
  STARTUPINFOA startup;
  PROCESS_INFORMATION info;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  /* Handle inheritance is on here, so the helper holds the host's inheritable handles while it
     runs. */
  if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &info)) {
    fprintf(stderr, "odd_helper: no helper process (error %lu)\n", GetLastError());
    return;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) OddAtLoad();
  if (reason == DLL_PROCESS_DETACH) OddAtUnload();
  return TRUE;
}
