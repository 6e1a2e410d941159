// What a driver file is, read from its headers without loading it: its format (a row of
// image_formats.h), 32 or 64 bits, the machine, whether it is a library, and the names it exports.
//
// The file is outside input: every offset, count and size its headers claim is checked against
// the bytes at hand, with overflow in mind, and nothing is read past them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel::check {

// A binary format the checker reads, as a row of image_formats.h.
struct ImageFormat;

struct ImageFacts {
  const ImageFormat* format = nullptr;  // nullptr: none of the formats the checker reads
  int bits = 0;                         // 32 or 64
  std::uint16_t machine = 0;
  bool library = false;              // an ELF shared object or a PE DLL
  bool truncated = false;            // the headers reach past the end of the file
  std::vector<std::string> exports;  // exported function names, as the export table holds them
  bool names_left_unread = false;    // the table holds more names than are read (see below)
  std::string problem;               // what made the headers unreadable, if anything
  std::vector<std::string> imports;  // a PE file's DLLs it imports from, as its table names them
};

// At most this many imported DLLs are read: a real driver imports from a handful.
constexpr size_t kMostImports = 1024;

// However large the export table a file claims, at most this many names and name bytes are
// read from it: a real driver exports a few dozen, and a hostile file must not make the reader
// hold gigabytes (names are counted before duplicates are dropped).
constexpr size_t kMostExportNames = 65536;
constexpr size_t kMostExportNameBytes = 16u * 1024 * 1024;

ImageFacts ReadImage(std::span<const std::uint8_t> file);

// "ELF 64-bit x86-64 shared library", "PE 32-bit x86 DLL", ...
std::string Describe(const ImageFacts& facts);

// The format this program loads: ELF of its own class and machine on Linux, 32-bit x86 PE on
// Windows.
ImageFacts HostImage();

}  // namespace quorvel::check
