#include "components/BackgroundWork.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace qx770::detail {

namespace {

// Threads that wait for the next piece of work. Each waiting thread has its
// own slot: work is handed to exactly one of them, and none is counted twice.
struct Waiting {
  std::condition_variable wake;
  std::function<void()> job;
};

struct Workers {
  std::mutex mutex;
  std::vector<Waiting*> waiting;
};

// Never destroyed: threads that wait, or hang, may outlive main.
Workers& TheWorkers() {
  static auto* workers = new Workers;
  return *workers;
}

constexpr auto kIdleEnd = std::chrono::seconds(60);

void Work(std::function<void()> job) {
  Workers& workers = TheWorkers();
  for (;;) {
    job();
    job = nullptr;  // the work's captures go before the thread waits
    Waiting me;
    std::unique_lock lock(workers.mutex);
    workers.waiting.push_back(&me);
    if (!me.wake.wait_for(lock, kIdleEnd, [&] { return bool(me.job); })) {
      std::erase(workers.waiting, &me);
      return;
    }
    job = std::move(me.job);
  }
}

}  // namespace

void RunOnWorkerThread(std::function<void()> job) {
  Workers& workers = TheWorkers();
  {
    std::lock_guard lock(workers.mutex);
    if (!workers.waiting.empty()) {
      Waiting* idle = workers.waiting.back();
      workers.waiting.pop_back();
      idle->job = std::move(job);
      idle->wake.notify_one();
      return;
    }
  }
  std::thread(Work, std::move(job)).detach();
}

}  // namespace qx770::detail
