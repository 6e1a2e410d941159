// The little the component needs from the operating system: load a library, look up an entry
// point, test for a file. One implementation per platform (platform_posix.cpp,
// platform_win32.cpp).
#pragma once

#include <string>
#include <vector>

namespace quorvel::platform {

// An opaque module handle (HMODULE on Windows, a dlopen handle elsewhere). A bound library is
// never unloaded: a driver's code and texts stay valid for the life of the process, and it may
// keep windows or threads of its own, so the handle needs no owner.
using LibraryHandle = void*;

// True only for an existing file that is not a folder.
bool FileExists(const std::string& path);
// True only for an existing folder.
bool FolderExists(const std::string& path);

// Loads exactly the file `path` names, never one found along the system's library search path
// nor one loaded earlier under the same relative name: a relative name means the file in the
// current folder at the time of the call. Returns null when the
// file cannot be loaded as a library; on Linux also, before the loader sees it, when it is no
// regular file or its ELF headers claim more than the file holds or name another class or
// machine (the loader would kill the process on a cut-short file). Loading a library already
// loaded returns the same handle.
LibraryHandle LoadLibraryFile(const std::string& path);

// Undoes one LoadLibraryFile of a library that was found unusable and that nothing points into,
// so that a corrected file of the same name can be loaded without a restart. Null is ignored.
// A library the system's loader keeps for good (glibc keeps one with unique C++ symbols) stays
// loaded.
void UnloadLibrary(LibraryHandle library);

// Why the last LoadLibraryFile on this thread returned null, in the system's own words where it
// gives any (the loader's error text on Linux, the message for the error code on Windows).
std::string LastLoadError();

// The address of the entry point `name` (exact spelling), or null.
void* FindEntryPoint(LibraryHandle library, const char* name);

// Full path of the running program's file.
std::string ProgramPath();

// The separator this system ends a folder's path with: "\\" on Windows, "/" elsewhere.
char PathSeparator();

// The folder part of a path: everything up to and including its last separator ("\\" or ":"
// on Windows, "/" elsewhere); empty when there is none.
std::string FolderPart(const std::string& path);

// Names (without folder) of the plain files in `folder`, as the system's listing yields them:
// folders, hidden files and system files are skipped (on POSIX systems, hidden means a name
// starting with "."). Names come in the encoding LoadLibraryFile and FileExists take (the ANSI
// code page on Windows, the file system's bytes elsewhere). A folder that cannot be read lists
// nothing. An empty `folder` is the current folder.
std::vector<std::string> ListFiles(const std::string& folder);

// `path` as a full path, taken against the current folder now (links left as they are), in the
// same encoding; empty when the current folder cannot be learned.
std::string FullPath(const std::string& path);

// `folder` as a full path ending with its separator, taken against the current folder now (links
// left as they are), so that a later change of the current folder, by a driver say, leaves it
// naming the same folder. Empty when the current folder cannot be learned.
std::string FullFolderPath(const std::string& folder);

// Why the folder's listing cannot be read, in the system's words; empty when it can.
std::string FolderReadError(const std::string& folder);

// A text in the encoding of the system's narrow names and messages (the ANSI code page on
// Windows) as UTF-8. Elsewhere names are bytes and come back as they are.
std::string NativeToUtf8(const std::string& text);

// The running program's folder, ending with its separator.
inline std::string ProgramFolder() {
  return FolderPart(ProgramPath());
}

}  // namespace quorvel::platform
