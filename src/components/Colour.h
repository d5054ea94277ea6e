#pragma once
// Colours travel through the program as 0x00BBGGRR integers (red in the low
// byte); only the components turn them into the toolkit's colour type.
#include <QColor>
#include <cstdint>

namespace qx770 {
inline QColor ToQColor(std::int32_t c) {
  const std::uint32_t v = static_cast<std::uint32_t>(c) & 0xFFFFFFu;
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
inline std::int32_t FromQColor(const QColor& q) {
  return q.red() + 256 * q.green() + 65536 * q.blue();
}
}  // namespace qx770
