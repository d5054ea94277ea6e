#include "data/LineChunks.h"

#include "data/LogLines.h"
#include "data/Platform.h"

#include <cstdint>
#include <cstring>
#include <utility>


namespace qx770 {

LineChunks::LineChunks(Read read, std::size_t pieceBytes)
    : read_(std::move(read)), capacity_(pieceBytes > 0 ? pieceBytes : 1), buf_(new char[capacity_]) {
  AdviseHugePages(buf_.get(), capacity_);
}

bool LineChunks::Next(std::string_view& lines) {
  // Drop what was handed out last time; keep the unfinished line.
  std::memmove(buf_.get(), buf_.get() + given_, have_ - given_);
  have_ -= given_;
  given_ = 0;
  if (end_ || failed_) return false;
  if (have_ == capacity_) {  // one line fills the whole buffer
    std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
    std::memcpy(bigger.get(), buf_.get(), have_);
    buf_ = std::move(bigger);
    capacity_ *= 2;
  }
  // Fill the buffer: a short piece means the stream has ended.
  while (have_ < capacity_) {
    const std::ptrdiff_t n = read_(buf_.get() + have_, capacity_ - have_);
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) {
      end_ = true;
      break;
    }
    have_ += static_cast<std::size_t>(n);
    read_total_ += static_cast<std::size_t>(n);
  }
  // A CR as the very last byte is held back: an LF may follow in the next piece.
  const std::size_t complete = LastLineEnd(std::string_view(buf_.get(), have_), false);
  given_ = end_ ? have_ : complete == std::string_view::npos ? 0 : complete;
  lines = std::string_view(buf_.get(), given_);
  return true;
}

}  // namespace qx770
