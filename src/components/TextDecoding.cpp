#include "components/TextDecoding.h"

#include <QStringDecoder>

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
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char b = at(i + k);
      if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

namespace {

QString DecodeLegacy(std::string_view bytes) {
  // One decoder per thread (the workbook is written off the GUI thread).
  thread_local QStringDecoder decoder = LegacyCodePageDecoder();
  // A lead byte at the very end would be held back as the start of a pair
  // that never comes; a closing LF makes the decoder give it up as invalid.
  QByteArray padded(bytes.data(), static_cast<qsizetype>(bytes.size()));
  padded.append('\n');
  QString text = decoder.decode(padded);
  decoder.resetState();
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

}  // namespace

QString DecodeText(std::string_view bytes) {
  if (IsWellFormedUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return DecodeLegacy(bytes);
}

void DecodeTextToUtf8(std::string_view bytes, std::string& out) {
  if (IsWellFormedUtf8(bytes)) {
    out.assign(bytes);
    return;
  }
  const QByteArray utf8 = DecodeLegacy(bytes).toUtf8();
  out.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace qx770
