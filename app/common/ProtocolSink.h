#pragma once
// The protocol's sink: the kinds of its messages and the one way to put a message in it.
#include <cstdint>
#include <string>

#include "model/DataInterface.h"

namespace app {

// Protocol message kinds: the model's.
using model::mkError;
using model::mkInformation;
using model::mkWarning;
using model::TMessageKind;

// The one way to put a message in the protocol. The frame's router is the sink it hands to
// whoever writes (the connect sequence, the report launch, the login, the sounds); the protocol
// window shows what passes the router.
class IProtocolInterface {
 public:
  virtual ~IProtocolInterface() = default;
  virtual void AddMessage(uint8_t kind, const std::string& text) = 0;
};

}  // namespace app
