#pragma once
// Sending and receiving whole packets over a connection, as a link thread does. Errors and the
// times of last send and receipt go to the link's owner through TLinkActivity.
#include <mutex>
#include <string>

#include "client/UQPacket.h"
#include "client/USarvelAbstracts.h"

namespace client {

// Implemented by the client (and the stand-in server) to learn what a link's transfers did.
class TLinkActivity {
 public:
  virtual ~TLinkActivity() = default;
  // The time of last send := now; called before each write, so a failed write counts too.
  virtual void NoteSend() = 0;
  // The time of last receipt := now; called after each good read.
  virtual void NoteReceipt() = 0;
  // An error text for OnError: the connection's error, a length or a checksum error.
  virtual void PostError(const std::string& text) = 0;
};

// Writes the whole packet (under writeLock when given). True on success; otherwise the
// connection's error text has been posted.
bool SendPacket(TSarvelAbstractConnection& connection, const TQPacket& packet,
                TLinkActivity& activity, std::mutex* writeLock = nullptr);

// Reads one whole packet, verifies and unmasks it. True with a plain packet in out; false with
// out empty after posting the connection's error, "Ошибка длины принятого пакета" or
// "Ошибка контрольной суммы в принятом пакете". Nothing is read past a bad header, and a payload
// is read in pieces of at most kPacketReadChunk bytes. A packet larger than maxSize is a length
// error.
bool ReceivePacket(TSarvelAbstractConnection& connection, PQPacket& out, TLinkActivity& activity,
                   uint32_t maxSize = kMaxPacketSize);

}  // namespace client
