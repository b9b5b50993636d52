#pragma once
// What the desktop's windows share for the whole run: the domain loaded from the server, the
// interface font, the protocol's message kinds and its sink.
#include <cstdint>
#include <string>

#include "model/DataInterface.h"

class QWidget;

namespace app {

// The organisation as the last connection loaded it, with the current progress bar and status
// label; it lives for the whole run and is refilled at every connect.
model::TDomain& Domain();

// Sets the window's font to the interface font of the settings.
void SetInterfaceFont(QWidget* window);

// Protocol message kinds.
enum TMessageKind : uint8_t { mkInformation = 0, mkWarning = 1, mkError = 2 };

// The one way to put a message in the protocol. The frame's router is the sink it hands to
// whoever writes (the connect sequence, the report launch, the login, the sounds); the protocol
// window shows what passes the router.
class IProtocolInterface {
 public:
  virtual ~IProtocolInterface() = default;
  virtual void AddMessage(uint8_t kind, const std::string& text) = 0;
};

}  // namespace app
