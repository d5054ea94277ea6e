// Reading what was appended to a log since it was read (StartFollowing,
// FollowLog), checked against a full read of the same bytes.
#include "data/LogFollow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "data/LogReader.h"
#include "support/SampleData.h"

namespace qx770 {
namespace {

using test::LogLine;
using test::LogText;
using test::Rows;

class LogTailReadingTest : public TempDirTest {
 protected:
  void Append(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app).write(bytes.data(), std::streamsize(bytes.size()));
  }
  // Reads path in full as the window does, then starts following it.
  void Load(const std::string& path) {
    const LogReadResult read = ReadLogFile(path, set_);
    ASSERT_TRUE(read.ok);
    skipped_ = read.skipped;
    ASSERT_TRUE(StartFollowing(path, read.bytes, tail_));
  }
  // Follows until nothing more waits, applying each result as the window does.
  FollowStatus Follow(const std::string& path, std::size_t maxBytes) {
    FollowStatus last = FollowStatus::Unchanged;
    for (FollowResult r; (r = FollowLog(path, tail_, added_, maxBytes)), true;) {
      if (r.status != FollowStatus::Unchanged) last = r.status;
      if (r.status != FollowStatus::Appended) break;
      if (r.dropLast) set_.Truncate(set_.Count() - 1);
      set_.Append(added_);
      skipped_ += r.skipped;
      if (!r.more) break;
    }
    return last;
  }
  TrendDataSet set_, added_;
  std::size_t skipped_ = 0;
  LogTail tail_;
};

// A log with a short line, a blank line and a lone-CR line end, written in
// pieces cut at every kind of place (inside a line, between CR and LF, at a
// line end), loaded at several points and followed with small and large
// reads: the followed set always equals a full read of the bytes up to the
// last line end, and in the end a full read of the whole file.
TEST_F(LogTailReadingTest, FollowedSetEqualsFullReadOfTheSameBytes) {
  std::string text = LogText(40);
  text.insert(text.find("\r\n", 300) + 2, "7\t2026-03-02\tshort\r\n\r\n");
  text.replace(text.find("\r\n", 900), 2, "\r");
  text += std::string(300, 'x') + "\t2026-03-02\t09:00:00\t1\t2\t3\t4\t5\t6\r\n";  // longer than a read
  // Loaded: empty, inside a line too short to store, inside the last field
  // of a line (stored unfinished), between CR and LF, at a line end.
  const std::vector<std::size_t> loadPoints = {0, 35, text.find("\r\n", 200) - 1, text.find('\r', 500) + 1,
                                               text.find("\r\n", 700) + 2};
  for (std::size_t loadAt : loadPoints)
    for (std::size_t piece : {std::size_t(1), std::size_t(13), std::size_t(997)})
      for (std::size_t maxBytes : {std::size_t(64), std::size_t(1) << 20}) {
        SCOPED_TRACE("load at " + std::to_string(loadAt) + ", pieces of " + std::to_string(piece) + ", reads of " +
                     std::to_string(maxBytes));
        const std::string path = WriteFile("grow.DAT", text.substr(0, loadAt));
        set_ = TrendDataSet();
        Load(path);
        const std::size_t loadedSkipped = skipped_;
        for (std::size_t at = loadAt; at < text.size(); at += piece) {
          Append(path, text.substr(at, piece));
          ASSERT_NE(Follow(path, maxBytes), FollowStatus::Rewritten);
          const std::size_t lineEnd = text.find_last_of('\r', std::min(text.size(), at + piece) - 1);
          if (lineEnd == std::string::npos || lineEnd < loadAt) continue;  // a loaded unfinished line stands
          TrendDataSet want;
          ParseLogBuffer(std::string_view(text).substr(0, lineEnd + 1), want, 1);
          ASSERT_EQ(Rows(set_), Rows(want)) << "after " << at + piece << " bytes";
        }
        TrendDataSet whole;
        const LogReadResult full = ReadLogFile(path, whole);
        EXPECT_EQ(Rows(set_), Rows(whole));
        // Lines skipped while followed: those a full read skips after the load point.
        EXPECT_EQ(skipped_ - loadedSkipped, full.skipped - (loadAt <= text.find("short") ? 0 : loadedSkipped));
      }
}

TEST_F(LogTailReadingTest, UnfinishedLineWaitsUncounted) {
  const std::string path = WriteFile("a.DAT", LogText(3));
  Load(path);
  Append(path, LogLine(3));
  FollowResult r = FollowLog(path, tail_, added_, 1 << 20);
  EXPECT_EQ(r.status, FollowStatus::Unchanged);
  EXPECT_EQ(r.skipped, 0u);
  Append(path, "\r\n2\t2026\r\n");
  r = FollowLog(path, tail_, added_, 1 << 20);
  EXPECT_EQ(r.status, FollowStatus::Appended);
  EXPECT_EQ(r.skipped, 1u);
  ASSERT_EQ(added_.Count(), 1u);
  EXPECT_EQ(added_.Labels[0], "2026-03-02 08:00:03");
}

// Whatever the follower cannot extend is told apart: a shrunk, a replaced and
// a removed file, and a file back again with other bytes.
TEST_F(LogTailReadingTest, TellsRewrittenAndMissingFiles) {
  struct Case {
    const char* name;
    std::string after;  // the file's bytes afterwards; "-" removes it
    FollowStatus want;
  };
  const std::string text = LogText(20);
  std::string sameHeadOtherMiddle = text;
  sameHeadOtherMiddle.replace(text.size() - 2, 2, "99");  // the last line end is gone
  const std::vector<Case> cases = {
      {"shrank", text.substr(0, text.size() / 2), FollowStatus::Rewritten},
      {"emptied", "", FollowStatus::Rewritten},
      {"replaced by a longer log", LogText(30).replace(0, 1, "9"), FollowStatus::Rewritten},
      {"last line end overwritten", sameHeadOtherMiddle + LogText(2), FollowStatus::Rewritten},
      {"removed", "-", FollowStatus::Missing},
      {"grown", text + LogText(2), FollowStatus::Appended},
      {"untouched", text, FollowStatus::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFile("r.DAT", text);
    Load(path);
    if (c.after == "-")
      std::filesystem::remove(path);
    else
      WriteFile("r.DAT", c.after);
    EXPECT_EQ(FollowLog(path, tail_, added_, 1 << 20).status, c.want);
  }
  std::filesystem::remove_all(PathOf(""));
  EXPECT_EQ(FollowLog(PathOf("r.DAT"), tail_, added_, 1 << 20).status, FollowStatus::Missing);
}

}  // namespace
}  // namespace qx770
