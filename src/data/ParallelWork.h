#pragma once
// Data-parallel loops in the core: one piece of work cut into parts that run
// side by side on the machine's cores and are all over when the call
// returns. The machine's core count comes from CoreCount alone.
//
// (Work that must not hold up the window, such as reading a followed log,
// goes through components/BackgroundWork.h instead.)
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace qx770 {

// The number of threads that run at once on this machine, at least 1.
unsigned CoreCount();

// Runs part(k) for every k in [0, parts): part 0 on the calling thread, the
// others on threads of their own. Returns once all have ended; the first
// exception a part threw is thrown again then.
void RunParts(std::size_t parts, const std::function<void(std::size_t part)>& part);

// Threads that run body until it returns, for work that hands itself out
// (a queue, a shared counter). The destructor waits for every body to return.
class HelperThreads {
 public:
  HelperThreads() = default;
  HelperThreads(std::size_t count, const std::function<void()>& body);
  ~HelperThreads() { Join(); }
  HelperThreads(HelperThreads&&) = default;
  HelperThreads& operator=(HelperThreads&& other) {
    Join();
    threads_ = std::move(other.threads_);
    return *this;
  }
  std::size_t Count() const { return threads_.size(); }
  void Join();

 private:
  std::vector<std::thread> threads_;
};

}  // namespace qx770
