/*
 * Keeps the display form's logic apart from any window. It parses typed integers in decimal or
 * hexadecimal, writes fitted text rows and custom-character fills to a TQuorvel, builds the texts
 * of error boxes and stack-fault notices, and lists and matches driver files in a folder. The row
 * and column helpers read the size back from the display on each call and keep only its low byte,
 * so they follow whatever size was last set. TStackFaultNotice keeps told_ and told_driver_
 * between calls so that a fault is told once per binding.
 */
#include "quorvel/app/form_logic.h"

#include <algorithm>
#include <cctype>

#include "quorvel/app/form_layout.h"
#include "quorvel/platform.h"

namespace quorvel::app {

namespace {

// Accepts 0-9 and either case of a-f, then gives -1 for any value not below base; for example 'a'
// in base 10 gives 10, which is refused.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

// Sets the stored size, puts the cursor at the origin, gives contrast and brightness the same
// stored level and turns the backlight on.
void ApplyStoredSettings(TQuorvel& lcd) {
  lcd.SetSizeX(kStoredSizeX);
  lcd.SetSizeY(kStoredSizeY);
  lcd.SetPosX(0);
  lcd.SetPosY(0);
  lcd.SetContrast(kStoredLevel);
  lcd.SetBrightness(kStoredLevel);
  lcd.SetBackLight(true);
}

// Skips leading spaces, takes an optional sign, then reads hexadecimal after "$", "x" or "0x"
// (either case), and decimal otherwise; any other character, or no digits at all, gives fallback.
std::int32_t SizeFieldToInt(const std::string& text, std::int32_t fallback) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A lone sign or prefix such as "-" or "0x", and an empty text, end here.
  if (i == text.size()) return fallback;

  // Decimal accumulates the magnitude with room for -2^31; hexadecimal keeps 32 bits.
  std::uint64_t magnitude = 0;
  // Counts digits from the first non-zero one, so leading zeros as in "$000000001" do not count
  // against the 8-digit limit.
  int significant = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return fallback;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude != 0) ++significant;
    if (base == 16 && significant > 8) return fallback;
    // Stopping just above 2^31 keeps the 64-bit magnitude from overflowing and still admits
    // "-2147483648".
    if (base == 10 && magnitude > 2147483648u) return fallback;
  }
  // Without a minus sign the decimal limit is 2147483647, so "2147483648" gives fallback.
  if (base == 10 && !negative && magnitude > 2147483647u) return fallback;

  const auto pattern = static_cast<std::uint32_t>(magnitude);
  // Negates in unsigned arithmetic and reinterprets the bits: "-2147483648" and "$80000000" both
  // give INT32_MIN, and "-$1" gives -1.
  return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

namespace {

// Keeps the low 8 bits of the value, so a size of 276 (0x114) reads as 20 and a size of 256 reads
// as 0.
std::int32_t LowByte(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

}  // namespace

std::int32_t DisplayColumns(const TQuorvel& lcd) {
  return LowByte(lcd.SizeX());
}

std::int32_t DisplayRows(const TQuorvel& lcd) {
  return LowByte(lcd.SizeY());
}

// Truncates or pads with spaces to exactly width characters, so "Hi" at width 4 becomes "Hi  "; a
// width of zero or less gives an empty text.
std::string FitLine(const std::string& line, std::int32_t width) {
  if (width <= 0) return {};
  std::string fitted = line.substr(0, static_cast<size_t>(width));
  fitted.resize(static_cast<size_t>(width), ' ');
  return fitted;
}

// Packs each of the 8 rows into its low 5 bits, with bit 0 worth 1 and bit 4 worth 16; a row with
// bits 0 and 4 down gives 17, and a full row gives 31.
TCustomCharRows PackGrid(const std::function<bool(int row, int bit)>& is_down) {
  TCustomCharRows rows{};
  for (int row = 0; row < 8; ++row) {
    int value = 0;
    for (int bit = 0; bit < 5; ++bit) {
      if (is_down(row, bit)) value += 1 << bit;
    }
    rows[static_cast<size_t>(row)] = static_cast<std::uint8_t>(value);
  }
  return rows;
}

// Sets the column to 0 once, then writes line i at row i; fitting each line to the column count
// makes the padding overwrite whatever the row held before.
void WriteLines(TQuorvel& lcd, const std::vector<std::string>& lines) {
  lcd.SetPosX(0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string row = FitLine(lines[i], DisplayColumns(lcd));
    lcd.SetPosY(static_cast<std::int32_t>(i));
    lcd.Write(row);
  }
}

// Defines custom character 0, then fills every row with the byte that CharCodes() gives at index
// 0, a whole row's width at a time.
void FillWithCustomChar(TQuorvel& lcd, const TCustomCharRows& rows) {
  lcd.CustomChar(0, rows);
  const std::string fill(static_cast<size_t>(DisplayColumns(lcd)),
                         static_cast<char>(lcd.CharCodes()[0]));
  for (std::int32_t i = 0; i < DisplayRows(lcd); ++i) {
    lcd.WriteAt(0, static_cast<std::uint8_t>(i), fill);  // the row goes as a byte
  }
}

// Adds a period only when the last byte, read as unsigned, sorts above '.'. Thus "not found"
// becomes "not found.", while "done." and texts ending in '!' or ')' stay unchanged, and an empty
// text stays empty.
std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}

std::string StackFaultText(const std::string& entry_point, std::int32_t bytes) {
  // A negative count means the entry point removed bytes; it is widened to 64 bits before negating
  // so that INT32_MIN prints as 2147483648.
  if (bytes < 0) {
    return entry_point + " removed " + std::to_string(-static_cast<std::int64_t>(bytes)) +
           " bytes more than its arguments from the stack. Declare it with the contract's "
           "parameters, stdcall.";
  }
  return entry_point + " is not stdcall: it left " + std::to_string(bytes) +
         " bytes on the stack. Declare the driver's entry points stdcall.";
}

// Gives the first stack fault's text once, then empty text until the fault clears or the driver's
// name changes.
std::string TStackFaultNotice::Take(const TQuorvel& lcd) {
  const auto fault = lcd.FirstStackFault();
  // Faults are cleared only by a binding with a changed name; a fault under another name is one
  // of a later binding even when none was seen clear in between.
  if (!fault || lcd.DLLName() != told_driver_) told_ = false;
  if (!fault || told_) return {};
  told_ = true;
  told_driver_ = lcd.DLLName();
  // The fault's Slot indexes EntryPointNames to name the entry point in the message.
  return StackFaultText(EntryPointNames[static_cast<std::size_t>(fault->Slot)], fault->Bytes);
}

namespace {

// Compares the last four characters in lower case, so both "X.DLL" and "x.dll" pass.
bool HasDllSuffix(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix == ".dll";
}

}  // namespace

std::vector<std::string> ListDriverFiles(const std::string& folder) {
  std::vector<std::string> names = platform::ListFiles(folder);
  std::erase_if(names, [](const std::string& name) { return !HasDllSuffix(name); });
  // The order a Windows folder listing gives: names compared as upper case, so "_" comes after
  // the letters; a Linux directory has none of its own. Names that differ only in case (Linux)
  // keep a fixed order among themselves.
  const auto folded = [](const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
      return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return key;
  };
  // Names whose upper-case forms are equal fall back to plain byte order, which puts "A.dll"
  // before "a.dll".
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string fa = folded(a);
    const std::string fb = folded(b);
    return fa != fb ? fa < fb : a < b;
  });
  return names;
}

// Matches folder and item joined with nothing between them, so folder must end in the separator
// exactly as dll_name spells it; gives -1 when no item matches.
int BoundDriverItem(const std::string& dll_name, const std::string& folder,
                    const std::vector<std::string>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (folder + items[i] == dll_name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace quorvel::app
