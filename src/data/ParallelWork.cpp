#include "data/ParallelWork.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qx770 {

unsigned CoreCount() {
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

namespace {

// Jobs that are not over yet; Wait returns once each said it is. A condition
// variable, not std::latch: in the libstdc++ of MinGW-w64's GCC 12, without a
// futex, an atomic wait can miss its notification and never return.
class JobsLeft {
 public:
  explicit JobsLeft(std::size_t count) : left_(count) {}
  void OneOver() {
    const std::lock_guard lock(mutex_);
    if (--left_ == 0) over_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    over_.wait(lock, [&] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable over_;
  std::size_t left_;
};

// A thread that waits for work has a slot of its own: a job is handed to
// exactly one of them, and none is counted twice.
struct Waiting {
  std::condition_variable wake;
  std::function<void()> job;
};

struct WorkThreads {
  std::mutex mutex;
  std::vector<Waiting*> waiting;
  std::size_t started = 0;
  std::condition_variable allWaiting;
  bool refuseNext = false;  // for tests
};

// Never destroyed: its threads wait, or hang, past the end of main.
WorkThreads& TheWorkThreads() {
  static auto* threads = new WorkThreads;
  return *threads;
}

void RunJob(const std::function<void()>& job) noexcept { job(); }

// A work thread's whole life: the job it was started for, then each one it
// is handed, for as long as the program runs.
[[noreturn]] void Serve(std::function<void()> job) {
  WorkThreads& threads = TheWorkThreads();
  Waiting me;
  for (;;) {
    RunJob(job);
    job = nullptr;  // the job's captures go before the thread waits
    std::unique_lock lock(threads.mutex);
    threads.waiting.push_back(&me);
    if (threads.waiting.size() == threads.started) threads.allWaiting.notify_all();
    me.wake.wait(lock, [&] { return bool(me.job); });
    job = std::exchange(me.job, nullptr);
  }
}

}  // namespace

void StartOnWorkThread(std::function<void()> job) {
  WorkThreads& threads = TheWorkThreads();
  {
    const std::lock_guard lock(threads.mutex);
    if (std::exchange(threads.refuseNext, false))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (!threads.waiting.empty()) {
      Waiting* idle = threads.waiting.back();
      threads.waiting.pop_back();
      idle->job = std::move(job);
      idle->wake.notify_one();
      return;
    }
    ++threads.started;
  }
  try {
    std::thread(Serve, std::move(job)).detach();
  } catch (...) {
    const std::lock_guard lock(threads.mutex);
    --threads.started;
    throw;
  }
}

void RunParts(std::size_t parts, const std::function<void(std::size_t part)>& part) {
  if (parts == 0) return;
  std::vector<std::exception_ptr> errors(parts);
  const auto run = [&](std::size_t k) {
    try {
      part(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  const auto left = std::make_shared<JobsLeft>(parts - 1);
  for (std::size_t k = 1; k < parts; ++k) {
    const auto job = [&run, left, k] {
      run(k);
      left->OneOver();
    };
    try {
      StartOnWorkThread(job);
    } catch (...) {  // no thread to be had: the part runs here
      job();
    }
  }
  run(0);
  left->Wait();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

struct HelperThreads::Running : JobsLeft {
  using JobsLeft::JobsLeft;
};

HelperThreads::HelperThreads(std::size_t count, const std::function<void()>& body) noexcept
    : count_(count), running_(std::make_shared<Running>(count)) {
  for (std::size_t i = 0; i < count; ++i)
    StartOnWorkThread([body, running = running_] {
      body();
      running->OneOver();
    });
}

HelperThreads::HelperThreads(HelperThreads&& other) noexcept
    : count_(std::exchange(other.count_, 0)), running_(std::move(other.running_)) {}

HelperThreads& HelperThreads::operator=(HelperThreads&& other) {
  Join();
  count_ = std::exchange(other.count_, 0);
  running_ = std::move(other.running_);
  return *this;
}

void HelperThreads::Join() {
  if (running_) running_->Wait();
  running_.reset();
  count_ = 0;
}

std::size_t WorkThreadsStarted() {
  WorkThreads& threads = TheWorkThreads();
  const std::lock_guard lock(threads.mutex);
  return threads.started;
}

void WaitUntilWorkThreadsIdle() {
  WorkThreads& threads = TheWorkThreads();
  std::unique_lock lock(threads.mutex);
  threads.allWaiting.wait(lock, [&] { return threads.waiting.size() == threads.started; });
}

void RefuseNextWorkThreadStart() {
  WorkThreads& threads = TheWorkThreads();
  const std::lock_guard lock(threads.mutex);
  threads.refuseNext = true;
}

}  // namespace qx770
