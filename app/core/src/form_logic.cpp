#include "quorvel/app/form_logic.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvel::app {

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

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
  if (i == text.size()) return fallback;

  // Decimal accumulates the magnitude with room for -2^31; hexadecimal keeps 32 bits.
  std::uint64_t magnitude = 0;
  int significant = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return fallback;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude != 0) ++significant;
    if (base == 16 && significant > 8) return fallback;
    if (base == 10 && magnitude > 2147483648u) return fallback;
  }
  if (base == 10 && !negative && magnitude > 2147483647u) return fallback;

  const auto pattern = static_cast<std::uint32_t>(magnitude);
  return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

namespace {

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

std::string FitLine(const std::string& line, std::int32_t width) {
  if (width <= 0) return {};
  std::string fitted = line.substr(0, static_cast<size_t>(width));
  fitted.resize(static_cast<size_t>(width), ' ');
  return fitted;
}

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

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}

namespace {

bool HasDllSuffix(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix == ".dll";
}

bool IsHiddenOrSystem(const std::filesystem::path& path) {
#ifdef _WIN32
  const DWORD attributes = ::GetFileAttributesA(path.string().c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
  return path.filename().string().starts_with('.');
#endif
}

}  // namespace

std::vector<std::string> ListDriverFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const auto& entry = *entries;
    std::error_code ignored;
    if (entry.is_directory(ignored)) continue;
    const std::string name = entry.path().filename().string();
    if (!HasDllSuffix(name) || IsHiddenOrSystem(entry.path())) continue;
    names.push_back(name);
  }
  // The order a Windows folder listing gives; a Linux directory has none of its own.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvel::app
