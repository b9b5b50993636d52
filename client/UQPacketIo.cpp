/*
 * Moves whole packets over a connection. SendPacket writes a packet's bytes in one Write call,
 * optionally under the caller's mutex. ReceivePacket drives a fresh TQPacketReader with exactly
 * sized blocking reads until the reader reports Ready or Failed. Each outcome is reported through
 * TLinkActivity.
 */
#include "client/UQPacketIo.h"

#include <algorithm>
#include <vector>

namespace client {

bool SendPacket(TSarvelAbstractConnection& connection, const TQPacket& packet,
                TLinkActivity& activity, std::mutex* writeLock) {
  // Stamped before writing: a failed write counts as activity too.
  activity.NoteSend();
  std::string error;
  int32_t written;
  const auto size = static_cast<int32_t>(packet.Size());
  if (writeLock != nullptr) {
    std::lock_guard lock(*writeLock);
    written = connection.Write(packet.Data(), size, error);
  } else {
    written = connection.Write(packet.Data(), size, error);
  }
  // Success needs both the full count and no error text; a short write posts the connection's
  // error text even when it is empty.
  if (written == size && error.empty()) return true;
  activity.PostError(error);
  return false;
}

bool ReceivePacket(TSarvelAbstractConnection& connection, PQPacket& out, TLinkActivity& activity,
                   uint32_t maxSize) {
  out.reset();
  TQPacketReader reader(maxSize);
  std::vector<uint8_t> buffer;
  for (;;) {
    // Size, Kind and Check arrive as three reads of four bytes, each one stamped.
    size_t want = std::min(reader.Needed(), kPacketReadChunk);
    // Within the first 12 bytes each read is four bytes; want never exceeds Needed, so Feed takes
    // all of it.
    if (reader.Received() < 12) want = 4;
    buffer.resize(want);
    std::string error;
    const int32_t n = connection.Read(buffer.data(), static_cast<int32_t>(want), error);
    // A short read or an error ends the receive with out still empty.
    if (n != static_cast<int32_t>(want) || !error.empty()) {
      activity.PostError(error);
      return false;
    }
    activity.NoteReceipt();
    reader.Feed(buffer.data(), want);
    switch (reader.GetState()) {
      case TQPacketReader::State::NeedMore:
        break;
      case TQPacketReader::State::Ready:
        out = reader.TakePacket();
        return true;
      case TQPacketReader::State::Failed:
        activity.PostError(reader.Error());
        return false;
    }
  }
}

}  // namespace client
