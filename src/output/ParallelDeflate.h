#pragma once
// Raw deflate of a byte stream on several threads. The input is cut into
// blocks; each block is compressed on its own and ends on a byte boundary
// (a sync flush), the last one ends the stream, so the compressed blocks laid
// end to end in input order form one ordinary deflate stream. The sink gets
// them in that order, always on the thread that calls Write and Finish.
//
// Memory stays bounded: at most two blocks per thread are in flight.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "data/ParallelWork.h"

namespace qx770 {

class ParallelDeflate {
 public:
  // Takes the next compressed bytes; false stops the stream (a write error).
  using Sink = std::function<bool(const char* data, std::size_t size)>;

  // threads 0: one per core.
  ParallelDeflate(Sink sink, int level, std::size_t blockBytes = std::size_t(1) << 20, int threads = 0);
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Appends input; false once the sink or the compressor failed.
  bool Write(std::string_view bytes);
  // Compresses what is left, ends the stream and hands everything to the sink.
  bool Finish();

  // Of the input written so far (complete after Finish).
  std::uint32_t Crc32() const { return crc_; }
  std::uint64_t InputBytes() const { return inputBytes_; }

 private:
  struct Block;
  void Submit(bool last);
  bool DrainOldest();
  void Work();

  Sink sink_;
  int level_;
  std::size_t blockBytes_;
  std::size_t maxInFlight_;
  std::string pending_;
  std::deque<std::shared_ptr<Block>> inFlight_;  // input order
  std::deque<std::shared_ptr<Block>> queue_;     // waiting for a thread
  std::mutex mutex_;
  std::condition_variable work_, done_;
  bool stopping_ = false;
  bool ok_ = true;
  bool finished_ = false;
  std::uint32_t crc_ = 0;
  std::uint64_t inputBytes_ = 0;
  HelperThreads threads_;  // last: they stop before the rest goes
};

}  // namespace qx770
