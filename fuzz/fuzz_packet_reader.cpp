// Packet receiving over an arbitrary byte stream: ReceivePacket on an in-memory connection, and
// the incremental reader fed in pieces of arbitrary sizes, which must agree packet for packet.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/UQPacket.h"
#include "client/UQPacketIo.h"

namespace {

// A connection over a fixed byte range. A read past the end copies the bytes that are left, moves
// to the end and returns 0 with an error text, so the end of the input looks like a broken
// connection.
class StreamConnection : public client::TSarvelAbstractConnection {
 public:
  StreamConnection(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Close() override {}

 protected:
  int32_t DoRead(void* buffer, int32_t count, std::string& error) override {
    const size_t n = std::min(static_cast<size_t>(count), size_ - pos_);
    std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    if (n < static_cast<size_t>(count)) {
      error = "LAN_ERROR 00000000";
      return 0;
    }
    return count;
  }
  // Every write fails; receiving is expected never to write.
  int32_t DoWrite(const void*, int32_t, std::string& error) override {
    error = "read-only";
    return -1;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Keeps only the last posted error; the receive loop requires one after each failed receive.
struct Ignore : client::TLinkActivity {
  void NoteSend() override {}
  void NoteReceipt() override {}
  void PostError(const std::string& text) override { last = text; }
  std::string last;
};

// Aborting makes the fuzzer report the input as a crash.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Every received packet must have a size between the header size and the maximum, a check field
// equal to its size plus kPacketCheckOffset, a bounded route count and sender name, and a zero Key
// and Sum.
void CheckPlain(const client::TQPacket& p) {
  Check(p.Size() >= client::kPacketHeaderSize && p.Size() <= client::kMaxPacketSize);
  Check(p.Check() == p.Size() + client::kPacketCheckOffset);
  Check(p.RouteCount() <= client::kMaxRouteCount);
  Check(p.Key() == 0 && p.Sum() == 0);
  Check(p.SenderName().size() <= client::kSenderNameMax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the piece size for the incremental reader; the rest is the stream.
  const size_t piece = 1 + data[0] % 97;
  ++data;
  --size;

  std::vector<std::vector<uint8_t>> viaReceive;
  StreamConnection connection(data, size);
  Ignore activity;
  // Receives until the first failure, which must leave the packet null and an error posted.
  for (;;) {
    client::PQPacket packet;
    if (!client::ReceivePacket(connection, packet, activity)) {
      Check(packet == nullptr && !activity.last.empty());
      break;
    }
    CheckPlain(*packet);
    viaReceive.push_back(packet->Bytes());
  }

  std::vector<std::vector<uint8_t>> viaReader;
  client::TQPacketReader reader;
  size_t pos = 0;
  // Stops at the end of the input or once the reader has failed.
  while (pos < size && reader.GetState() != client::TQPacketReader::State::Failed) {
    const size_t n = std::min(piece, size - pos);
    const size_t used = reader.Feed(data + pos, n);
    Check(used <= n);
    // pos moves on only by the bytes used, so bytes past a completed packet are fed again on the
    // next pass.
    pos += used;
    if (reader.GetState() == client::TQPacketReader::State::Ready) {
      client::PQPacket packet = reader.TakePacket();
      CheckPlain(*packet);
      viaReader.push_back(packet->Bytes());
    } else if (reader.GetState() == client::TQPacketReader::State::NeedMore) {
      // Still needing more is allowed only after taking the whole piece, with a positive count of
      // bytes still needed.
      Check(used == n && reader.Needed() > 0);
    }
  }
  // Both ways must give the same packets in the same order, so they must also agree on where the
  // stream stops yielding packets.
  Check(viaReader == viaReceive);
  return 0;
}
