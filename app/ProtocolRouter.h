#pragma once
// The protocol's routing: a message below the configured level is dropped; before the main window
// exists it waits in PendingMessages; the rest go to the protocol window, made on first use as a
// strip along the bottom of the MDI area.
#include <QPointer>
#include <cstdint>
#include <string>

#include "app/FormLogger.h"

class QMdiSubWindow;

namespace model {
class TProgramParamsUrv;
}

namespace app {

class TChildWindows;
class TFormZentrixMain;

class TProtocolRouter {
 public:
  // The messages are for the main window; the protocol window joins its children.
  TProtocolRouter(const TFormZentrixMain& main, const model::TProgramParamsUrv& params,
                  TChildWindows& children);

  void AddProtocolMessage(uint8_t kind, const std::string& text);
  // The messages held back until the main window existed, through the level in force now.
  void ReplayPendingMessages();
  // Lays the protocol window as a strip along the bottom of the MDI area.
  void PlaceProtocolWindow();
  // The protocol window, or null while there is none.
  TFormProtocol* ProtocolWindow() const { return protocolForm_; }
  // A child closed: when it was the protocol window, the next message makes a new one.
  void ChildClosed(const QMdiSubWindow* window);

 private:
  const TFormZentrixMain& main_;
  const model::TProgramParamsUrv& params_;
  TChildWindows& children_;
  QPointer<TFormProtocol> protocolForm_;
};

}  // namespace app
