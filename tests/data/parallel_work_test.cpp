// The program's threads: parts that run side by side and are over when the
// call returns, jobs that hang without holding up others, and threads that
// wait for the next job instead of ending.
#include "data/ParallelWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qx770 {
namespace {

// Lets through those who arrive once `count` have arrived: parts that meet
// here must be running at the same time.
class Meeting {
 public:
  explicit Meeting(int count) : left_(count) {}
  void Arrive() {
    std::unique_lock lock(mutex_);
    if (--left_ == 0) all_.notify_all();
    all_.wait(lock, [&] { return left_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_;
  int left_;
};

// Set once; waited for from other threads.
class Flag {
 public:
  void Set() {
    const std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

TEST(ParallelWorkTest, PartsRunSideBySideEvenNestedAndAreAllOverOnReturn) {
  const std::thread::id caller = std::this_thread::get_id();
  for (std::size_t parts : {1, 2, 5, 9}) {
    Meeting all{int(parts)};
    std::atomic<std::size_t> over = 0, onCaller = 0;
    RunParts(parts, [&](std::size_t k) {
      if (std::this_thread::get_id() == caller) onCaller += k + 1;
      all.Arrive();
      Meeting inner(3);
      RunParts(3, [&](std::size_t) { inner.Arrive(); });
      ++over;
    });
    EXPECT_EQ(over, parts) << parts << " parts";
    EXPECT_EQ(onCaller, 1u) << "part 0 alone runs on the calling thread";
  }
  RunParts(0, [](std::size_t) { ADD_FAILURE() << "no part to run"; });
}

TEST(ParallelWorkTest, TheFirstPartsExceptionComesBackOnceEveryPartIsOver) {
  std::atomic<int> over = 0;
  try {
    RunParts(4, [&](std::size_t k) {
      ++over;
      if (k % 2 == 1) throw std::runtime_error("part " + std::to_string(k));
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 1");
  }
  EXPECT_EQ(over, 4);
}

TEST(ParallelWorkTest, AJobThatHangsHoldsOnlyItsOwnThread) {
  auto release = std::make_shared<Flag>();
  auto hanging = std::make_shared<Flag>();
  StartOnWorkThread([release, hanging] {
    hanging->Set();
    release->Wait();
  });
  hanging->Wait();
  Meeting all(4);
  RunParts(4, [&](std::size_t) { all.Arrive(); });
  Flag done;
  StartOnWorkThread([&done] { done.Set(); });
  done.Wait();
  release->Set();
  WaitUntilWorkThreadsIdle();
}

TEST(ParallelWorkTest, HelperThreadsAreWaitedForOnJoinMoveAndDestruction) {
  std::atomic<int> returned = 0;
  // count bodies that meet before they return: they run side by side.
  const auto helpers = [&returned](std::size_t count) {
    auto all = std::make_shared<Meeting>(int(count));
    return HelperThreads(count, [&returned, all] {
      all->Arrive();
      ++returned;
    });
  };
  {
    HelperThreads three = helpers(3);
    EXPECT_EQ(three.Count(), 3u);
    three.Join();
    EXPECT_EQ(returned, 3);
    EXPECT_EQ(three.Count(), 0u);
    three = helpers(2);
    HelperThreads two(std::move(three));
    EXPECT_EQ(three.Count(), 0u);
    EXPECT_EQ(two.Count(), 2u);
    three = helpers(1);  // the moved-from one has none to wait for
  }
  EXPECT_EQ(returned, 6);
}

TEST(ParallelWorkTest, ThreadsWaitForTheNextJobInsteadOfEnding) {
  // Each step starts once every thread waits for work and has at most 3 jobs
  // at once: more threads than that are never needed, however many steps.
  WaitUntilWorkThreadsIdle();
  const std::size_t enough = std::max<std::size_t>(WorkThreadsStarted(), 3);
  for (int round = 0; round < 50; ++round) {
    Meeting all{4};
    RunParts(4, [&](std::size_t) { all.Arrive(); });
    WaitUntilWorkThreadsIdle();
    std::atomic<int> bodies = 0;
    HelperThreads(3, [&bodies] { ++bodies; }).Join();
    EXPECT_EQ(bodies, 3);
    WaitUntilWorkThreadsIdle();
    EXPECT_LE(WorkThreadsStarted(), enough) << "round " << round;
  }
}

}  // namespace
}  // namespace qx770
