/*
 * Starts threads and joins them, either one per numbered part with exceptions carried back to the
 * caller, or a group sharing one body.
 */
#include "data/ParallelWork.h"

#include <algorithm>
#include <exception>

namespace qx770 {

unsigned CoreCount() {
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

void RunParts(std::size_t parts, const std::function<void(std::size_t part)>& part) {
  if (parts == 0) return;
  std::vector<std::exception_ptr> errors(parts);
  // An exception leaving a thread's function would end the program, so each part stores its own in
  // a separate slot, which needs no lock.
  const auto run = [&](std::size_t k) {
    try {
      part(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  {
    std::vector<std::thread> others;
    others.reserve(parts - 1);
    for (std::size_t k = 1; k < parts; ++k) others.emplace_back(run, k);
    run(0);
    for (std::thread& t : others) t.join();
  }
  // Read only after the joins; the lowest-numbered failed part wins, whichever failed first in
  // time.
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

HelperThreads::HelperThreads(std::size_t count, const std::function<void()>& body) {
  threads_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) threads_.emplace_back(body);
}

void HelperThreads::Join() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

}  // namespace qx770
