// Text crosses into and out of drivers one byte per character: through Latin-1 on Linux (a
// character outside it becomes "?"), through the ANSI code page on Windows.
#pragma once

#include <QString>
#include <string>

namespace quorvel::demo {

inline std::string ToDriverText(const QString& text) {
#ifdef Q_OS_WIN
  return text.toLocal8Bit().toStdString();
#else
  return text.toLatin1().toStdString();
#endif
}

inline QString FromDriverText(const std::string& text) {
#ifdef Q_OS_WIN
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
#else
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
#endif
}

}  // namespace quorvel::demo
