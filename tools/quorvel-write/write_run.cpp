#include "write_run.h"

#include <algorithm>
#include <memory>

#include "quorvel/app/call_journal.h"
#include "quorvel/app/form_logic.h"
#include "quorvel/platform.h"

namespace quorvel::write {

namespace {

constexpr const char* kName = "quorvel-write: ";

// The required entry points a refused library lacks, looked up as the component looks them up.
std::string MissingEntryPoints(const std::string& path) {
  const platform::LibraryHandle library = platform::LoadLibraryFile(path);
  if (!library) return {};
  std::string missing;
  for (std::size_t slot = 0; slot < EntryPointRows.size(); ++slot) {
    if (EntryPointRows[slot].Required &&
        !platform::FindEntryPoint(library, EntryPointNames[slot])) {
      missing += (missing.empty() ? "" : ", ") + std::string(EntryPointNames[slot]);
    }
  }
  platform::UnloadLibrary(library);
  return missing;
}

// Why binding failed, as one message: the component's, with the system's reason or the entry
// points the driver lacks.
std::string BindingFailure(const TQuorvel& lcd, const std::string& path,
                           const EQuorvelException& error) {
  std::string message = error.what();
  if (!lcd.LoadError().empty()) return message + ": " + lcd.LoadError();
  if (platform::FileExists(path) && lcd.LibraryHandle() == nullptr) {
    const std::string missing = MissingEntryPoints(path);
    if (!missing.empty()) return message + ": it lacks " + missing + ", which every driver needs";
  }
  return message;
}

// Writes `lines` a row each from the start cell, each cut and padded to the width left right of
// it as the window's Write fits its lines, with custom-character bytes turned into their codes.
// Each row is placed once (the window places its first row twice over when the cursor moved).
void WriteRows(TQuorvel& lcd, const TWriteOptions& options, const std::vector<std::string>& lines) {
  const std::int32_t width = app::DisplayColumns(lcd) - options.Column;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lcd.SetPosition(options.Column, options.Row + static_cast<std::int32_t>(i));
    lcd.Write(app::FitLine(WithCharCodes(lines[i], lcd.CharCodes()), width));
  }
}

std::vector<std::string> ReadAllLines(std::istream& input) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(input, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string WithCharCodes(const std::string& text, const TCharCodes& codes) {
  std::string sent = text;
  for (char& c : sent) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 1 && byte <= 8) c = static_cast<char>(codes[byte - 1u]);
  }
  return sent;
}

int TBlockReader::ReadPiece(std::string& piece) {
  piece.clear();
  std::streambuf& buffer = *input_.rdbuf();
  for (;;) {
    const int c = buffer.sbumpc();
    if (c == std::char_traits<char>::eof() || c == '\n' || c == '\f') return c;
    piece.push_back(static_cast<char>(c));
  }
}

bool TBlockReader::Next(std::vector<std::string>& block) {
  block.clear();
  for (std::string piece;;) {
    const int end = ReadPiece(piece);
    if (end == std::char_traits<char>::eof() && piece.empty()) return !block.empty();
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    const bool blank = piece.empty();
    if (!blank) block.push_back(piece);
    if (block.empty()) continue;
    // A form feed ends the block at once, not at the end of its line: the producer need not
    // send more to have its screen shown.
    if (end != '\n' || blank) return true;
  }
}

int RunWrite(const TWriteOptions& options, std::istream& input, std::ostream& errors) {
  std::unique_ptr<app::TCallJournal> journal;
  if (!options.LogFile.empty()) {
    std::string error;
    journal = app::TCallJournal::Open(options.LogFile, error);
    if (!journal) {
      errors << kName << "could not write the call journal \"" << options.LogFile << "\": " << error
             << '\n';
      return kExitMistake;
    }
    journal->OnFailure(
        [&errors](const std::string& message) { errors << kName << message << '\n'; });
  }

  TQuorvel lcd;
  if (journal) journal->Follow(lcd);
  lcd.SetCallObserver(journal.get());
  try {
    app::BindDriver(lcd, options.Driver, journal.get());
  } catch (const EQuorvelException& error) {
    errors << kName << app::ErrorBoxText(BindingFailure(lcd, options.Driver, error)) << '\n';
    return kExitFailed;
  }

  lcd.SetSizeX(options.SizeX);
  lcd.SetSizeY(options.SizeY);
  lcd.SetStartParam(options.Params.value_or(lcd.DefaultParamsText()));
  // Stored now, sent by Init with the display open.
  if (options.Contrast) lcd.SetContrast(*options.Contrast);
  if (options.Brightness) lcd.SetBrightness(*options.Brightness);
  if (options.BackLight) lcd.SetBackLight(*options.BackLight);
  if (!lcd.Init()) {
    errors << kName << "the driver could not open the display (Init failed); what it printed "
           << "on standard error above may say why\n";
    return kExitFailed;
  }
  for (const TCharOption& character : options.Chars)
    lcd.CustomChar(character.Index, character.Rows);

  if (!options.Texts.empty()) {
    WriteRows(lcd, options, options.Texts);
  } else if (!options.Follow) {
    WriteRows(lcd, options, ReadAllLines(input));
  }
  if (options.Follow) {
    // Each block is a whole screen: rows it leaves out are blanked, so nothing of the last stays.
    const auto screen_rows =
        static_cast<std::size_t>(std::max(app::DisplayRows(lcd) - options.Row, std::int32_t{0}));
    TBlockReader reader(input);
    std::vector<std::string> block;
    while (reader.Next(block)) {
      if (block.size() < screen_rows) block.resize(screen_rows);
      WriteRows(lcd, options, block);
    }
  }
  if (!options.NoDone) lcd.Done();

  app::TStackFaultNotice notice;
  const std::string fault = notice.Take(lcd);
  if (!fault.empty()) errors << kName << fault << '\n';
  return 0;
}

}  // namespace quorvel::write
