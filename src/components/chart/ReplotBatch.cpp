#include "components/chart/ReplotBatch.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "data/ParallelWork.h"

namespace qx770 {

PreparedLine::PreparedLine(const LineRequest& r) {
  pixels = LinePixelsFor(r, &dense, &breaks);
  if (dense && r.runs && !pixels.isEmpty()) runs = BuildRuns(r, pixels, breaks);
}

// The lines of one batch's entries; entry i is worked out by whichever
// thread claims it first: the painting thread or the batch's helper.
class LineBatch {
 public:
  explicit LineBatch(std::vector<BatchEntry> entries)
      : entries_(std::move(entries)), lines_(entries_.size()), ready_(entries_.size()) {}
  // Lines nobody claimed yet are dropped; one the helper works on is finished.
  ~LineBatch() {
    next_ = entries_.size();
    helper_.Join();
  }

  static std::shared_ptr<LineBatch> Start(std::vector<BatchEntry> entries) {
    auto batch = std::make_shared<LineBatch>(std::move(entries));
    LineBatch* b = batch.get();
    if (b->entries_.size() > 1 && CoreCount() > 1)
      b->helper_ = HelperThreads(1, [b] {
        while (b->WorkOne()) {
        }
      });
    return batch;
  }
  const LineRequest& RequestAt(std::size_t i) const { return entries_[i].request; }
  // Returns once every line is worked out (helping with those left).
  void Finish() {
    for (std::size_t i = 0; i < ready_.size(); ++i)
      while (!ready_[i].load(std::memory_order_acquire))
        if (!WorkOne()) WaitReady(i);
  }
  // Line i, once it is worked out; meanwhile this thread works out others.
  std::unique_ptr<PreparedLine> Take(std::size_t i) {
    while (!ready_[i].load(std::memory_order_acquire))
      if (!WorkOne()) WaitReady(i);
    return std::move(lines_[i]);
  }

 private:
  bool WorkOne() {
    const std::size_t i = next_.fetch_add(1);
    if (i >= entries_.size()) return false;
    lines_[i] = entries_[i].work ? entries_[i].work() : std::make_unique<PreparedLine>(entries_[i].request);
    ready_[i].store(true, std::memory_order_release);
    { const std::lock_guard<std::mutex> lock(readyMutex_); }  // a waiter is now either woken or sees it
    readyChanged_.notify_all();
    return true;
  }
  // Waits for line i, which the helper works out. A condition variable, not
  // std::atomic's wait: in the libstdc++ of MinGW-w64's GCC 12, without a
  // futex, that wait can miss its notification and never return.
  void WaitReady(std::size_t i) {
    std::unique_lock<std::mutex> lock(readyMutex_);
    readyChanged_.wait(lock, [&] { return ready_[i].load(std::memory_order_acquire); });
  }

  const std::vector<BatchEntry> entries_;
  std::vector<std::unique_ptr<PreparedLine>> lines_;
  std::vector<std::atomic<bool>> ready_;
  std::atomic<std::size_t> next_{0};
  std::mutex readyMutex_;
  std::condition_variable readyChanged_;
  HelperThreads helper_;  // last: joined before the lines go
};

ReplotBatch::ReplotBatch(Gather gather) : gather_(std::move(gather)) {}

ReplotBatch::~ReplotBatch() = default;

void ReplotBatch::Start(const QCPPainter* painter) {
  std::vector<BatchEntry> entries = gather_(painter);
  series_.clear();
  for (const BatchEntry& e : entries) series_.push_back(e.series);
  taken_ = 0;
  batch_ = LineBatch::Start(std::move(entries));
  std::erase_if(started_, [](const std::weak_ptr<LineBatch>& b) { return b.expired(); });
  started_.push_back(batch_);
}

void ReplotBatch::Settle() {
  for (const std::weak_ptr<LineBatch>& started : started_)
    if (const std::shared_ptr<LineBatch> batch = started.lock()) batch->Finish();
  std::erase_if(started_, [](const std::weak_ptr<LineBatch>& b) { return b.expired(); });
}

void ReplotBatch::Reset() {
  batch_.reset();
  series_.clear();
}

std::optional<std::size_t> ReplotBatch::SlotOf(int series, const LineRequest& request) const {
  if (!batch_) return std::nullopt;
  for (std::size_t i = 0; i < series_.size(); ++i)
    if (series_[i] == series) {
      if (batch_->RequestAt(i) == request) return i;
      break;
    }
  return std::nullopt;
}

std::unique_ptr<PreparedLine> ReplotBatch::Take(int series, const LineRequest& request, const QCPPainter* painter) {
  std::optional<std::size_t> slot = SlotOf(series, request);
  if (!slot) {
    Start(painter);
    slot = SlotOf(series, request);
  }
  if (!slot) return nullptr;
  std::unique_ptr<PreparedLine> line = batch_->Take(*slot);
  if (++taken_ == series_.size()) Reset();  // every line handed out: let go of the data
  return line;
}

}  // namespace qx770
