#pragma once
// Packets exchanged with the security server: a 66-byte header and a payload masked with a
// per-packet key and guarded by an XOR checksum. Everything here is free of I/O so the client,
// the stand-in server and the fuzzer share one codec.
//
// Header (little-endian): Size u32 @0, Kind i32 @4, Check u32 @8 (Size + 8735421), SenderName
// short string @12 (22 bytes), Seq u32 @34, Final u8 @38, QueuePriority u8 @39, Key u8 @40,
// Sum u8 @41, RouteCount u32 @42, Route 5 x u32 @46, payload @66.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client {

// Packet kinds.
constexpr int32_t pkLogin = 0;
constexpr int32_t pkKeepAlive = 1;
constexpr int32_t pkQuery = 5;
constexpr int32_t evDBParamsChanged = 10;
constexpr int32_t pkPoll = 11;
constexpr int32_t pkLogout = 17;
constexpr int32_t pkServerVersion = 19;
constexpr int32_t pkQueryHeader = 133;
constexpr int32_t pkQueryData = 134;
constexpr int32_t pkQueryDone = 135;
constexpr int32_t pkServerVersionReply = 142;
constexpr int32_t pkLoginReply = 265;
constexpr int32_t pkLoginReplyAlt = 266;  // treated exactly like 265
constexpr int32_t pkNoMore = 268;
constexpr int32_t pkQueryError = -1;
constexpr int32_t pkDBConnectError = -3;
constexpr int32_t evUndelivered = 896;  // local only, never on the wire

constexpr uint32_t kPacketHeaderSize = 66;
constexpr uint32_t kPacketCheckOffset = 8735421;
// The protocol sets no upper bound; a receiver refuses anything larger before allocating.
constexpr uint32_t kMaxPacketSize = 16u * 1024 * 1024;
// A receiver reads a payload in pieces of at most this many bytes, so what a header claims is
// never allocated before the bytes arrive.
constexpr size_t kPacketReadChunk = 64 * 1024;
constexpr uint32_t kMaxRouteCount = 5;
constexpr size_t kSenderNameMax = 21;
constexpr uint8_t kFinalMark = 0xFF;

// Offsets of the header fields.
namespace packet_offset {
constexpr size_t Size = 0;
constexpr size_t Kind = 4;
constexpr size_t Check = 8;
constexpr size_t SenderName = 12;
constexpr size_t Seq = 34;
constexpr size_t Final = 38;
constexpr size_t QueuePriority = 39;
constexpr size_t Key = 40;
constexpr size_t Sum = 41;
constexpr size_t RouteCount = 42;
constexpr size_t Route = 46;
constexpr size_t Payload = 66;
}  // namespace packet_offset

// Texts with which a receiver reports a bad packet.

// One packet as one contiguous block of Size bytes, exactly as on the wire. A built packet has a
// masked payload; a received one (after ReceivePacket or TQPacketReader) is plain, Key and Sum 0.
class TQPacket {
 public:
  // A zeroed block of 66 + payloadLength bytes with Size and Check set.
  explicit TQPacket(uint32_t payloadLength = 0);
  // Adopts a whole block as received; the caller has checked it is at least 66 bytes.
  static TQPacket FromBytes(std::vector<uint8_t> bytes);

  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  int32_t Kind() const;
  void SetKind(int32_t kind);
  uint32_t Check() const;
  void SetCheck(uint32_t check);
  // The name bytes (code page 1251); a length byte above 21 is read as 21.
  std::string SenderName() const;
  // Stores at most 21 bytes and zeroes the rest of the field.
  void SetSenderName(std::string_view name1251);
  uint32_t Seq() const;
  void SetSeq(uint32_t seq);
  uint8_t Final() const { return bytes_[packet_offset::Final]; }
  void SetFinal(uint8_t value) { bytes_[packet_offset::Final] = value; }
  uint8_t QueuePriority() const { return bytes_[packet_offset::QueuePriority]; }
  void SetQueuePriority(uint8_t value) { bytes_[packet_offset::QueuePriority] = value; }
  uint8_t Key() const { return bytes_[packet_offset::Key]; }
  uint8_t Sum() const { return bytes_[packet_offset::Sum]; }
  uint32_t RouteCount() const;
  // Entry i of the route stack (0 when i is outside the five slots).
  uint32_t Route(uint32_t i) const;

  // Payload bytes as stored (masked in a built packet, plain in a received one).
  std::span<const uint8_t> Payload() const;
  std::span<uint8_t> Payload();
  uint32_t PayloadSize() const { return Size() - kPacketHeaderSize; }

  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // Masks the (plain) payload with key and sets Key and Sum. Key 255 is never used: it is taken
  // as 254.
  void Mask(uint8_t key);
  // Verifies Sum over the masked payload and unmasks it; Key and Sum become 0. False (packet
  // untouched) when the checksum does not match.
  bool VerifyAndUnmask();

  // Raw header access for the stand-in server's fault knobs.
  void SetKey(uint8_t key) { bytes_[packet_offset::Key] = key; }
  void SetSum(uint8_t sum) { bytes_[packet_offset::Sum] = sum; }
  void SetRouteCount(uint32_t count);
  void SetRoute(uint32_t i, uint32_t ref);

 private:
  std::vector<uint8_t> bytes_;
};

using PQPacket = std::unique_ptr<TQPacket>;

// A random masking key from 0 to 254.
uint8_t RandomPacketKey();

// Builds a packet: header as the client sends it (Seq 1, Final and QueuePriority 0xFF, no route),
// the payload masked with key (0..254; 255 is taken as 254).
PQPacket BuildPacket(int32_t kind, std::span<const uint8_t> payload, std::string_view senderName1251,
                     uint8_t key);

// Pushes a command reference onto the route stack; false (packet unchanged) when all five
// entries are in use.
bool PushRoute(TQPacket& packet, uint32_t commandRef);
// Top of the route stack and its removal; 0 / false when the stack is empty.
uint32_t TopRoute(const TQPacket& packet);
bool PopRoute(TQPacket& packet);

// The client's packet builder: it holds the ClientName (at most 21 bytes of code page 1251) and
// picks a random key for every packet. Safe to use from any thread.
class TQPacketBuilder {
 public:
  // UTF-8 in; stored as code page 1251 cut to 21 bytes.
  void SetClientName(std::string_view utf8);
  // The stored name back as UTF-8.
  std::string ClientName() const;
  std::string ClientName1251() const;

  PQPacket BuildPacket(int32_t kind, std::span<const uint8_t> payload = {}) const;
  PQPacket BuildPacket(int32_t kind, const void* data, size_t length) const;

 private:
  mutable std::mutex mutex_;
  std::string name1251_;
};

// The login payload (kind 0), 28 bytes: mode, client kind, the 16-byte session GUID, password
// length and up to 9 password bytes (code page 1251; a longer password is sent as its first 9).
constexpr size_t kLoginPayloadSize = 28;
constexpr size_t kLoginPasswordMax = 9;
using TSessionGUID = std::array<uint8_t, 16>;

std::array<uint8_t, kLoginPayloadSize> BuildLoginPayload(uint8_t mode, uint8_t clientType,
                                                         const TSessionGUID& guid,
                                                         std::string_view passwordUtf8);

struct TLoginRequest {
  uint8_t Mode = 0;
  uint8_t ClientType = 0;
  TSessionGUID Guid{};
  std::string Password1251;  // at most 9 bytes
};
// Reads a login payload; false when it is shorter than 28 bytes. A length byte above 9 is read
// as 9.
bool ParseLoginPayload(std::span<const uint8_t> payload, TLoginRequest& out);

// Incremental packet reader: feed it bytes as they arrive; it asks for exactly as many as the
// current packet still needs, rejects a bad Check, Size (below 66 or above maxSize) or RouteCount
// (above 5) before allocating, and verifies and unmasks the payload. The packet's block grows
// with the bytes received, never ahead of them by more than it holds already. After an error it
// stays failed: a stream is never resynchronised.
class TQPacketReader {
 public:
  enum class State { NeedMore, Ready, Failed };

  explicit TQPacketReader(uint32_t maxSize = kMaxPacketSize) : maxSize_(maxSize) {}

  // Bytes the current packet still needs before the next decision (never 0 while NeedMore).
  // Reading exactly this many keeps a blocking reader from reading past the packet.
  size_t Needed() const;
  // Consumes up to len bytes and returns how many it took; stops at the end of a packet or at an
  // error.
  size_t Feed(const uint8_t* data, size_t len);
  State GetState() const { return state_; }
  // After Ready: the plain packet; the reader then starts on the next one.
  PQPacket TakePacket();
  // After Failed: res::kPacketLengthError or res::kPacketChecksumError.
  const std::string& Error() const { return error_; }
  // Bytes of the current packet received so far.
  size_t Received() const { return got_; }
  // Memory held for the current packet's block.
  size_t Capacity() const { return block_.capacity(); }

 private:
  void Fail(const char* text);
  void Advance();

  const uint32_t maxSize_;
  State state_ = State::NeedMore;
  std::array<uint8_t, kPacketHeaderSize> header_{};
  std::vector<uint8_t> block_;
  size_t got_ = 0;
  size_t target_ = 12;
  PQPacket ready_;
  std::string error_;
};

}  // namespace client
