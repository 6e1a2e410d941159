// quorvel-write's command line: what to bind, how to open the display, what to send to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/quorvel.h"

namespace quorvel::write {

// One --char: custom character Index + 1 (Index 0..7) and its eight pixel rows, top first.
struct TCharOption {
  std::int32_t Index = 0;
  TCustomCharRows Rows{};
};

struct TWriteOptions {
  std::string Driver;
  // As the window's Size X and Size Y fields read them; Init sends the low bytes.
  std::int32_t SizeX = 16;
  std::int32_t SizeY = 2;
  std::optional<std::string> Params;  // none: the driver's own default parameters
  // Sent by Init when given; otherwise the component's stored values are.
  std::optional<std::uint8_t> Brightness;
  std::optional<std::uint8_t> Contrast;
  std::optional<bool> BackLight;
  std::vector<TCharOption> Chars;  // in the order given
  // Where the first row of text starts, 0-based (--at takes the driver's 1-based cells).
  std::int32_t Column = 0;
  std::int32_t Row = 0;
  bool Follow = false;
  bool NoDone = false;
  std::string LogFile;             // empty: no journal
  std::vector<std::string> Texts;  // one row each; none: standard input's lines
};

struct TWriteCommandLine {
  enum class TAction { Write, Help, Version, Mistake };
  TAction Action = TAction::Write;
  TWriteOptions Options;
  std::string Error;  // with Mistake: what is wrong, naming the option
};

// Reads the arguments after the program's name: "--name value" or "--name=value", "-h", "-v";
// everything else, and everything after "--", is a TEXT.
TWriteCommandLine ParseWriteCommandLine(const std::vector<std::string>& args);

// What --help prints.
std::string WriteHelpText();

}  // namespace quorvel::write
