// The line-end and record rules that the reader, the piece reader and the
// follower share, against byte offsets worked out by hand.
#include "data/LogLines.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qx770 {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

TEST(LogLinesTest, LastLineEndWithAndWithoutATrailingCr) {
  struct Case {
    std::string_view bytes;
    std::size_t crCounts, crWaits;  // LastLineEnd with crAtEndCounts true, false
  };
  const Case cases[] = {
      {"", kNone, kNone},
      {"a\tb", kNone, kNone},
      {"a\n", kNone, kNone},           // a lone LF ends nothing
      {"a\r\n", 3, 3},
      {"a\rb", 2, 2},                  // a lone CR ends a line
      {"a\r", 2, kNone},               // its LF may still come
      {"a\r\nb\r", 5, 3},
      {"a\r\r", 3, 2},                 // the first CR is complete: a CR follows
      {"\r", 1, kNone},
      {"a\r\n\n", 3, 3},               // the second LF belongs to the next line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(LastLineEnd(c.bytes, true), c.crCounts);
    EXPECT_EQ(LastLineEnd(c.bytes, false), c.crWaits);
  }
}

TEST(LogLinesTest, ARecordHasAtLeastNineFields) {
  EXPECT_FALSE(IsRecordLine(0));
  EXPECT_FALSE(IsRecordLine(7));  // eight fields
  EXPECT_TRUE(IsRecordLine(8));   // nine fields
  EXPECT_TRUE(IsRecordLine(999));
}

}  // namespace
}  // namespace qx770
