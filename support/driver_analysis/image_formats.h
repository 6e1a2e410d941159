// The binary formats the checker reads, a row each: how a file of the format is recognised and
// read, and the words its report uses. A new format is one reader and one row (its file, and
// its place in the list in binary_image.cpp); nothing else names a format.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "binary_image.h"

namespace quorvel::check {

struct ImageFormat {
  const char* name;     // "ELF"
  const char* article;  // "an ELF": "neither an ELF nor a PE file"
  // The file begins as a file of this format does (its magic number).
  bool (*matches)(std::span<const std::uint8_t> file);
  // Fills in the facts of a file that matches.
  void (*read)(std::span<const std::uint8_t> file, ImageFacts& facts);
  // The name of one of its machine numbers, or nullptr for a number it does not name.
  const char* (*machine_name)(std::uint16_t machine);
  const char* library_word;  // "shared library": "ELF 64-bit x86-64 shared library"
  const char* program_word;  // "file": what a file of the format that is no library is called
  // Given where the program loads another format: what the file is ("a Windows DLL")...
  const char* foreign_library;
  // ... and, for the format the program loads, what it loads.
  const char* loaded_here;  // "on Linux the program loads ELF shared libraries"
  // For the format the program loads: how to build a driver for the program's own machine.
  const char* build_for_machine;
  // Given where the program loads another format: which checker checks a driver of this one.
  const char* check_there;
};

extern const ImageFormat kElfFormat;
extern const ImageFormat kPeFormat;

// Collects export names up to the caps (kMostExportNames, kMostExportNameBytes), noting in the
// facts when it had to stop.
class ExportNames {
 public:
  explicit ExportNames(ImageFacts& facts) : facts_(facts) {}
  // False once a cap is reached: nothing more is worth reading.
  bool Add(std::string name);

 private:
  ImageFacts& facts_;
  size_t bytes_ = 0;
};

}  // namespace quorvel::check
