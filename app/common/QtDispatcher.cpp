#include "app/common/QtDispatcher.h"

#include <exception>

#include "app/common/MessageBox.h"
#include "model/ErrorText.h"
#include "resources/AppStrings.h"

namespace app {

TQtDispatcher::TQtDispatcher(QObject* parent) : QObject(parent) {
  OnError = [](const std::string& message) { ShowExceptionBox(message); };
}

void TQtDispatcher::post(std::function<void()> call) {
  // A queued invocation on this object: Qt keeps posted events of one receiver in posting order,
  // and drops them when the receiver is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, call = std::move(call)] { Run(call); }, Qt::QueuedConnection);
}

void TQtDispatcher::Run(const std::function<void()>& call) {
  if (!call) return;
  try {
    call();
  } catch (...) {
    if (OnError) OnError(model::CurrentExceptionText());
  }
}

}  // namespace app
