/*
 * Cuts the input into blocks, has helper threads compress them out of order, and passes the
 * results on in input order. Write fills pending_ and Submit puts each full block into two queues:
 * queue_, from which Work takes jobs, and inFlight_, which keeps the order for DrainOldest. The
 * mutex guards queue_, stopping_ and the blocks' results; the other counters and flags belong to
 * the calling thread, so Write and Finish must not run concurrently. Finish must be called to end
 * the stream.
 */
#include "output/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>

namespace qx770 {

// Shared by the calling thread and one worker. The worker owns it until it sets done under the
// mutex; only after seeing done may the caller read output, ok and crc.
struct ParallelDeflate::Block {
  std::string input;
  std::string output;
  bool last = false;
  bool done = false;
  bool ok = false;
  std::uint32_t crc = 0;
};

namespace {

// One block into raw deflate: a sync flush keeps the stream open and ends on
// a byte boundary, Z_FINISH closes it.
bool CompressBlock(const std::string& in, bool last, int level, std::string& out) {
  z_stream zs{};
  // Negative window bits give raw deflate without header or trailer, which is what lets separately
  // compressed blocks be joined.
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&zs, uLong(in.size())) + 16);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = uInt(in.size());
  std::size_t used = 0;
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  int rc = Z_OK;
  // A full output buffer may hide unflushed bytes, so the loop doubles it and goes on even when
  // all input is consumed.
  do {
    if (used == out.size()) out.resize(out.size() * 2);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    zs.avail_out = uInt(out.size() - used);
    rc = deflate(&zs, flush);
    used = out.size() - zs.avail_out;
  } while (rc == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0 || (last && rc != Z_STREAM_END)));
  deflateEnd(&zs);
  out.resize(used);
  // Z_BUF_ERROR is no failure for a sync flush: it comes when the previous call filled the buffer
  // exactly and nothing was left to write.
  return last ? rc == Z_STREAM_END : (rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_in == 0;
}

}  // namespace

// A block size of 0 is raised to 1, since Write would otherwise take nothing and loop forever.
// With 4 threads, 8 blocks may be in flight.
ParallelDeflate::ParallelDeflate(Sink sink, int level, std::size_t blockBytes, int threads)
    : sink_(std::move(sink)), level_(level), blockBytes_(std::max<std::size_t>(blockBytes, 1)) {
  if (threads <= 0) threads = int(CoreCount());
  maxInFlight_ = std::size_t(threads) * 2;
  crc_ = std::uint32_t(crc32(0, nullptr, 0));
  threads_ = HelperThreads(std::size_t(threads), [this] { Work(); });
}

// Blocks still queued are compressed before the threads leave, but their bytes do not reach the
// sink.
ParallelDeflate::~ParallelDeflate() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  threads_.Join();
}

// With 1 MiB blocks, a first write of 2.5 MiB submits two blocks and leaves 0.5 MiB in pending_
// for the next call.
bool ParallelDeflate::Write(std::string_view bytes) {
  while (ok_ && !bytes.empty()) {
    const std::size_t take = std::min(bytes.size(), blockBytes_ - pending_.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (pending_.size() == blockBytes_) Submit(false);
  }
  return ok_;
}

bool ParallelDeflate::Finish() {
  if (finished_) return ok_;
  finished_ = true;
  // Submitted even when pending_ is empty, because only a last block writes the end of the stream.
  if (ok_) Submit(true);
  while (!inFlight_.empty()) DrainOldest();
  return ok_;
}

void ParallelDeflate::Submit(bool last) {
  while (ok_ && inFlight_.size() >= maxInFlight_) DrainOldest();
  if (!ok_) return;
  auto block = std::make_shared<Block>();
  // The swap moves the bytes without copying and leaves pending_ empty for the next block.
  block->input.swap(pending_);
  block->last = last;
  pending_.reserve(blockBytes_);
  inputBytes_ += block->input.size();
  inFlight_.push_back(block);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(block));
  }
  work_.notify_one();
}

// Waits for the oldest block and hands its bytes to the sink.
bool ParallelDeflate::DrainOldest() {
  std::shared_ptr<Block> block = inFlight_.front();
  inFlight_.pop_front();
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return block->done; });
  }
  if (!ok_) return false;
  if (!block->ok || !sink_(block->output.data(), block->output.size())) {
    ok_ = false;
    return false;
  }
  // Combining needs the length of the later part and must follow input order, so it happens here
  // and not in the workers.
  crc_ = std::uint32_t(crc32_combine(crc_, block->crc, z_off_t(block->input.size())));
  return true;
}

void ParallelDeflate::Work() {
  for (;;) {
    std::shared_ptr<Block> block;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      block = std::move(queue_.front());
      queue_.pop_front();
    }
    const bool ok = CompressBlock(block->input, block->last, level_, block->output);
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(block->input.data()),
                                         uInt(block->input.size())));
    {
      std::lock_guard lock(mutex_);
      block->ok = ok;
      block->crc = crc;
      block->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace qx770
