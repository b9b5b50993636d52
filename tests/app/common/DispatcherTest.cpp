// Calls posted to the GUI thread's dispatcher from other threads run on the GUI thread in posting
// order; an exception thrown by one is reported and the loop goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/common/QtDispatcher.h"
#include "tests/app/AppTestSupport.h"

namespace app {
namespace {

TEST(QtDispatcher, RunsPostsFromOtherThreadsOnTheGuiThreadInOrder) {
  TQtDispatcher dispatcher;
  std::vector<int> ran;
  std::vector<bool> onGui;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      dispatcher.post([&, i] {
        ran.push_back(i);
        onGui.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
      });
    }
  });
  worker.join();
  EXPECT_TRUE(ran.empty()) << "a post never runs inside post()";
  ASSERT_TRUE(WaitFor([&] { return ran.size() == 100; }));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  for (bool b : onGui) EXPECT_TRUE(b);
}

TEST(QtDispatcher, AThrowingCallIsReportedAndTheNextStillRuns) {
  TQtDispatcher dispatcher;
  std::vector<std::string> errors;
  dispatcher.OnError = [&](const std::string& message) { errors.push_back(message); };
  bool after = false;
  dispatcher.post([] { throw std::runtime_error("сбой обработчика"); });
  dispatcher.post([] { throw 42; });
  dispatcher.post([&] { after = true; });
  ASSERT_TRUE(WaitFor([&] { return after; }));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "сбой обработчика");
  EXPECT_EQ(errors[1], res::kUnknownException);
}

TEST(QtDispatcher, PostsPendingWhenItIsDestroyedAreDropped) {
  bool ran = false;
  {
    TQtDispatcher dispatcher;
    dispatcher.post([&] { ran = true; });
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace app
