// Text crosses into and out of drivers one byte per character, through Latin-1: a character
// outside it becomes one "?". (The Qt window is the Linux front end; Windows has its own.)
#pragma once

#include <QString>
#include <string>

namespace quorvel::qt {

inline std::string ToDriverText(const QString& text) {
  // Composed first: a letter typed or pasted with a combining accent (e + U+0301) is the one
  // character the code page has (é), not a letter and a "?".
  const QString composed = text.normalized(QString::NormalizationForm_C);
  // By code point, not by UTF-16 unit: a character beyond U+FFFF is one character, one "?".
  std::string bytes;
  bytes.reserve(static_cast<size_t>(composed.size()));
  for (const char32_t code : composed.toUcs4()) {
    bytes += code <= 0xFF ? static_cast<char>(code) : '?';
  }
  return bytes;
}

inline QString FromDriverText(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorvel::qt
