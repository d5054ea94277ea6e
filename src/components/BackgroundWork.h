#pragma once
// The one way the program runs long work beside the event loop: the work runs
// on a thread of its own while this thread's event loop keeps turning, so
// windows repaint and progress moves; user input waits until the work is
// over. The caller keeps everything the work touches unchanged meanwhile.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace qx770 {

// Reports the share of the work done, 0..1; callable from the work's thread.
using WorkProgress = std::function<void(double done)>;

// Runs work(report) on another thread and returns its result. onProgress gets
// the share last reported and the time since the start, on this thread,
// every 20 ms while the work runs; it may be empty.
template <class Work>
auto RunBesideEventLoop(Work&& work, const std::function<void(double done, qint64 elapsedMs)>& onProgress = {}) {
  using Result = decltype(work(std::declval<const WorkProgress&>()));
  std::atomic<double> done{0.0};
  std::atomic<bool> finished{false};
  Result result{};
  const WorkProgress report = [&done](double share) { done = share; };
  std::thread worker([&] {
    result = work(report);
    finished = true;
  });
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (onProgress) onProgress(done, clock.elapsed());
    if (finished) loop.quit();
  });
  poll.start(20);
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  return result;
}

}  // namespace qx770
