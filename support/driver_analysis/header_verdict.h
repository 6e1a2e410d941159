// Whether a driver file's headers say it can be a driver for this program, and when not, what
// it is and how to mend it: the words the checker's file check and the program's refusal share.
#pragma once

#include <string>

#include "binary_image.h"

namespace quorvel::check {

inline constexpr char kGivePath[] = "give the path of the driver's library file";

struct HeaderVerdict {
  std::string found;  // what is wrong, one line; empty when the file can be a driver here
  std::string fix;    // how to mend it, one line
};

// What the headers (`facts`) of a file that was read whole say, against the image the program
// loads (`host`).
HeaderVerdict JudgeHeaders(const ImageFacts& facts, const ImageFacts& host);

// "a PE 32-bit x86 DLL", "an ELF 64-bit x86-64 shared library".
std::string WithArticle(const ImageFacts& facts);

}  // namespace quorvel::check
