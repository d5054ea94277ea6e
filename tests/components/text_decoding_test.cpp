// The one decoding of log bytes: UTF-8 when well-formed, else CP949.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "components/TextDecoding.h"

namespace qx770 {
namespace {

// Takes UTF-16 code units rather than characters, so a character above U+FFFF is given as its
// surrogate pair, such as 0xD83D, 0xDE00.
QString U(std::initializer_list<char16_t> units) {
  QString s;
  for (char16_t u : units) s += QChar(u);
  return s;
}

TEST(TextDecodingTest, Utf8WhenWellFormedElseCp949) {
  const struct {
    const char* what;
    std::string bytes;
    QString text;
  } cases[] = {
      {"empty", "", QString()},
      {"ASCII label", "2026-03-02 08:00:00", QStringLiteral("2026-03-02 08:00:00")},
      {"UTF-8", "\xec\x98\xa8\xeb\x8f\x84", U({0xC628, 0xB3C4})},                        // 온도
      {"UTF-8 four bytes", "t\xf0\x9f\x98\x80", U({'t', 0xD83D, 0xDE00})},
      {"CP949", "\xbf\xc2\xb5\xb5", U({0xC628, 0xB3C4})},                                // 온도
      {"CP949 after ASCII", "2026-03-02 \xbf\xc0\xc0\xfc", QStringLiteral("2026-03-02 ") + U({0xC624, 0xC804})},
      {"CP949 extension", "\xb0" "C", U({0xCE9C})},                                     // not in EUC-KR
      {"overlong UTF-8 is CP949", "\xc0\xaf", U({0xC720})},
      {"UTF-8 surrogate half is CP949", "\xed\xb5\xb5\xb5", U({0x7386, 0xB3C4})},
      {"cut short at the end", "caf\xc3", U({'c', 'a', 'f', 0xFFFD})},
      {"CP949 lead byte at the end", "ab\xbf", U({'a', 'b', 0xFFFD})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes), c.text) << c.what;
    // Starts with old text, so a decode that appends to its output, or leaves it alone for empty
    // input, fails the comparison.
    std::string utf8 = "stale";
    DecodeTextToUtf8(c.bytes, utf8);
    EXPECT_EQ(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), c.text) << c.what;
  }
}

// A decoder keeps no state from one field to the next.
TEST(TextDecodingTest, FieldsDecodeIndependently) {
  // The input ends on a lone lead byte. Were it held back, it would pair with the first byte of
  // the next call.
  EXPECT_EQ(DecodeText("x\xbf"), U({'x', 0xFFFD}));
  EXPECT_EQ(DecodeText("\xc2\xb5"), U({0xB5})) << "valid UTF-8 (micro sign)";
  // The byte B5 follows C2 as a UTF-8 continuation above, but cannot start a UTF-8 character, so
  // here the pair is read as CP949.
  EXPECT_EQ(DecodeText("\xb5\xb5"), U({0xB3C4}));
}

}  // namespace
}  // namespace qx770
