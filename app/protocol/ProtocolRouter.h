#pragma once
// The protocol's router, the program's one sink for protocol messages: a message below the
// configured level is dropped; until the frame is first shown it is held back; after that it goes
// to the protocol window, made on first use as a strip along the bottom of the MDI area; the router
// tells the frame of each window it makes.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/ProtocolSink.h"
#include "app/protocol/FormLogger.h"

namespace model {
class TProgramParamsUrv;
}

class QMdiArea;
class QMdiSubWindow;

namespace app {

class TProtocolRouter : public QObject, public IProtocolInterface {
  Q_OBJECT
 public:
  // The level comes from the parameters; the protocol window opens in the area.
  TProtocolRouter(const model::TProgramParamsUrv& params, QMdiArea* area);

  void AddMessage(uint8_t kind, const std::string& text) override;
  // The frame is shown: the messages held back pass the level in force now, and every later one
  // goes straight to the window.
  void ShowHeldMessages();
  // Lays the protocol window as a strip along the bottom of the MDI area.
  void PlaceProtocolWindow();
  // The protocol window, or null while there is none; once it closes, the next message makes a
  // new one.
  TFormProtocol* ProtocolWindow() const { return protocolForm_; }

 signals:
  // A protocol window was made and shown in the area; its first line follows.
  void ProtocolWindowOpened(QMdiSubWindow* window);

 private:
  struct THeldMessage {
    uint8_t Kind = mkInformation;
    std::string Text;
  };

  const model::TProgramParamsUrv& params_;
  QMdiArea* area_;
  QPointer<TFormProtocol> protocolForm_;
  bool shown_ = false;              // the frame has been shown
  std::vector<THeldMessage> held_;  // until then
};

}  // namespace app
