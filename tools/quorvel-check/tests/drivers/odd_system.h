/* What the odd drivers do through the system: one implementation per platform
 * (odd_system_posix.c, odd_system_win32.c), chosen by CMake. */
#ifndef ODD_SYSTEM_H
#define ODD_SYSTEM_H

/* Crashes the process with an invalid write. */
void OddCrash(void);
/* Fails while the library is unloaded: a crash where the system lets one through, else the
 * process ended with a failure status (Windows' loader catches an exception in DllMain, as
 * wine's does). */
void OddFailAtUnload(void);
/* Makes the system's root directory the working directory. */
void OddLeaveDirectory(void);
/* Waits 50 ms. */
void OddPause(void);
/* Writes a line of its own down the checker's channel, found as a curious driver could. */
void OddScribble(void);
/* Closes the checker's channel, found as OddScribble finds it. */
void OddCloseChannel(void);
/* Forks without exec (POSIX systems only): both processes return to the caller. */
void OddForkHost(void);
/* Starts a long-running helper detached from the process as a daemon is (POSIX systems: a
 * double fork and a session of its own; Windows: a detached process) and writes its process id
 * to the file `pid_file`. */
void OddStartDaemon(const char* pid_file);
/* Starts a helper process that outlives the run by seconds, holding whatever it inherits. */
void OddStartHelper(void);

/* In a library of its own (odd_dependency.c), for the driver that imports from it. */
int OddDependency(void);
/* From odd_link.dll, which imports OddDependency in turn (Windows). */
int OddLink(void);

/* Defined by the driver; called by the system's hooks when the library is loaded and when it
 * is unloaded or the process ends. */
void OddAtLoad(void);
void OddAtUnload(void);

#endif
