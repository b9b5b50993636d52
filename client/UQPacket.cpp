/*
 * Builds, masks and incrementally decodes packets. TQPacket keeps the whole wire image in one byte
 * vector and reads and writes header fields at fixed little-endian offsets. BuildPacket fills a
 * fresh header, copies the payload and masks it last. TQPacketBuilder adds a mutex-guarded sender
 * name and a random key to that. The route functions treat RouteCount and the five Route slots as
 * a stack. TQPacketReader collects bytes in three stages, checks Check, Size and RouteCount at the
 * stage boundaries, then adopts the block and verifies it; TakePacket must follow Ready before the
 * next packet can start.
 */
#include "client/UQPacket.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/Cp1251.h"
#include "resources/ClientStrings.h"

namespace client {


namespace {

// Caller must supply four readable bytes; for example, bytes 01 02 00 00 give 0x0201 = 513.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// Size is the full vector length, so payloadLength 10 gives Size 76 and Check 76 +
// kPacketCheckOffset, the pairing the reader's first stage demands.
TQPacket::TQPacket(uint32_t payloadLength) : bytes_(kPacketHeaderSize + payloadLength, 0) {
  PutU32(bytes_.data() + packet_offset::Size, Size());
  SetCheck(Size() + kPacketCheckOffset);
}

// A block shorter than the header is ignored and the default 66-byte packet is returned, so header
// accessors always have 66 bytes to index.
TQPacket TQPacket::FromBytes(std::vector<uint8_t> bytes) {
  TQPacket packet;
  if (bytes.size() >= kPacketHeaderSize) packet.bytes_ = std::move(bytes);
  return packet;
}

int32_t TQPacket::Kind() const { return static_cast<int32_t>(GetU32(&bytes_[packet_offset::Kind])); }
void TQPacket::SetKind(int32_t kind) { PutU32(&bytes_[packet_offset::Kind], static_cast<uint32_t>(kind)); }
uint32_t TQPacket::Check() const { return GetU32(&bytes_[packet_offset::Check]); }
void TQPacket::SetCheck(uint32_t check) { PutU32(&bytes_[packet_offset::Check], check); }
uint32_t TQPacket::Seq() const { return GetU32(&bytes_[packet_offset::Seq]); }
void TQPacket::SetSeq(uint32_t seq) { PutU32(&bytes_[packet_offset::Seq], seq); }
uint32_t TQPacket::RouteCount() const { return GetU32(&bytes_[packet_offset::RouteCount]); }
void TQPacket::SetRouteCount(uint32_t count) { PutU32(&bytes_[packet_offset::RouteCount], count); }

// Out-of-range indices read as 0, the same as an empty slot, and are never used to index the
// vector.
uint32_t TQPacket::Route(uint32_t i) const {
  return i < kMaxRouteCount ? GetU32(&bytes_[packet_offset::Route + 4 * i]) : 0;
}

void TQPacket::SetRoute(uint32_t i, uint32_t ref) {
  if (i < kMaxRouteCount) PutU32(&bytes_[packet_offset::Route + 4 * i], ref);
}

std::string TQPacket::SenderName() const {
  // A hostile length byte must not reach past the 21 name bytes.
  const size_t len = std::min<size_t>(bytes_[packet_offset::SenderName], kSenderNameMax);
  const auto* name = reinterpret_cast<const char*>(&bytes_[packet_offset::SenderName + 1]);
  return std::string(name, len);
}

// The whole 22-byte field is zeroed first so a shorter name leaves no bytes of an earlier one; a
// 30-byte name is stored as its first 21 with length byte 21.
void TQPacket::SetSenderName(std::string_view name1251) {
  const size_t len = std::min(name1251.size(), kSenderNameMax);
  std::fill_n(&bytes_[packet_offset::SenderName], kSenderNameMax + 1, uint8_t{0});
  bytes_[packet_offset::SenderName] = static_cast<uint8_t>(len);
  std::memcpy(&bytes_[packet_offset::SenderName + 1], name1251.data(), len);
}

// Relies on the vector holding at least the header, which both the constructor and FromBytes
// ensure; a 66-byte packet yields an empty span.
std::span<const uint8_t> TQPacket::Payload() const {
  return {bytes_.data() + kPacketHeaderSize, bytes_.size() - kPacketHeaderSize};
}

std::span<uint8_t> TQPacket::Payload() {
  return {bytes_.data() + kPacketHeaderSize, bytes_.size() - kPacketHeaderSize};
}

// Sum is the XOR of the masked bytes, for example payload 01 02 with key 0x10 becomes 11 12 with
// Sum 0x03; an empty payload gives Sum 0.
void TQPacket::Mask(uint8_t key) {
  if (key == 0xFF) key = 0xFE;
  uint8_t sum = 0;
  for (uint8_t& b : Payload()) {
    b ^= key;
    sum ^= b;
  }
  SetKey(key);
  SetSum(sum);
}

// Starting from Sum and XOR-ing each masked byte gives 0 only when they agree: 0x03 ^ 0x11 ^ 0x12
// = 0.
bool TQPacket::VerifyAndUnmask() {
  // The checksum covers the masked bytes, so verify first and unmask only a good packet.
  uint8_t c = Sum();
  for (uint8_t b : Payload()) c ^= b;
  if (c != 0) return false;
  const uint8_t key = Key();
  for (uint8_t& b : Payload()) b ^= key;
  SetKey(0);
  SetSum(0);
  return true;
}

// One engine per thread, seeded once, so concurrent builders need no lock; the range stops at 254
// because Mask would remap 255.
uint8_t RandomPacketKey() {
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> keys(0, 254);
  return static_cast<uint8_t>(keys(engine));
}

// The memcpy is skipped for an empty payload, whose data pointer may be null; masking comes after
// every header field so Key and Sum match the bytes sent.
PQPacket BuildPacket(int32_t kind, std::span<const uint8_t> payload, std::string_view senderName1251,
                     uint8_t key) {
  auto packet = std::make_unique<TQPacket>(static_cast<uint32_t>(payload.size()));
  packet->SetKind(kind);
  packet->SetSenderName(senderName1251);
  packet->SetSeq(1);
  packet->SetFinal(kFinalMark);
  packet->SetQueuePriority(0xFF);
  if (!payload.empty()) std::memcpy(packet->Payload().data(), payload.data(), payload.size());
  packet->Mask(key);
  return packet;
}

// The stack grows upward: with count 2 the reference goes into slot 2 and count becomes 3.
bool PushRoute(TQPacket& packet, uint32_t commandRef) {
  const uint32_t count = packet.RouteCount();
  if (count >= kMaxRouteCount) return false;
  packet.SetRoute(count, commandRef);
  packet.SetRouteCount(count + 1);
  return true;
}

// A count above five, possible only after a raw SetRouteCount, reads as an empty stack.
uint32_t TopRoute(const TQPacket& packet) {
  const uint32_t count = packet.RouteCount();
  return (count == 0 || count > kMaxRouteCount) ? 0 : packet.Route(count - 1);
}

bool PopRoute(TQPacket& packet) {
  const uint32_t count = packet.RouteCount();
  if (count == 0 || count > kMaxRouteCount) return false;
  // The vacated slot is zeroed so a popped reference does not linger in the header.
  packet.SetRoute(count - 1, 0);
  packet.SetRouteCount(count - 1);
  return true;
}

// ---------------------------------------------------------------------------------------------

void TQPacketBuilder::SetClientName(std::string_view utf8) {
  // Conversion and truncation happen outside the lock; the lock covers only the assignment.
  std::string name = platform::Utf8ToCp1251(utf8);
  if (name.size() > kSenderNameMax) name.resize(kSenderNameMax);
  std::lock_guard lock(mutex_);
  name1251_ = std::move(name);
}

std::string TQPacketBuilder::ClientName() const { return platform::Cp1251ToUtf8(ClientName1251()); }

std::string TQPacketBuilder::ClientName1251() const {
  // A copy is returned under the lock, so a concurrent SetClientName cannot tear the name a packet
  // is built with.
  std::lock_guard lock(mutex_);
  return name1251_;
}

PQPacket TQPacketBuilder::BuildPacket(int32_t kind, std::span<const uint8_t> payload) const {
  return client::BuildPacket(kind, payload, ClientName1251(), RandomPacketKey());
}

PQPacket TQPacketBuilder::BuildPacket(int32_t kind, const void* data, size_t length) const {
  // A null data pointer is sent as an empty payload whatever length says.
  return BuildPacket(kind, std::span<const uint8_t>(static_cast<const uint8_t*>(data), data ? length : 0));
}

// ---------------------------------------------------------------------------------------------

std::array<uint8_t, kLoginPayloadSize> BuildLoginPayload(uint8_t mode, uint8_t clientType,
                                                         const TSessionGUID& guid,
                                                         std::string_view passwordUtf8) {
  // Layout: 0 mode, 1 client type, 2 to 17 GUID, 18 length, 19 to 27 password; value-initialised,
  // so unused password bytes are zero.
  std::array<uint8_t, kLoginPayloadSize> payload{};
  payload[0] = mode;
  payload[1] = clientType;
  std::copy(guid.begin(), guid.end(), payload.begin() + 2);
  std::string password = platform::Utf8ToCp1251(passwordUtf8);
  // Only nine bytes fit: a longer password is sent as its first nine.
  const size_t len = std::min(password.size(), kLoginPasswordMax);
  payload[18] = static_cast<uint8_t>(len);
  std::memcpy(payload.data() + 19, password.data(), len);
  return payload;
}

bool ParseLoginPayload(std::span<const uint8_t> payload, TLoginRequest& out) {
  if (payload.size() < kLoginPayloadSize) return false;
  out.Mode = payload[0];
  out.ClientType = payload[1];
  std::copy(payload.begin() + 2, payload.begin() + 18, out.Guid.begin());
  // Clamping the length byte keeps a hostile value from reading past byte 27.
  const size_t len = std::min<size_t>(payload[18], kLoginPasswordMax);
  out.Password1251.assign(reinterpret_cast<const char*>(payload.data() + 19), len);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The reader works in three steps: the 12 leading bytes (Size, Kind, Check), the rest of the
// header, the payload. Each bound is checked before the next step allocates or reads.

size_t TQPacketReader::Needed() const {
  // Returns 0 in Ready and Failed, telling a caller to stop reading.
  return state_ == State::NeedMore ? target_ - got_ : 0;
}

// The state sticks because Feed loops only while NeedMore; the block's memory is released at once.
void TQPacketReader::Fail(const char* text) {
  state_ = State::Failed;
  error_ = text;
  block_.clear();
  block_.shrink_to_fit();
}

size_t TQPacketReader::Feed(const uint8_t* data, size_t len) {
  size_t used = 0;
  while (state_ == State::NeedMore && used < len) {
    const size_t take = std::min(len - used, target_ - got_);
    // While target_ is 12 or 66 the bytes fit in the fixed header_ array; only payload bytes reach
    // block_.
    if (got_ < kPacketHeaderSize) {
      std::memcpy(header_.data() + got_, data + used, take);
    } else {
      // Grown as bytes arrive (doubling, never past the packet): a header that claims 16 MiB
      // costs nothing until the bytes come.
      if (block_.capacity() < got_ + take)
        block_.reserve(std::min(target_, std::max(got_ + take, 2 * block_.capacity())));
      block_.insert(block_.end(), data + used, data + used + take);
    }
    got_ += take;
    used += take;
    // Advance may change state_, which ends the loop and leaves any later bytes for the caller.
    if (got_ == target_) Advance();
  }
  return used;
}

void TQPacketReader::Advance() {
  const uint32_t size = GetU32(&header_[packet_offset::Size]);
  // First stage: Check must equal Size plus the offset and Size must lie in [66, maxSize_], all
  // before anything is allocated.
  if (got_ == 12) {
    if (size + kPacketCheckOffset != GetU32(&header_[packet_offset::Check]) ||
        size < kPacketHeaderSize || size > maxSize_) {
      Fail(res::kPacketLengthError.data());
      return;
    }
    target_ = kPacketHeaderSize;
    return;
  }
  // Second stage: block_ is reserved for at most the header plus one read chunk and seeded with
  // the header. A 66-byte packet falls through to completion here.
  if (got_ == kPacketHeaderSize) {
    if (GetU32(&header_[packet_offset::RouteCount]) > kMaxRouteCount) {
      Fail(res::kPacketLengthError.data());
      return;
    }
    block_.clear();
    block_.shrink_to_fit();
    block_.reserve(std::min<size_t>(size, kPacketHeaderSize + kPacketReadChunk));
    block_.assign(header_.begin(), header_.end());
    target_ = size;
    if (got_ < target_) return;
  }
  // The whole packet is in.
  TQPacket packet = TQPacket::FromBytes(std::move(block_));
  block_.clear();
  if (!packet.VerifyAndUnmask()) {
    Fail(res::kPacketChecksumError.data());
    return;
  }
  ready_ = std::make_unique<TQPacket>(std::move(packet));
  state_ = State::Ready;
}

// Resets to the 12-byte first stage; block_ was moved out, so the next packet starts with no held
// memory.
PQPacket TQPacketReader::TakePacket() {
  if (state_ != State::Ready) return nullptr;
  state_ = State::NeedMore;
  got_ = 0;
  target_ = 12;
  return std::move(ready_);
}

}  // namespace client
