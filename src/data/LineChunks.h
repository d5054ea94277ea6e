#pragma once
// Reads a stream piece by piece and hands it on in runs of whole lines, so a
// log of any size passes through a buffer of about one piece. A line may end
// in CR LF: a CR as the very last byte of a piece is held back until the
// next piece shows whether an LF follows. A line longer than a piece grows
// the buffer until it fits.
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace qx770 {

class LineChunks {
 public:
  // Fills up to n bytes at dst; returns how many (0 at the end of the
  // stream), or a negative number on a read error.
  using Read = std::function<std::ptrdiff_t(char* dst, std::size_t n)>;

  LineChunks(Read read, std::size_t pieceBytes);

  // The next run of whole lines. At the end of the stream the last run also
  // holds the last line, with or without its line end. False when there is
  // nothing more, or a read failed (then Failed()).
  bool Next(std::string_view& lines);
  bool Failed() const { return failed_; }
  // True once the stream's end was reached: the run Next gave last is the last.
  bool AtEnd() const { return end_; }
  // Bytes read from the stream so far.
  std::size_t BytesRead() const { return read_total_; }

 private:
  Read read_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buf_;
  std::size_t have_ = 0;   // bytes in buf_
  std::size_t given_ = 0;  // bytes of buf_ handed out by the last Next
  std::size_t read_total_ = 0;
  bool end_ = false;
  bool failed_ = false;
};

}  // namespace qx770
