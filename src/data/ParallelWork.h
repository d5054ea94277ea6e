#pragma once
// The program's threads, and data-parallel loops on them: one piece of work
// cut into parts that run side by side on the machine's cores and are all
// over when the call returns. The machine's core count comes from CoreCount
// alone.
//
// Every thread the program starts for its work is started here, and none of
// them ends while the program runs: once its job is over a thread waits for
// the next one. A thread's end runs the destructors of the thread_local
// objects it touched (Qt's regular expressions keep one), and the mingw-w64
// runtime of the Windows build can free their storage before it runs them.
// Waiting for work is therefore never a join: the caller waits until the
// jobs say they are over.
//
// (Work that must not hold up the window, such as reading a followed log,
// goes through components/BackgroundWork.h, which runs it here too.)
#include <cstddef>
#include <functional>
#include <memory>

namespace qx770 {

// The number of threads that run at once on this machine, at least 1.
unsigned CoreCount();

// Starts job on one of the program's threads and returns at once: on one
// that waits for work, or on a new one when none waits, so a job that never
// ends holds only its own thread, and a job may start and wait for others.
// An exception that leaves job ends the program, as from a thread's body.
// Throws std::system_error when no thread could be started.
void StartOnWorkThread(std::function<void()> job);

// Runs part(k) for every k in [0, parts): part 0 on the calling thread, the
// others on threads of their own (StartOnWorkThread). Returns once all are
// over; the first exception a part threw is thrown again then.
void RunParts(std::size_t parts, const std::function<void(std::size_t part)>& part);

// Threads that run body until it returns, for work that hands itself out
// (a queue, a shared counter), on threads of StartOnWorkThread. The
// destructor waits for every body to return. Should a thread be refused, the
// program ends, as the bodies would otherwise outlive what they work on.
class HelperThreads {
 public:
  HelperThreads() = default;
  HelperThreads(std::size_t count, const std::function<void()>& body) noexcept;
  ~HelperThreads() { Join(); }
  HelperThreads(HelperThreads&& other) noexcept;
  HelperThreads& operator=(HelperThreads&& other);
  std::size_t Count() const { return count_; }
  // Waits until every body returned.
  void Join();

 private:
  struct Running;
  std::size_t count_ = 0;
  std::shared_ptr<Running> running_;
};

// For tests: how many threads StartOnWorkThread started so far, and a wait
// until every one of them waits for work (forever, while a job hangs).
std::size_t WorkThreadsStarted();
void WaitUntilWorkThreadsIdle();
// For tests: the next call of StartOnWorkThread fails as when the system
// has no thread to give.
void RefuseNextWorkThreadStart();

}  // namespace qx770
