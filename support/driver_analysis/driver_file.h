// The driver file as the checker reads it: whole, and only when it is a regular file of a size
// a driver can have. Nothing else is opened in a way that can block (a named pipe would wait for
// a writer forever) or read past that size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::check {

struct DriverFile {
  enum class Outcome { Read, Missing, NotRegular, TooLarge, Unreadable };
  Outcome outcome = Outcome::Unreadable;
  std::string kind;         // for NotRegular: "a folder", "a named pipe", ...
  std::uintmax_t size = 0;  // for Read and TooLarge
  std::vector<std::uint8_t> bytes;
  std::string reason;  // for Unreadable: the system's words
};

// A file small enough to be a driver is read whole; a larger one is not read at all.
constexpr std::uintmax_t kLargestDriver = 512u * 1024 * 1024;

DriverFile ReadDriverFile(const std::string& path, std::uintmax_t largest);

// Of the libraries a driver imports from, and those they import from in turn, the ones the
// system's loader would not find, looked up in its order, each with the chain of imports that
// leads to it: {"a.dll", "b.dll"} is a.dll, found, importing from b.dll, not found. None where
// the system's own message names a missing library (POSIX systems).
std::vector<std::vector<std::string>> MissingLibraries(const std::vector<std::string>& imports);

}  // namespace quorvel::check
