/*
 * Turns quorvel-write's arguments into a TWriteCommandLine. ParseWriteCommandLine walks them once,
 * sorting texts from options. A value option must be named in kValueOptions, whose Form goes into
 * its errors, and its value then passes through ReadValue to Number, ReadSize, ReadChar or ReadAt.
 * The first mistake, help or version ends the walk, and the driver check comes after the last
 * argument.
 */
#include "options.h"

#include <charconv>
#include <string_view>

#include "quorvel/app/form_logic.h"

namespace quorvel::write {

namespace {

// A whole decimal number within [low, high], nothing before or after it.
std::optional<std::int32_t> Number(std::string_view text, std::int32_t low, std::int32_t high) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars accepts no '+' or leading blank and reports overflow as an error, so "+5", " 5" and
  // "99999999999" fail; stop != end rejects trailing text such as "12a".
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
    return std::nullopt;
  return value;
}

// "COLSxROWS", each half as a Size field reads it. A half may itself hold an "x" (hexadecimal,
// "0x14x4"), so the size splits at the one "x" that leaves two numbers.
bool ReadSize(const std::string& text, TWriteOptions& options) {
  // Every 'x' or 'X' is tried as the split, and each split that reads writes SizeX and SizeY. More
  // than one success returns false, so the caller reports a mistake and the written values go
  // unused. In "0x14x4" the split after "0" fails, and the one before "4" gives 20 and 4.
  int found = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != 'x' && text[at] != 'X') continue;
    // A value the field cannot hold comes back as either fallback: two tell it from a number.
    const std::string cols = text.substr(0, at), rows = text.substr(at + 1);
    const std::int32_t x = app::SizeFieldToInt(cols, 0), y = app::SizeFieldToInt(rows, 0);
    if (x != app::SizeFieldToInt(cols, 1) || y != app::SizeFieldToInt(rows, 1)) continue;
    options.SizeX = x;
    options.SizeY = y;
    ++found;
  }
  return found == 1;
}

// "N:R1,R2,...,R8": character 1..8 and eight rows 0..255.
std::optional<TCharOption> ReadChar(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto number = Number(text.substr(0, colon), 1, 8);
  if (!number) return std::nullopt;
  TCharOption option;
  // Character numbers 1..8 become Index 0..7, so "3:..." gives Index 2.
  option.Index = *number - 1;
  std::string_view rows = text.substr(colon + 1);
  for (std::size_t i = 0; i < option.Rows.size(); ++i) {
    const std::size_t comma = rows.find(',');
    const bool last = i + 1 == option.Rows.size();
    // Every row but the last needs a comma after it, and the last must have none. With seven rows
    // the seventh lacks one while last is still false; with nine, the eighth's slice still holds
    // one.
    if (last != (comma == std::string_view::npos)) return std::nullopt;
    // For the last row comma is npos, so substr takes the rest of the text; an empty row fails
    // Number.
    const auto row = Number(rows.substr(0, comma), 0, 255);
    if (!row) return std::nullopt;
    option.Rows[i] = static_cast<std::uint8_t>(*row);
    if (!last) rows = rows.substr(comma + 1);
  }
  return option;
}

// "COL,ROW", the driver's 1-based cell.
bool ReadAt(std::string_view text, TWriteOptions& options) {
  // Only the first comma splits, so "2,3,4" fails because the row's Number sees "3,4".
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  const auto column = Number(text.substr(0, comma), 1, 255);
  const auto row = Number(text.substr(comma + 1), 1, 255);
  if (!column || !row) return false;
  options.Column = *column - 1;
  options.Row = *row - 1;
  return true;
}

// Reads the value of the option `name`; false when it is not one the option takes.
bool ReadValue(std::string_view name, const std::string& value, TWriteOptions& options) {
  // Each branch overwrites its field, so a repeated option keeps its last value; only --char
  // appends.
  if (name == "driver") {
    options.Driver = value;
    return !value.empty();
  }
  if (name == "size") return ReadSize(value, options);
  if (name == "params") {
    // Any text is taken, empty included, which keeps Params engaged and so apart from the driver's
    // defaults.
    options.Params = value;
    return true;
  }
  if (name == "brightness" || name == "contrast") {
    const auto level = Number(value, 0, 255);
    if (!level) return false;
    (name == "brightness" ? options.Brightness : options.Contrast) =
        static_cast<std::uint8_t>(*level);
    return true;
  }
  if (name == "backlight") {
    if (value != "on" && value != "off") return false;
    options.BackLight = value == "on";
    return true;
  }
  if (name == "char") {
    const auto character = ReadChar(value);
    if (character) options.Chars.push_back(*character);
    return character.has_value();
  }
  if (name == "at") return ReadAt(value, options);
  // Any name not matched above lands here. The caller passes only names found in kValueOptions, so
  // a new table entry needs its own branch above, or its value is read as a log file.
  options.LogFile = value;  // "log"
  return !value.empty();
}

struct TValueOption {
  std::string_view Name;
  std::string_view Form;  // what the value should look like, for the error
};

// Entries are looked up by Name only. Form is quoted both when the value is missing and when it
// does not read.
constexpr TValueOption kValueOptions[] = {
    {"driver", "a driver's path"},
    {"size", "COLSxROWS"},
    {"params", "TEXT"},
    {"brightness", "a number 0..255"},
    {"contrast", "a number 0..255"},
    {"backlight", "on or off"},
    {"char", "N:R1,R2,...,R8 (N 1..8, eight rows 0..255)"},
    {"at", "COL,ROW (1..255 each; 1,1 is the top-left cell)"},
    {"log", "FILE"},
};

const TValueOption* FindValueOption(std::string_view name) {
  for (const auto& option : kValueOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

}  // namespace

TWriteCommandLine ParseWriteCommandLine(const std::vector<std::string>& args) {
  TWriteCommandLine line;
  // Returns a copy of line with the error set, ending parsing with whatever options were read so
  // far.
  auto mistake = [&line](const std::string& error) {
    line.Action = TWriteCommandLine::TAction::Mistake;
    line.Error = error;
    return line;
  };
  bool texts_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Arguments shorter than two characters or not starting with '-' are texts, so "-" alone and
    // an empty argument are texts.
    if (texts_only || arg.size() < 2 || arg[0] != '-') {
      line.Options.Texts.push_back(arg);
      continue;
    }
    if (arg == "--") {
      texts_only = true;
      continue;
    }
    // Returns before later arguments are read, so "-h --size bad" gives Help, while a mistake
    // earlier on the line still wins.
    if (arg == "-h" || arg == "--help") {
      line.Action = TWriteCommandLine::TAction::Help;
      return line;
    }
    if (arg == "-v" || arg == "--version") {
      line.Action = TWriteCommandLine::TAction::Version;
      return line;
    }
    if (!arg.starts_with("--")) return mistake("unknown option " + arg);
    const std::size_t equals = arg.find('=');
    // The name ends at the first '=', so "--size=20x4" gives "size" and "20x4", and a value may
    // hold further '=' signs.
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    if (name == "follow" || name == "no-done") {
      if (equals != std::string::npos) return mistake("--" + name + " takes no value");
      (name == "follow" ? line.Options.Follow : line.Options.NoDone) = true;
      continue;
    }
    const TValueOption* option = FindValueOption(name);
    if (!option) return mistake("unknown option --" + name);
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken even if it starts with '-', so "--params -x" sets Params to
      // "-x".
      value = args[++i];
    } else {
      return mistake("--" + name + " needs a value: " + std::string(option->Form));
    }
    if (!ReadValue(name, value, line.Options)) {
      return mistake("--" + name + " takes " + std::string(option->Form) + ", not \"" + value +
                     "\"");
    }
  }
  if (line.Options.Driver.empty()) return mistake("--driver is required");
  return line;
}

std::string WriteHelpText() {
  return "Usage: quorvel-write --driver PATH [options] [TEXT...]\n"
         "Puts text on a character display through its driver.\n"
         "\n"
         "Each TEXT is a row, from the top; without any, standard input's lines are. Rows are\n"
         "cut and padded to the display's width. A byte 1..8 in a text shows custom character\n"
         "1..8.\n"
         "\n"
         "Options:\n"
         "  --driver PATH         the driver library to bind (required)\n"
         "  --size COLSxROWS      display size (default 16x2)\n"
         "  --params TEXT         start-up parameters (default: the driver's own)\n"
         "  --brightness N        brightness 0..255\n"
         "  --contrast N          contrast 0..255\n"
         "  --backlight on|off    the backlight\n"
         "  --char N:R1,...,R8    load custom character N (1..8) from eight pixel rows\n"
         "  --at COL,ROW          where the first row starts (default 1,1, the top left)\n"
         "  --follow              keep the display open: write each block of standard input's\n"
         "                        lines as a screen (a blank line or a form feed ends a block)\n"
         "  --no-done             leave the display as it is: do not shut the driver down\n"
         "  --log FILE            journal every driver call to FILE (\"-\": standard error)\n"
         "  -h, --help            show the options and quit\n"
         "  -v, --version         show the version and quit\n"
         "\n"
         "Exit status: 0 done, 1 the driver could not be bound or opened, 2 bad options.\n";
}

}  // namespace quorvel::write
