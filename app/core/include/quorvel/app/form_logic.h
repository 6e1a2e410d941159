// The main window's behaviour that is plain logic, shared by every front end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quorvel/quorvel.h"

namespace quorvel::app {

// Applies the component's stored settings (16 x 2, cursor 0, 0, contrast and brightness 128,
// backlight on) through its properties, as the window does when it is created, before any
// driver is bound: nothing reaches a driver.
void ApplyStoredSettings(TQuorvel& lcd);

// Converts a size field's text to a 32-bit signed integer, or gives `fallback`.
// Accepts leading blanks (code 32 only), one optional sign, then decimal digits or hexadecimal
// digits after "$", "x", "X", "0x" or "0X", and nothing after the digits. Decimal values must fit
// the 32-bit signed range; hexadecimal ones may have up to eight significant digits and are read
// as a 32-bit two's-complement pattern (then negated by a "-").
std::int32_t SizeFieldToInt(const std::string& text, std::int32_t fallback);

// The display size the driver was given: Init sends only the low byte of SizeX and SizeY, so
// the display has 0..255 columns and rows whatever the 32-bit fields hold. Handlers size what
// they write by these, never by SizeX and SizeY themselves.
std::int32_t DisplayColumns(const TQuorvel& lcd);
std::int32_t DisplayRows(const TQuorvel& lcd);

// A display row: `line` padded with blanks or cut to exactly `width` characters (empty when
// width <= 0). Characters are bytes.
std::string FitLine(const std::string& line, std::int32_t width);

// Packs the 8 x 5 toggle grid into eight row bytes, row 0 first: bit B of row R is set when
// is_down(R, B); bit 4 is the leftmost cell.
TCustomCharRows PackGrid(const std::function<bool(int row, int bit)>& is_down);

// The character drawn in the grid at start: rows 4, 10, 10, 21, 21, 10, 10, 4.
inline constexpr TCustomCharRows kPresetCharacter = {4, 10, 10, 21, 21, 10, 10, 4};

// "Write": the memo's lines as the driver receives them (one byte per character), each padded
// or cut to the display's width and written at column 0 of its own row, the first line on row
// 0. Every line is written, also past the display's last row.
void WriteLines(TQuorvel& lcd, const std::vector<std::string>& lines);

// "Тест": loads `rows` as custom character 1, then fills every row of the display with it.
void FillWithCustomChar(TQuorvel& lcd, const TCustomCharRows& rows);

// The text of the application's error box for an exception's message: a full stop is appended
// only when the last character sorts after ".".
std::string ErrorBoxText(const std::string& message);

// The error box that tells a driver's author that an entry point does not follow the contract's
// calling convention, e.g. StackFaultText("DISPLAYDLL_Write", 4) gives "DISPLAYDLL_Write is not
// stdcall: it left 4 bytes on the stack. Declare the driver's entry points stdcall." A negative
// count (more removed than was passed) is told as such.
std::string StackFaultText(const std::string& entry_point, std::int32_t bytes);

// Tells of a driver's calling-convention fault once per binding: the component keeps driving the
// driver and notes its faults (TQuorvel::FirstStackFault); a front end asks after each handler.
class TStackFaultNotice {
 public:
  // The text of the box to show now, or empty: the first fault since the component's last
  // binding, the first time it is seen.
  std::string Take(const TQuorvel& lcd);

 private:
  bool told_ = false;
  std::string told_driver_;  // DLLName when it was told
};

// The item of the driver list `items` (names in `folder`) that names the bound driver
// `dll_name`, or -1 when none does (no driver is bound, or one from elsewhere).
int BoundDriverItem(const std::string& dll_name, const std::string& folder,
                    const std::vector<std::string>& items);

// Names (without folder) of the files in `folder` matching "*.dll", letter case ignored,
// skipping folders and hidden and system files, in name order.
std::vector<std::string> ListDriverFiles(const std::string& folder);

}  // namespace quorvel::app
