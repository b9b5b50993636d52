#pragma once
// The GUI thread's end of the dispatcher: calls posted from any thread run on the thread that owns
// this object, in posting order, as queued invocations of the Qt event loop. A call that throws
// does not tear down the loop: its message goes to OnError (by default the application's error
// box), and the calls after it still run.
#include <QObject>
#include <functional>
#include <string>

#include "platform/Dispatcher.h"

namespace app {

class TQtDispatcher : public QObject, public platform::Dispatcher {
  Q_OBJECT
 public:
  explicit TQtDispatcher(QObject* parent = nullptr);

  void post(std::function<void()> call) override;

  // Receives the message of an exception that escaped a posted call. Set on the GUI thread before
  // anything is posted.
  std::function<void(const std::string& message)> OnError;

 private:
  void Run(const std::function<void()>& call);
};

}  // namespace app
