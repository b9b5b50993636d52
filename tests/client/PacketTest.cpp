// The packet codec against byte vectors worked out by hand, the incremental reader, and
// SendPacket/ReceivePacket over an in-memory connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/common/Bytes.h"
#include "client/UQPacket.h"
#include "client/UQPacketIo.h"
#include "resources/ClientStrings.h"

namespace client {
namespace {

using testcommon::AppendU32;
using testcommon::Bytes;

// A header written out field by field, the way the wire carries it.
Bytes Header(uint32_t size, int32_t kind, uint32_t check, const std::string& name, uint8_t key,
             uint8_t sum, std::vector<uint32_t> routes = {}, uint32_t seq = 1, uint8_t fin = 0xFF) {
  // Traced by the resizes, the layout is: size at 0, kind at 4, check at 8, and a name-length byte
  // at 12 with the name from 13, zero-padded so that seq starts at 34. After seq come the final
  // flag at 38, a fixed 0xFF at 39, the key at 40, the sum at 41, the route count at 42 and five
  // 4-byte route slots at 46..65.
  Bytes b;
  AppendU32(b, size);
  AppendU32(b, static_cast<uint32_t>(kind));
  AppendU32(b, check);
  b.push_back(static_cast<uint8_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  // resize also shrinks, so a name longer than 21 bytes loses its tail here and cannot shift the
  // fields that follow.
  b.resize(34, 0);
  AppendU32(b, seq);
  b.push_back(fin);
  b.push_back(0xFF);
  b.push_back(key);
  b.push_back(sum);
  AppendU32(b, static_cast<uint32_t>(routes.size()));
  for (uint32_t r : routes) AppendU32(b, r);
  // Zero-fills the unused route slots up to the 66-byte header; a sixth route would be cut off by
  // this resize.
  b.resize(66, 0);
  return b;
}

TEST(PacketCodec, EmptyPacketMatchesHandWorkedBytes) {
  // The expected bytes below show that pkPoll goes out as kind 11.
  auto packet = BuildPacket(pkPoll, {}, "AB", 7);
  const Bytes expected = {
      0x42, 0x00, 0x00, 0x00,                          // Size 66
      0x0B, 0x00, 0x00, 0x00,                          // Kind 11
      0xFF, 0x4A, 0x85, 0x00,                          // Check 8735487 = 0x00854AFF
      0x02, 'A',  'B',  0,    0, 0, 0, 0, 0, 0, 0,     // SenderName: length 2, "AB", zeros
      0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0,
      0x01, 0x00, 0x00, 0x00,                          // Seq 1
      0xFF, 0xFF,                                      // Final, QueuePriority
      0x07, 0x00,                                      // Key 7, Sum 0
      0x00, 0x00, 0x00, 0x00,                          // RouteCount 0
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // Route
  // Checks the hand-written vector itself, so a miscounted row fails here rather than as a
  // puzzling byte mismatch.
  ASSERT_EQ(expected.size(), 66u);
  EXPECT_EQ(packet->Bytes(), expected);
  // The check is the size plus 8735421: 66 + 8735421 = 8735487, the same relation the bad-header
  // cases below break.
  EXPECT_EQ(packet->Check(), 8735487u);
  EXPECT_EQ(packet->Sum(), 0);
}

TEST(PacketCodec, PayloadIsMaskedWithKeyAndSummed) {
  const uint8_t payload[] = {1, 2, 3};
  auto packet = BuildPacket(pkQuery, payload, "", 7);
  // A 3-byte payload makes the size 66 + 3 = 69 and the check 69 + 8735421 = 8735490; kind 5 is
  // what pkQuery carries.
  Bytes expected = Header(69, 5, 8735490, "", 7, 7);
  // Each byte is XORed with key 7: 1^7 = 6, 2^7 = 5, 3^7 = 4. The sum byte 7 in the header equals
  // 6 ^ 5 ^ 4.
  expected.insert(expected.end(), {6, 5, 4});
  EXPECT_EQ(packet->Bytes(), expected);

  // Unmasking gives back the plain payload, and afterwards the header reads key 0 and sum 0.
  ASSERT_TRUE(packet->VerifyAndUnmask());
  EXPECT_EQ(Bytes(packet->Payload().begin(), packet->Payload().end()), (Bytes{1, 2, 3}));
  EXPECT_EQ(packet->Key(), 0);
  EXPECT_EQ(packet->Sum(), 0);
}

TEST(PacketCodec, KeyIsNeverTwoHundredFiftyFive) {
  std::set<int> seen;
  // 20000 draws over 255 values give each value about 78 hits, so a value that never turns up
  // points at the generator and not at chance.
  for (int i = 0; i < 20000; ++i) seen.insert(RandomPacketKey());
  EXPECT_EQ(seen.count(255), 0u);
  EXPECT_EQ(seen.size(), 255u);  // every value 0..254 turns up
  // A requested key of 255 is stored as 254 rather than passed through.
  EXPECT_EQ(BuildPacket(pkPoll, {}, "", 255)->Key(), 254);
}

TEST(PacketCodec, RouteStackHoldsFiveEntries) {
  auto packet = BuildPacket(pkQuery, {}, "", 0);
  // The values 0x1001..0x1005 make each slot's low byte equal to its position, which is easy to
  // find in Data() below.
  for (uint32_t r = 1; r <= 5; ++r) EXPECT_TRUE(PushRoute(*packet, 0x1000 + r));
  // A sixth push is refused and leaves the count at five.
  EXPECT_FALSE(PushRoute(*packet, 0x2000));
  EXPECT_EQ(packet->RouteCount(), 5u);
  EXPECT_EQ(TopRoute(*packet), 0x1005u);
  // On the wire: RouteCount at 42, the entries from 46, bottom first.
  EXPECT_EQ(packet->Data()[42], 5);
  // Entries are little-endian: 0x1001 in the bottom slot reads 01 10 at offsets 46 and 47. The
  // fifth slot starts at 46 + 4 * 4 = 62.
  EXPECT_EQ(packet->Data()[46], 0x01);
  EXPECT_EQ(packet->Data()[47], 0x10);
  EXPECT_EQ(packet->Data()[62], 0x05);
  EXPECT_TRUE(PopRoute(*packet));
  EXPECT_EQ(TopRoute(*packet), 0x1004u);
  // Popping clears the vacated top slot as well as lowering the count.
  EXPECT_EQ(packet->Route(4), 0u);
}

TEST(PacketCodec, SenderNameIsClampedToTwentyOneBytes) {
  TQPacketBuilder builder;
  // The kept part is the first 21 of the 35 characters. In code page 1251 those are 21 bytes, one
  // per letter.
  builder.SetClientName("Учёт рабочего времени: отдел кадров");  // 35 characters
  EXPECT_EQ(builder.ClientName(), "Учёт рабочего времени");
  auto packet = builder.BuildPacket(pkPoll);
  // The length byte counts 1251 bytes, not the UTF-8 bytes of the C++ literal.
  EXPECT_EQ(packet->Data()[12], 21);
  EXPECT_EQ(packet->Data()[13], 0xD3);  // 'У' in code page 1251

  // A received length byte above 21 never reads past the field.
  packet->Data()[12] = 200;
  // SenderName reads the smaller of the length byte and 21.
  EXPECT_EQ(packet->SenderName().size(), 21u);
}

TEST(PacketCodec, LoginPayloadLayout) {
  TSessionGUID guid;
  for (int i = 0; i < 16; ++i) guid[i] = static_cast<uint8_t>(0xA0 + i);
  const auto payload = BuildLoginPayload(2, 4, guid, "секрет");
  // Layout: mode byte, client-type byte, 16 GUID bytes, a length byte at offset 18, then the
  // password in code page 1251 zero-padded to nine bytes, 28 bytes in all.
  Bytes expected = {2, 4};
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<uint8_t>(0xA0 + i));
  expected.insert(expected.end(), {6, 0xF1, 0xE5, 0xEA, 0xF0, 0xE5, 0xF2, 0, 0, 0});
  EXPECT_EQ(Bytes(payload.begin(), payload.end()), expected);

  // A password longer than nine bytes goes as its first nine.
  const auto longer = BuildLoginPayload(0, 4, guid, "0123456789AB");
  // Offset 18 comes after mode, type and GUID, and holds the clamped length 9, not 12.
  EXPECT_EQ(longer[18], 9);
  EXPECT_EQ(std::string(longer.begin() + 19, longer.end()), "012345678");

  TLoginRequest parsed;
  ASSERT_TRUE(ParseLoginPayload(payload, parsed));
  EXPECT_EQ(parsed.Mode, 2);
  EXPECT_EQ(parsed.ClientType, 4);
  EXPECT_EQ(parsed.Guid, guid);
  EXPECT_EQ(parsed.Password1251, "\xF1\xE5\xEA\xF0\xE5\xF2");
  // 27 bytes is one short of the fixed 28-byte layout, so parsing fails instead of reading a
  // partial password field.
  EXPECT_FALSE(ParseLoginPayload(std::span(payload.data(), 27), parsed));
}

// ---------------------------------------------------------------------------------------------

Bytes Wire(int32_t kind, Bytes payload, uint8_t key, std::vector<uint32_t> routes = {}) {
  // Every test packet goes out under the name "SRV", so the reader tests can check that the name
  // survives.
  auto packet = BuildPacket(kind, payload, "SRV", key);
  // The routes are pushed before Bytes() copies the packet, so they land in the header on the
  // wire.
  for (uint32_t r : routes) PushRoute(*packet, r);
  return packet->Bytes();
}

TEST(PacketReader, ReadsPacketsFedOneByteAtATime) {
  // Route 77 and key 99 make the first packet test both route parsing and unmasking. The second
  // packet follows with no gap.
  Bytes stream = Wire(pkQueryData, {10, 20, 30, 40}, 99, {77});
  const Bytes second = Wire(pkNoMore, {}, 3);
  stream.insert(stream.end(), second.begin(), second.end());

  TQPacketReader reader;
  std::vector<PQPacket> got;
  for (uint8_t b : stream) {
    // Because this is checked before every byte, it also shows that TakePacket puts the reader
    // back into NeedMore for the next packet.
    ASSERT_EQ(reader.GetState(), TQPacketReader::State::NeedMore);
    ASSERT_GT(reader.Needed(), 0u);
    ASSERT_EQ(reader.Feed(&b, 1), 1u);
    if (reader.GetState() == TQPacketReader::State::Ready) got.push_back(reader.TakePacket());
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->Kind(), pkQueryData);
  EXPECT_EQ(Bytes(got[0]->Payload().begin(), got[0]->Payload().end()), (Bytes{10, 20, 30, 40}));
  EXPECT_EQ(TopRoute(*got[0]), 77u);
  EXPECT_EQ(got[0]->SenderName(), "SRV");
  EXPECT_EQ(got[1]->Kind(), pkNoMore);
  // Key reads 0 because the reader unmasks the payload before handing the packet out, as
  // VerifyAndUnmask does.
  EXPECT_EQ(got[1]->Key(), 0);
}

TEST(PacketReader, FeedStopsAtTheEndOfAPacket) {
  Bytes stream = Wire(pkPoll, {}, 1);
  stream.push_back(0xEE);
  TQPacketReader reader;
  // The trailing 0xEE is not taken: Feed returns 66, the bytes it used, and leaves the rest for
  // the caller.
  EXPECT_EQ(reader.Feed(stream.data(), stream.size()), 66u);
  EXPECT_EQ(reader.GetState(), TQPacketReader::State::Ready);
}

// A header the reader must refuse. Size and check are written as given, and routeCount goes into
// the low byte at offset 42.
struct BadHeaderCase {
  const char* name;
  uint32_t size;
  uint32_t check;
  uint32_t routeCount;
  size_t consumed;  // bytes taken before the reader gave up
};

class PacketReaderBadHeader : public ::testing::TestWithParam<BadHeaderCase> {};

TEST_P(PacketReaderBadHeader, IsALengthErrorBeforeAnythingIsAllocated) {
  const auto& c = GetParam();
  Bytes stream = Header(c.size, 134, c.check, "", 0, 0);
  stream[42] = static_cast<uint8_t>(c.routeCount);
  // The extra zero bytes would let a reader that ignored the error keep consuming; consumed shows
  // that it stopped.
  stream.resize(200, 0);
  TQPacketReader reader;
  EXPECT_EQ(reader.Feed(stream.data(), stream.size()), c.consumed);
  EXPECT_EQ(reader.GetState(), TQPacketReader::State::Failed);
  EXPECT_EQ(reader.Error(), "Ошибка длины принятого пакета");
  // A failed stream stays failed.
  EXPECT_EQ(reader.Feed(stream.data(), stream.size()), 0u);
  EXPECT_EQ(reader.Needed(), 0u);
}

// The check must equal size + 8735421. CheckOffByOne is one short. In SizeWrapsCheck, 0xFFFFFFFF +
// 8735421 wraps to 8735420 in 32 bits, so the check matches under wraparound and the size alone
// must be refused. The first five cases fail after the 12 bytes of size, kind and check; the route
// count is seen only once the whole 66-byte header is in.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketReaderBadHeader,
    ::testing::Values(BadHeaderCase{"CheckOffByOne", 100, 100 + 8735420, 0, 12},
                      BadHeaderCase{"SizeBelowHeader", 65, 65 + 8735421, 0, 12},
                      BadHeaderCase{"SizeZero", 0, 8735421, 0, 12},
                      BadHeaderCase{"SizeAboveLimit", 16 * 1024 * 1024 + 1,
                                    16 * 1024 * 1024 + 1 + 8735421, 0, 12},
                      BadHeaderCase{"SizeWrapsCheck", 0xFFFFFFFFu, 8735420, 0, 12},
                      BadHeaderCase{"RouteCountSix", 100, 100 + 8735421, 6, 66}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PacketReader, LargestSizeIsAccepted) {
  // Exactly 16 MiB is the inclusive upper bound; one byte more is the SizeAboveLimit case above.
  const uint32_t size = 16 * 1024 * 1024;
  Bytes header = Header(size, 134, size + 8735421, "", 0, 0);
  TQPacketReader reader;
  EXPECT_EQ(reader.Feed(header.data(), header.size()), 66u);
  EXPECT_EQ(reader.GetState(), TQPacketReader::State::NeedMore);
  EXPECT_EQ(reader.Needed(), size - 66u);
}

TEST(PacketReader, MemoryFollowsTheBytesThatArrivedNotTheClaimedSize) {
  // A header that claims the largest size, then a few bytes: the reader holds little.
  const uint32_t size = kMaxPacketSize;
  Bytes header = Header(size, 134, size + 8735421, "", 0, 0);
  // Only 1000 of the claimed payload bytes follow the header.
  header.resize(66 + 1000, 0);
  TQPacketReader claimed;
  EXPECT_EQ(claimed.Feed(header.data(), header.size()), header.size());
  EXPECT_EQ(claimed.GetState(), TQPacketReader::State::NeedMore);
  // Capacity follows what has arrived, so a false size cannot force a 16 MiB allocation up front.
  EXPECT_LE(claimed.Capacity(), 66 + kPacketReadChunk);

  // A real large packet fed in pieces: the block never holds more than twice what came, and the
  // packet arrives whole.
  Bytes payload(300 * 1024);
  // Multiplying by 31 gives a byte pattern that changes when shifted, so a misplaced piece fails
  // the final compare.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 31);
  const Bytes stream = Wire(pkQueryData, payload, 77);
  TQPacketReader reader;
  for (size_t at = 0; at < stream.size(); at += 5000) {
    reader.Feed(stream.data() + at, std::min<size_t>(5000, stream.size() - at));
    if (reader.GetState() == TQPacketReader::State::NeedMore) {
      // The bound is the larger of the header plus one chunk and twice the bytes received. The
      // streamed offset names the step that broke it.
      EXPECT_LE(reader.Capacity(), std::max<size_t>(66 + kPacketReadChunk, 2 * reader.Received())) << at;
    }
  }
  ASSERT_EQ(reader.GetState(), TQPacketReader::State::Ready);
  PQPacket packet = reader.TakePacket();
  EXPECT_EQ(Bytes(packet->Payload().begin(), packet->Payload().end()), payload);
}

TEST(PacketReader, AlteredPayloadByteIsAChecksumError) {
  Bytes stream = Wire(pkQueryData, {1, 2, 3, 4, 5}, 42);
  // Offset 68 is the third payload byte. Flipping one bit keeps size and check valid, so only the
  // sum catches it.
  stream[68] ^= 0x10;
  TQPacketReader reader;
  reader.Feed(stream.data(), stream.size());
  EXPECT_EQ(reader.GetState(), TQPacketReader::State::Failed);
  EXPECT_EQ(reader.Error(), "Ошибка контрольной суммы в принятом пакете");
}

// ---------------------------------------------------------------------------------------------

// A connection over bytes in memory that records the size of every read.
class MemoryConnection : public TSarvelAbstractConnection {
 public:
  explicit MemoryConnection(Bytes input) : input_(std::move(input)) {}
  void Close() override {}
  size_t position = 0;
  std::vector<int32_t> reads;
  Bytes written;
  bool failWrites = false;

 protected:
  // A short input acts like a closed peer: the bytes that exist are copied and counted, but the
  // call returns 0 with res::kTransportPeerClosed.
  int32_t DoRead(void* buffer, int32_t count, std::string& error) override {
    // Every requested count is logged, so tests can assert the exact read sizes ReceivePacket
    // issues.
    reads.push_back(count);
    const size_t n = std::min<size_t>(count, input_.size() - position);
    std::memcpy(buffer, input_.data() + position, n);
    position += n;
    AddBytesReceived(static_cast<uint32_t>(n));
    if (n < static_cast<size_t>(count)) {
      error = res::kTransportPeerClosed;
      return 0;
    }
    return count;
  }
  int32_t DoWrite(const void* buffer, int32_t count, std::string& error) override {
    if (failWrites) {
      error = "Сокет не подключен";
      return -1;
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    written.insert(written.end(), p, p + count);
    return count;
  }

 private:
  Bytes input_;
};

// Counts the send and receipt notices from SendPacket and ReceivePacket, and keeps the posted
// error texts in order.
struct RecordingActivity : TLinkActivity {
  int sends = 0;
  int receipts = 0;
  std::vector<std::string> errors;
  void NoteSend() override { ++sends; }
  void NoteReceipt() override { ++receipts; }
  void PostError(const std::string& text) override { errors.push_back(text); }
};

TEST(PacketIo, ReceivesAPlainPacketReadingExactlyItsBytes) {
  Bytes stream = Wire(pkServerVersionReply, {0, 2, 1, 31, 0}, 200, {5});
  const size_t first = stream.size();
  const Bytes next = Wire(pkNoMore, {}, 9);
  stream.insert(stream.end(), next.begin(), next.end());
  MemoryConnection connection(stream);
  RecordingActivity activity;
  PQPacket packet;

  ASSERT_TRUE(ReceivePacket(connection, packet, activity));
  // Stopping exactly at the first packet's end shows that ReceivePacket takes one packet's bytes
  // and leaves the next for the second call.
  EXPECT_EQ(connection.position, first);
  // The reads are 4, 4 and 4 for size, kind and check, 54 for the rest of the 66-byte header, then
  // 5 for the payload. Receipts equals the five reads.
  EXPECT_EQ(connection.reads, (std::vector<int32_t>{4, 4, 4, 54, 5}));
  EXPECT_EQ(activity.receipts, 5);
  EXPECT_TRUE(activity.errors.empty());
  EXPECT_EQ(packet->Kind(), pkServerVersionReply);
  EXPECT_EQ(Bytes(packet->Payload().begin(), packet->Payload().end()), (Bytes{0, 2, 1, 31, 0}));

  ASSERT_TRUE(ReceivePacket(connection, packet, activity));
  EXPECT_EQ(packet->Kind(), pkNoMore);
}

TEST(PacketIo, APayloadIsReadInBoundedPieces) {
  // A header claiming 16 MiB followed by a cut stream: no read asks for more than one piece.
  Bytes stream = Header(kMaxPacketSize, 134, kMaxPacketSize + 8735421, "", 0, 0);
  stream.resize(100000, 0);
  MemoryConnection cut(stream);
  RecordingActivity activity;
  PQPacket packet;
  EXPECT_FALSE(ReceivePacket(cut, packet, activity));
  // The stream holds 100000 - 66 = 99934 payload bytes. The first 65536-byte read is full, the
  // second comes up short and fails, and no read asks for the whole 16 MiB.
  EXPECT_EQ(cut.reads, (std::vector<int32_t>{4, 4, 4, 54, 65536, 65536}));

  // A packet of several pieces arrives whole.
  Bytes payload(150000, 0x5A);
  MemoryConnection whole(Wire(pkQueryData, payload, 3));
  ASSERT_TRUE(ReceivePacket(whole, packet, activity));
  // 150000 = 65536 + 65536 + 18928; the last read asks only for the remainder.
  EXPECT_EQ(whole.reads, (std::vector<int32_t>{4, 4, 4, 54, 65536, 65536, 150000 - 131072}));
  EXPECT_EQ(Bytes(packet->Payload().begin(), packet->Payload().end()), payload);

  // A receiver may accept less than the protocol's largest packet: a larger one is a length error.
  MemoryConnection small(Wire(pkLogin, Bytes(29, 0), 3));
  // The limit 94 is the header plus 28. A 29-byte payload makes 95, which is refused after the
  // first 12 bytes.
  EXPECT_FALSE(ReceivePacket(small, packet, activity, 66 + 28));
  EXPECT_EQ(small.position, 12u);
  EXPECT_EQ(activity.errors.back(), res::kPacketLengthError);
}

TEST(PacketIo, LengthErrorPostsItsTextAndReadsNoFurther) {
  Bytes stream = Header(100, 134, 100 + 8735420, "", 0, 0);
  stream.resize(100, 0);
  MemoryConnection connection(stream);
  RecordingActivity activity;
  PQPacket packet;
  EXPECT_FALSE(ReceivePacket(connection, packet, activity));
  EXPECT_EQ(packet, nullptr);
  // Twelve bytes: the error comes from size and check alone, and the rest of the packet is left
  // unread.
  EXPECT_EQ(connection.position, 12u);
  EXPECT_EQ(activity.errors, (std::vector<std::string>{std::string(res::kPacketLengthError)}));
}

TEST(PacketIo, ChecksumErrorPostsItsText) {
  Bytes stream = Wire(pkQueryData, {1, 2, 3}, 7);
  // Offset 66 is the first payload byte.
  stream[66] = 0x99;
  MemoryConnection connection(stream);
  RecordingActivity activity;
  PQPacket packet;
  EXPECT_FALSE(ReceivePacket(connection, packet, activity));
  EXPECT_EQ(packet, nullptr);
  EXPECT_EQ(activity.errors,
            (std::vector<std::string>{std::string(res::kPacketChecksumError)}));
}

TEST(PacketIo, TruncatedStreamPostsTheConnectionError) {
  Bytes stream = Wire(pkQueryData, {1, 2, 3}, 7);
  stream.resize(40);
  MemoryConnection connection(stream);
  RecordingActivity activity;
  PQPacket packet;
  EXPECT_FALSE(ReceivePacket(connection, packet, activity));
  EXPECT_EQ(activity.errors, (std::vector<std::string>{std::string(res::kTransportPeerClosed)}));
  // The 54-byte read finds only 28 bytes and fails; only the three full reads count as receipts.
  EXPECT_EQ(activity.receipts, 3);
}

TEST(PacketIo, SendWritesTheWholePacketAndReportsFailure) {
  auto packet = BuildPacket(pkQuery, Bytes{1, 2, 3}, "", 7);
  MemoryConnection connection({});
  RecordingActivity activity;
  std::mutex lock;
  // The lock argument is optional; the second call passes none.
  EXPECT_TRUE(SendPacket(connection, *packet, activity, &lock));
  EXPECT_EQ(connection.written, packet->Bytes());
  EXPECT_EQ(activity.sends, 1);

  connection.failWrites = true;
  EXPECT_FALSE(SendPacket(connection, *packet, activity));
  EXPECT_EQ(activity.sends, 2);  // a failed write still counts as activity
  EXPECT_EQ(activity.errors, (std::vector<std::string>{"Сокет не подключен"}));
  EXPECT_EQ(connection.LastError(), "Сокет не подключен");
}

}  // namespace
}  // namespace client
