#pragma once
// The protocol's router, the program's one sink for protocol messages: a message below the
// configured level is dropped; until the frame is first shown it is held back; after that it goes
// to the protocol window, made on first use as a strip along the bottom of the MDI area.
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/protocol/FormLogger.h"

namespace model {
class TProgramParamsUrv;
}

namespace app {

class TChildWindows;

class TProtocolRouter : public IProtocolInterface {
 public:
  // The level comes from the parameters; the protocol window joins the children.
  TProtocolRouter(const model::TProgramParamsUrv& params, TChildWindows& children);

  void AddMessage(uint8_t kind, const std::string& text) override;
  // The frame is shown: the messages held back pass the level in force now, and every later one
  // goes straight to the window.
  void ShowHeldMessages();
  // Lays the protocol window as a strip along the bottom of the MDI area.
  void PlaceProtocolWindow();
  // The protocol window, or null while there is none; once it closes, the next message makes a
  // new one.
  TFormProtocol* ProtocolWindow() const { return protocolForm_; }

 private:
  struct THeldMessage {
    uint8_t Kind = mkInformation;
    std::string Text;
  };

  const model::TProgramParamsUrv& params_;
  TChildWindows& children_;
  QPointer<TFormProtocol> protocolForm_;
  bool shown_ = false;              // the frame has been shown
  std::vector<THeldMessage> held_;  // until then
};

}  // namespace app
