#pragma once
// The only road from a worker thread to the GUI thread: a thread-safe FIFO of calls that the GUI
// thread runs in posting order. The desktop application backs it with a queued invocation on the
// GUI thread; tests use ManualDispatcher and drain it themselves.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  // Thread-safe; the call runs later on the dispatching thread, never inside post().
  virtual void post(std::function<void()> call) = 0;
};

class ManualDispatcher : public Dispatcher {
 public:
  void post(std::function<void()> call) override;

  // Runs queued calls in order until the queue is empty (calls posted meanwhile run too);
  // returns how many ran.
  size_t drain();
  // Runs at most one queued call; false when none was queued.
  bool runOne();
  size_t pending() const;

  // Drains repeatedly until pred() holds or the timeout passes; waits for posts in between.
  // Returns pred() at the end. For tests that wait on something a worker thread posts.
  bool drainUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace platform
