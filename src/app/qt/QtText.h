// Conversions between the core's texts and Qt's strings.
//
// The core keeps texts and paths in Windows-1252, the code page of the
// installation's files; the windows show them as Unicode. Pure functions.
#pragma once

#include <QString>
#include <string>

#include "platform/SystemText.h"

namespace app {

inline std::string ToStd(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return platform::Windows1252FromUtf8(
      std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

inline QString FromStd(const std::string& text) {
  const std::string utf8 = platform::Utf8FromWindows1252(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace app
