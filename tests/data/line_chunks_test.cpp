#include "data/LineChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/LogReader.h"

namespace {

// The lines of text cut by the line rule, the whole text at once.
std::vector<std::string> WholeLines(const std::string& text) {
  std::vector<std::string> lines;
  qx770::ForEachLogLine(text, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

struct Streamed {
  std::vector<std::string> runs;
  bool failed = false;
  std::size_t bytes = 0;
};

// Runs of text read in pieces of piece bytes; the stream hands out at most
// `step` bytes per read, and fails after failAfter bytes when set.
Streamed Stream(const std::string& text, std::size_t piece, std::size_t step, std::size_t failAfter = SIZE_MAX) {
  std::size_t pos = 0;
  qx770::LineChunks chunks(
      [&](char* dst, std::size_t n) -> std::ptrdiff_t {
        if (pos >= failAfter) return -1;
        const std::size_t got = std::min({n, step, text.size() - pos, failAfter - pos});
        std::copy_n(text.data() + pos, got, dst);
        pos += got;
        return static_cast<std::ptrdiff_t>(got);
      },
      piece);
  Streamed out;
  for (std::string_view run; chunks.Next(run);) out.runs.emplace_back(run);
  out.failed = chunks.Failed();
  out.bytes = chunks.BytesRead();
  return out;
}

TEST(LineChunks, RunsHoldWholeLinesWhereverThePiecesEnd) {
  const std::string texts[] = {"",
                               "a\tb\r\n",
                               "one\r\ntwo\rthree\r\n\r\nfour",
                               "cr at piece ends\r\r\r\n\r\nx\r",
                               "lf\nstays\nin the line\r\nend",
                               std::string(40, 'L') + "\r\nshort\r\n" + std::string(25, 'M')};
  for (const std::string& text : texts) {
    for (std::size_t piece = 1; piece <= 9; ++piece) {
      for (std::size_t step : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
        const Streamed s = Stream(text, piece, step);
        ASSERT_FALSE(s.failed);
        EXPECT_EQ(s.bytes, text.size());
        std::string joined;
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
          const std::string& run = s.runs[i];
          joined += run;
          for (auto& l : WholeLines(run)) lines.push_back(l);
          // Every run but the last ends in a complete line end: an LF after
          // a CR never starts the next run.
          if (i + 1 < s.runs.size() && !run.empty()) {
            EXPECT_EQ(run.back() == '\n' || run.back() == '\r', true) << text << " piece " << piece;
            EXPECT_NE(s.runs[i + 1].front() == '\n' && run.back() == '\r', true) << text << " piece " << piece;
          }
        }
        EXPECT_EQ(joined, text) << "piece " << piece;
        EXPECT_EQ(lines, WholeLines(text)) << text << " piece " << piece << " step " << step;
      }
    }
  }
}

TEST(LineChunks, AReadErrorEndsTheRunsAndIsReported) {
  const Streamed s = Stream("first\r\nsecond\r\nthird\r\n", 8, SIZE_MAX, 16);
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.bytes, 16u);
  EXPECT_EQ(s.runs, (std::vector<std::string>{"first\r\n", "second\r\n"})) << "nothing after the error";
}

}  // namespace
