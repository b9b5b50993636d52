#pragma once
// The protocol's sink: the kinds of its messages and the one way to put a message in it.
#include <cstdint>
#include <string>

namespace app {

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
