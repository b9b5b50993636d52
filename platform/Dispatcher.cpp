#include "platform/Dispatcher.h"

#include <algorithm>

namespace platform {

void ManualDispatcher::post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(call));
  }
  posted_.notify_all();
}

bool ManualDispatcher::runOne() {
  std::function<void()> call;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    call = std::move(queue_.front());
    queue_.pop_front();
  }
  if (call) call();  // outside the lock: the call may post again
  return true;
}

size_t ManualDispatcher::drain() {
  size_t n = 0;
  while (runOne()) ++n;
  return n;
}

size_t ManualDispatcher::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool ManualDispatcher::drainUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    drain();
    if (pred()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return pred();
    // The predicate may also turn true without a post (a flag set by a worker), so wake up now
    // and then to look again.
    std::unique_lock lock(mutex_);
    posted_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(5)),
                       [&] { return !queue_.empty(); });
  }
}

}  // namespace platform
