// What quorvel-write does once its options are read: bind, open, set up, write, shut down.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "quorvel/quorvel.h"

namespace quorvel::write {

// The driver could not be bound or the display not opened.
inline constexpr int kExitFailed = 1;
// The options cannot be used (the journal's file among them, as in the window program).
inline constexpr int kExitMistake = 2;

// `text` as the driver receives it: a byte 1..8 stands for custom character 1..8 and becomes
// that character's code (TQuorvel::CharCodes); every other byte goes as it is.
std::string WithCharCodes(const std::string& text, const TCharCodes& codes);

// Reads --follow's blocks from a stream: the lines up to a blank line or a form feed, which ends
// the block as it arrives (text after it on its line begins the next block). Blank lines in a
// row end one block; a line's CR before its LF is dropped.
class TBlockReader {
 public:
  explicit TBlockReader(std::istream& input) : input_(input) {}
  // The next block's lines, or false when the stream has ended with no line left.
  bool Next(std::vector<std::string>& block);

 private:
  // Reads up to the next line end or form feed, whichever comes first; returns it, or EOF.
  int ReadPiece(std::string& piece);

  std::istream& input_;
};

// Runs the options against `input` (standard input), telling failures on `errors`. Returns the
// exit status.
int RunWrite(const TWriteOptions& options, std::istream& input, std::ostream& errors);

}  // namespace quorvel::write
