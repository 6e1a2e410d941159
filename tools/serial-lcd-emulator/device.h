// The display a serial LCD backpack drives, emulated: it takes the bytes a board would receive,
// decodes the 0xFE command set, and keeps the result in the virtual display's model. Toolkit-
// and system-free, so that the decoding is tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/display_model.h"

namespace quorvel::emulator {

class EmulatedDevice {
 public:
  // A display of the board's size, blank, as after power-up.
  EmulatedDevice(int columns, int rows);

  // Bytes as they arrive; a command may be split across calls.
  void Feed(std::string_view bytes);

  // The screen, the custom characters and the settings. The board's slot s (0..7), shown at
  // codes s and s + 8, is the model's custom character s + 1.
  const virtual_display::DisplayModel& Model() const { return model_; }
  bool Autoscroll() const { return autoscroll_; }
  bool CursorShown() const { return underline_ || block_; }
  // Commands decoded, and how many of them the emulator does not know (told, then skipped as
  // if they had no arguments).
  long long Commands() const { return commands_; }
  long long UnknownCommands() const { return unknown_; }
  long long BytesReceived() const { return bytes_; }

  // The screen as text, one line per row between bars: "|Hello   |"; a custom character shows
  // as its slot's digit, any other byte outside printable ASCII as '?'.
  std::string Screen() const;
  // The model's code for a byte the board shows: a custom character's for codes below 16.
  static std::uint8_t ModelCode(std::uint8_t byte);

  // Screen() followed by the settings and counts, one "key value" line each.
  std::string Report() const;

 private:
  void Execute();
  void Show(std::uint8_t byte);

  virtual_display::DisplayModel model_;
  bool autoscroll_ = true;  // as the boards start
  bool underline_ = false;
  bool block_ = false;
  long long commands_ = 0;
  long long unknown_ = 0;
  long long bytes_ = 0;
  // A command being read: its byte, and the arguments so far.
  bool in_command_ = false;
  int op_ = -1;
  std::string arguments_;
};

}  // namespace quorvel::emulator
