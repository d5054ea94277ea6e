// The parallel compressor must give one ordinary deflate stream, whatever the
// block size, the thread count and the way the input is handed over.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "output/ParallelDeflate.h"

using qx770::ParallelDeflate;

namespace {

// Negative window bits make zlib read raw deflate data, with no zlib header or checksum around it.
// ok becomes true only when the end-of-stream mark was reached and no input is left, so a second
// stream or stray bytes behind the first count as failure.
std::string Inflate(const std::string& compressed, bool& ok) {
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  std::string out;
  char buf[65536];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = uInt(compressed.size());
  int rc = Z_OK;
  // Truncated or empty input cannot hang this loop: once inflate can make no progress it returns
  // Z_BUF_ERROR, which ends the loop with ok false.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  }
  ok = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return out;
}

// Sheet-like text with some noise, so blocks compress unevenly.
std::string Input(std::size_t size) {
  // The fixed seed gives the same text on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < size)
    s += "<c r=\"D" + std::to_string(rng() % 100000) + "\"><v>" + std::to_string(rng() % 1000) + "</v></c>";
  // The loop overshoots by part of a cell; the cut makes the length exact, which the block-edge
  // cases depend on.
  s.resize(size);
  return s;
}

}  // namespace

TEST(ParallelDeflateTest, BlocksJoinIntoTheInputStream) {
  const struct {
    std::size_t size, block, piece;
    int threads;
  } cases[] = {
      {0, 1000, 1, 2},    {1, 1000, 1, 2},       {999, 1000, 999, 2},  {1000, 1000, 1000, 2},
      {1001, 1000, 7, 2}, {250000, 1000, 3333, 3}, {250000, 4096, 250000, 1},
  };
  for (const auto& c : cases) {
    const std::string input = Input(c.size);
    std::string compressed;
    int sinkCalls = 0;
    ParallelDeflate deflate(
        [&](const char* data, std::size_t n) {
          compressed.append(data, n);
          ++sinkCalls;
          return true;
        },
        Z_DEFAULT_COMPRESSION, c.block, c.threads);
    // An empty input makes no Write call, so Finish alone must yield a valid empty stream. substr
    // shortens the last piece: 250000 bytes in pieces of 3333 end with one of 25.
    for (std::size_t at = 0; at < input.size(); at += c.piece)
      ASSERT_TRUE(deflate.Write(std::string_view(input).substr(at, c.piece)));
    ASSERT_TRUE(deflate.Finish());
    bool ok = false;
    EXPECT_EQ(Inflate(compressed, ok), input) << c.size << " bytes in blocks of " << c.block;
    EXPECT_TRUE(ok) << c.size;
    EXPECT_EQ(deflate.InputBytes(), input.size());
    EXPECT_EQ(deflate.Crc32(), crc32(0, reinterpret_cast<const Bytef*>(input.data()), uInt(input.size())));
    EXPECT_GE(sinkCalls, int(c.size / c.block)) << "blocks go out as they are done, not at the end";
  }
}

TEST(ParallelDeflateTest, SinkFailureStopsTheStream) {
  int calls = 0;
  ParallelDeflate deflate([&](const char*, std::size_t) { return ++calls < 2; }, 1, 100, 2);
  const std::string input = Input(100000);
  bool ok = true;
  for (std::size_t at = 0; at < input.size() && ok; at += 1000) ok = deflate.Write(input.substr(at, 1000));
  // The failure may surface in a Write or only in Finish, depending on when the second block
  // reaches the sink, so either is accepted.
  EXPECT_FALSE(ok && deflate.Finish());
  EXPECT_FALSE(deflate.Finish()) << "stays failed";
  EXPECT_EQ(calls, 2) << "nothing goes to a sink that failed";
}
