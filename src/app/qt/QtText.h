// Conversions between the core's 8-bit texts and Qt's strings.
//
// The core keeps texts and paths as the bytes the system gives them; on the
// way to and from a window they pass through the local 8-bit encoding,
// which is how the system names files. Pure functions.
#pragma once

#include <QString>
#include <string>

namespace app {

inline std::string ToStd(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

inline QString FromStd(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace app
