/*
 * Checks ManualDispatcher: post only queues a call, and drain runs the queue on the calling
 * thread, including calls posted while it runs, and returns how many ran. drainUntil keeps running
 * calls posted from another thread until its condition holds or the time bound passes, and reports
 * which came first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Dispatcher.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(Dispatcher, RunsCallsInPostingOrderIncludingNestedPosts) {
  ManualDispatcher d;
  std::vector<int> seen;
  d.post([&] { seen.push_back(1); d.post([&] { seen.push_back(3); }); });
  d.post([&] { seen.push_back(2); });
  EXPECT_TRUE(seen.empty());  // nothing runs inside post()
  EXPECT_EQ(d.drain(), 3u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Dispatcher, WaitsForAWorkerWithATimeBound) {
  ManualDispatcher d;
  std::atomic<int> count{0};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) d.post([&] { ++count; });
  });
  EXPECT_TRUE(d.drainUntil([&] { return count == 100; }, 5s));
  worker.join();
  EXPECT_FALSE(d.drainUntil([] { return false; }, 20ms));
}
