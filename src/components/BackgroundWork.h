#pragma once
// Work beside the event loop, on the GUI side: the one helper for work that
// must not hold up a window (reading a log, writing a workbook, listing a
// folder, reading a followed log). The work runs on a thread of its own (one
// of the program's threads that never end, data/ParallelWork.h) and touches
// nothing the window uses; its result comes back on the window's thread. Two
// ways to use it:
//  - StartBesideEventLoop: returns at once; the window goes on taking input.
//    done(result) runs later on the context's thread, and not at all when the
//    context is gone by then. Work that never ends (a read from a stalled
//    network folder) holds only its own thread.
//  - RunBesideEventLoop: waits for the result while this thread's event loop
//    keeps turning, so windows repaint and progress moves; user input waits
//    until the work is over. The caller keeps everything the work touches
//    unchanged meanwhile.
// Work that throws, or that finds no thread to run on, never ends the
// program: failed(reason) makes the result instead, in the caller's words
// ("CHAMBER.DAT could not be read: " + reason), and it is handed over as any
// other. The reason is WorkFailure's, the one home of those words.
// Data-parallel loops inside the core (one job cut into parts on all cores)
// use data/ParallelWork.h, which is also where the core count comes from.
#include <QElapsedTimer>
#include <QString>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "data/ParallelWork.h"

namespace qx770 {

// Why work did not give its result, in the user's words: "out of memory",
// "no thread could be started (...)", or the exception's own text.
QString WorkFailure(std::exception_ptr error);

// Starts work() on a thread of its own; done(result) runs on context's thread
// once it returned, unless context was destroyed meanwhile. When work threw,
// or no thread could be started, done gets failed(reason) instead.
template <class Work, class Done, class Failed>
void StartBesideEventLoop(QObject* context, Work work, Done done, Failed failed) {
  using Result = std::decay_t<std::invoke_result_t<Work&>>;
  // Receives the result on context's thread; lives until it is handed over.
  auto* relay = new QObject;
  relay->moveToThread(context->thread());
  auto delivery = [target = QPointer<QObject>(context), done = std::move(done)](Result& result) mutable {
    if (target) done(std::move(result));
  };
  // std::function needs a copyable job: the work, its failure and its
  // delivery are held by a shared pointer. Qt's event queue orders the
  // making of the result before its delivery, but inside Qt's library, where
  // a race detector cannot see it when Qt is not built for one; handedOver
  // orders it in our own code too.
  struct Job {
    Work work;
    Failed failed;
    decltype(delivery) deliver;
    std::atomic<bool> handedOver{false};
  };
  auto job = std::make_shared<Job>(std::move(work), std::move(failed), std::move(delivery));
  const auto handOver = [relay](std::shared_ptr<Job> job, std::shared_ptr<Result> result) {
    job->handedOver.store(true, std::memory_order_release);
    // The call holds the only references: the work, its delivery and the
    // result go on the receiving thread, once delivered, never on this one.
    QMetaObject::invokeMethod(
        relay,
        [relay, result = std::move(result), job = std::move(job)]() mutable {
          (void)job->handedOver.load(std::memory_order_acquire);  // true: stored before the posting
          job->deliver(*result);
          result.reset();
          job.reset();
          relay->deleteLater();
        },
        Qt::QueuedConnection);
  };
  try {
    StartOnWorkThread([job, handOver]() mutable {
      std::shared_ptr<Result> result;
      try {
        result = std::make_shared<Result>(job->work());
      } catch (...) {
        result = std::make_shared<Result>(job->failed(WorkFailure(std::current_exception())));
      }
      handOver(std::move(job), std::move(result));
    });
  } catch (...) {
    handOver(job, std::make_shared<Result>(job->failed(WorkFailure(std::current_exception()))));
  }
}

// Reports the share of the work done, 0..1; callable from the work's thread.
using WorkProgress = std::function<void(double done)>;

// Runs work(report) beside the event loop and returns its result, or
// failed(reason) when work threw or found no thread. onProgress gets the
// share last reported and the time since the start, on this thread, every
// 20 ms while the work runs; it may be empty.
template <class Work, class Failed>
auto RunBesideEventLoop(Work&& work, const std::function<void(double done, qint64 elapsedMs)>& onProgress,
                        Failed failed) {
  using Result = decltype(work(std::declval<const WorkProgress&>()));
  auto done = std::make_shared<std::atomic<double>>(0.0);
  std::optional<Result> result;
  QEventLoop loop;
  StartBesideEventLoop(
      &loop,
      [&work, done] {
        const WorkProgress report = [done](double share) { *done = share; };
        return work(report);
      },
      [&](Result r) {
        result = std::move(r);
        loop.quit();
      },
      std::move(failed));
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (onProgress) onProgress(*done, clock.elapsed());
  });
  poll.start(20);
  if (!result) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return std::move(*result);
}

}  // namespace qx770
