/*
 * Feed takes the incoming bytes one at a time. Outside a command, each byte is drawn at the
 * model's cursor through ModelCode. A 0xFE byte starts a command: its op byte and arguments
 * collect in in_command_, op_ and arguments_ until ArgumentCount is met, and then Execute applies
 * the command to the model or to the cursor and autoscroll flags. Since that state lives in the
 * object, a command may arrive over several Feed calls. Screen and Report read the model back as
 * text.
 */
#include "device.h"

#include <algorithm>
#include <cstdio>

namespace quorvel::emulator {

namespace {

using virtual_display::DisplayModel;

// The arguments each command the emulator knows takes; -1 for a command it does not know.
int ArgumentCount(std::uint8_t op) {
  // The count is of the bytes after the op byte. 0x42's minutes and 0xD0's colour are read as
  // arguments, but Execute does not use their values.
  switch (op) {
    case 0x58:  // clear
    case 0x48:  // home
    case 0x46:  // backlight off
    case 0x51:  // autoscroll on
    case 0x52:  // autoscroll off
    case 0x4A:  // underline cursor on
    case 0x4B:  // underline cursor off
    case 0x53:  // block cursor on
    case 0x54:  // block cursor off
    case 0x4C:  // cursor back
    case 0x4D:  // cursor forward
      return 0;
    case 0x42:  // backlight on, minutes
    case 0x50:  // contrast
    case 0x91:  // contrast, saved
    case 0x99:  // brightness
    case 0x98:  // brightness, saved
      return 1;
    case 0x47:  // position: column, row
    case 0xD1:  // size: columns, rows
      return 2;
    case 0xD0:  // backlight colour: red, green, blue
      return 3;
    case 0x4E:  // custom character: slot, 8 rows
      return 9;
    // With -1, Feed runs the command as soon as its op arrives, with no arguments, so the bytes
    // after an unknown op are shown as text.
    default:
      return -1;
  }
}

}  // namespace

// SetCursor's places are 1-based: in the tests, FE 47 2 2 writes at the second column of the
// second row.
EmulatedDevice::EmulatedDevice(int columns, int rows) {
  model_.Open(columns, rows);
  model_.SetCursor(1, 1);
}

void EmulatedDevice::Feed(std::string_view bytes) {
  // Every byte is counted here, command and argument bytes included.
  bytes_ += static_cast<long long>(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!in_command_) {
      // 0xFE starts a command only outside one. Inside a command it is an argument byte, so a
      // custom character's row may be 0xFE.
      if (byte == 0xFE) {
        in_command_ = true;
        op_ = -1;
        arguments_.clear();
      } else {
        Show(byte);
      }
      continue;
    }
    // op_ of -1 marks that the next byte is the op, not an argument.
    if (op_ < 0) {
      op_ = byte;
    } else {
      arguments_ += c;
    }
    const int wanted = ArgumentCount(static_cast<std::uint8_t>(op_));
    // A zero-argument command runs on its op byte, since 0 >= 0. FE 47 runs on its second argument
    // byte and FE 4E on its ninth.
    if (static_cast<int>(arguments_.size()) >= std::max(wanted, 0)) Execute();
  }
}

void EmulatedDevice::Execute() {
  // Cleared first, so the bytes after this command are text again.
  in_command_ = false;
  ++commands_;
  // Arguments are read unsigned, so values 128..255 do not turn negative.
  const auto argument = [this](size_t i) { return static_cast<std::uint8_t>(arguments_[i]); };
  switch (op_) {
    case 0x58:
      // Reopening at the same size blanks the text; home follows.
      model_.Open(model_.Columns(), model_.Rows());
      model_.SetCursor(1, 1);
      break;
    case 0x48:
      model_.SetCursor(1, 1);
      break;
    case 0x42:
      // The minutes argument is read but not used.
      model_.backlight = true;
      break;
    case 0x46:
      model_.backlight = false;
      break;
    case 0x50:
    case 0x91:
      model_.contrast = argument(0);
      break;
    case 0x99:
    case 0x98:
      model_.brightness = argument(0);
      break;
    case 0x51:
    case 0x52:
      // One flag serves each on/off pair of ops.
      autoscroll_ = op_ == 0x51;
      break;
    case 0x4A:
    case 0x4B:
      underline_ = op_ == 0x4A;
      break;
    case 0x53:
    case 0x54:
      block_ = op_ == 0x53;
      break;
    case 0x4C:
    case 0x4D:
      // CursorColumn and CursorRow are used as 0-based here and SetCursor as 1-based. So +1 keeps
      // the row, +0 moves one column left and +2 one right. In the test, forward, then 'a' at
      // column 2, then back twice puts 'b' at column 1.
      model_.SetCursor(static_cast<std::int32_t>(model_.CursorColumn() + (op_ == 0x4D ? 2 : 0)),
                       static_cast<std::int32_t>(model_.CursorRow() + 1));
      break;
    case 0x47:
      model_.SetCursor(argument(0), argument(1));
      break;
    case 0xD1:
      // A new size also blanks the screen and homes the cursor.
      model_.Open(argument(0), argument(1));
      model_.SetCursor(1, 1);
      break;
    case 0x4E: {
      std::uint8_t rows[8];
      for (size_t i = 0; i < 8; ++i) rows[i] = argument(1 + i);
      // Only the slot's low three bits count: slots 2 and 10 both define model character 3.
      model_.DefineCustom((argument(0) & 7) + 1, rows);
      break;
    }
    case 0xD0:
      break;  // no colour in the model
    default:
      // The unknown command is counted and told on standard error; it took no arguments.
      ++unknown_;
      std::fprintf(stderr, "serial-lcd-emulator: unknown command FE %02X\n",
                   static_cast<unsigned>(op_));
      break;
  }
}

// Bytes 0..15 map by their low three bits to model characters 1..8. For example, byte 9 is slot 1,
// model character 2. Bytes of 16 and up pass through unchanged.
std::uint8_t EmulatedDevice::ModelCode(std::uint8_t byte) {
  // The controller shows its eight custom characters at codes 0..7 and again at 8..15.
  return byte < 16 ? DisplayModel::CustomCode((byte & 7) + 1) : byte;
}

void EmulatedDevice::Show(std::uint8_t byte) {
  // A one-character C string, as the model's Write takes text.
  const char text[2] = {static_cast<char>(ModelCode(byte)), '\0'};
  model_.Write(text);
}

std::string EmulatedDevice::Screen() const {
  std::string screen;
  for (int row = 0; row < model_.Rows(); ++row) {
    screen += '|';
    for (int column = 0; column < model_.Columns(); ++column) {
      const std::uint8_t code = model_.CharAt(column, row);
      const int first = DisplayModel::kFirstCustomCode;
      // The eight codes from kFirstCustomCode are the custom characters, and the offset from it is
      // the slot digit. So byte 9 shows as '1'.
      if (code >= first && code < first + 8) {
        screen += static_cast<char>('0' + (code - first));
      } else {
        screen += code >= 32 && code < 127 ? static_cast<char>(code) : '?';
      }
    }
    screen += "|\n";
  }
  return screen;
}

std::string EmulatedDevice::Report() const {
  std::string report = Screen();
  const auto line = [&report](const char* key, long long value) {
    report += key;
    report += ' ';
    report += std::to_string(value);
    report += '\n';
  };
  report += "size " + std::to_string(model_.Columns()) + "x" + std::to_string(model_.Rows()) + "\n";
  line("backlight", model_.backlight ? 1 : 0);
  line("contrast", model_.contrast);
  line("brightness", model_.brightness);
  line("autoscroll", autoscroll_ ? 1 : 0);
  line("cursor", CursorShown() ? 1 : 0);
  // Eight lines of the form char<slot>, each with the slot's eight row values.
  for (int slot = 0; slot < 8; ++slot) {
    const auto glyph = model_.GlyphFor(DisplayModel::CustomCode(slot + 1));
    report += "char" + std::to_string(slot);
    for (std::uint8_t row : glyph) report += ' ' + std::to_string(row);
    report += '\n';
  }
  line("bytes", bytes_);
  line("commands", commands_);
  line("unknown", unknown_);
  return report;
}

}  // namespace quorvel::emulator
