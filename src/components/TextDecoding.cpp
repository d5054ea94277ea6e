/*
 * Turns bytes into text by checking them as UTF-8 first and falling back to the legacy code page.
 * The choice covers the whole string: one malformed byte sends all of it to the fallback.
 */
#include "components/TextDecoding.h"

#include "components/DesktopPlatform.h"

namespace qx770 {

bool IsWellFormedUtf8(std::string_view s) {
  auto at = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = at(i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    // Narrowed below for four lead bytes: E0 80 80 would be an overlong form, ED A0 80 the
    // surrogate U+D800, F0 80 80 80 overlong again, and F4 90 80 80 is U+110000.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // A sequence cut off at the end is malformed: for E2 82, 0 + 2 >= 2.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char b = at(i + k);
      if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

QString DecodeText(std::string_view bytes) {
  if (IsWellFormedUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return DecodeLegacyCodePage(bytes);
}

void DecodeTextToUtf8(std::string_view bytes, std::string& out) {
  if (IsWellFormedUtf8(bytes)) {
    out.assign(bytes);
    return;
  }
  const QByteArray utf8 = DecodeLegacyCodePage(bytes).toUtf8();
  out.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace qx770
