#pragma once
// Helpers of the widget tests: bounded waits on the event loop, answered message boxes,
// screenshots and a private settings folder.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

#include "resources/AppStrings.h"

namespace app {

// Processes events until pred() holds or the time runs out; returns pred() at the end.
inline bool WaitFor(const std::function<bool()>& pred,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  QDeadlineTimer deadline(timeout);
  while (!pred()) {
    if (deadline.hasExpired()) return pred();
    // A short nested loop: it sleeps until an event comes or 5 ms pass, as the program's idle
    // loop does.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace app
