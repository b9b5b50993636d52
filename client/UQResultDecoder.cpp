#include "client/UQResultDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "client/UQMemTable.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace client {

using namespace platform;


namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Texts up to this length are converted straight into room in the value arena, sized for the
// longest form, and the block is closed at the length that came out; longer ones are measured
// first and get a heap block of their exact size.
constexpr size_t kRoomText = 16 * 1024;

// A text value in code page 1251 as a block of UTF-8.
TValueBlock* TextBlock(TValueArena& arena, const uint8_t* p, size_t n) {
  if (n <= kRoomText) {
    char* room = arena.Reserve(Cp1251ToUtf8Room(n));
    return arena.Commit(Cp1251ToUtf8Into(p, n, room));
  }
  const size_t size = Cp1251Utf8Size(p, n);
  TValueBlock* block = TValueBlock::Create(nullptr, size);
  Cp1251ToUtf8Exact(p, n, block->Bytes(), size);
  return block;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TResultDecoder

TResultDecoder::TResultDecoder(IResultSink& sink, TResultLimits limits) : sink_(sink), limits_(limits) {}

TResultDecoder::~TResultDecoder() {
  DropRecord();
  ReleaseRepeats();
}

void TResultDecoder::ReleaseRepeats() {
  for (auto& slots : repeats_) {
    if (!slots) continue;
    for (size_t i = 0; i < kRepeatSlots; ++i) TValueBlock::Release(slots[i].Block);
  }
  repeats_.clear();
}

TValueBlock* TResultDecoder::TextValue(const uint8_t* bytes, size_t length) {
  if (length > kRepeatMaxLength) return TextBlock(values_, bytes, length);
  // The slot by a hash of the first and the last eight bytes and the length.
  uint64_t first = 0, last = 0;
  std::memcpy(&first, bytes, std::min<size_t>(length, 8));
  if (length > 8) std::memcpy(&last, bytes + length - 8, 8);
  const uint64_t hash = (first ^ (last * 0x9E3779B97F4A7C15ull) ^ length) * 0xFF51AFD7ED558CCDull;
  auto& slots = repeats_[column_];
  if (!slots) slots = std::make_unique<TRepeatedText[]>(kRepeatSlots);
  static_assert(kRepeatSlots == 16, "the slot is the hash's top four bits");
  TRepeatedText& slot = slots[hash >> 60];
  if (slot.Block && slot.Length == length && std::memcmp(slot.Bytes, bytes, length) == 0) {
    TValueBlock::AddRef(slot.Block);
    return slot.Block;
  }
  TValueBlock* block = TextBlock(values_, bytes, length);
  TValueBlock::Release(slot.Block);
  slot.Block = block;
  TValueBlock::AddRef(block);
  slot.Length = static_cast<uint32_t>(length);
  std::memcpy(slot.Bytes, bytes, length);
  return block;
}

bool TResultDecoder::Bad(std::string_view what) { return Fail(platform::Format(res::kBadResult, {what})); }

bool TResultDecoder::Fail(std::string text) {
  DropRecord();
  failed_ = true;
  error_ = std::move(text);
  return false;
}

void TResultDecoder::DropRecord() {
  if (!record_) return;
  uint8_t* record = record_;
  record_ = nullptr;
  sink_.FreeRecord(record);
  pieces_.clear();
}

void TResultDecoder::Abandon() { DropRecord(); }

bool TResultDecoder::Header(std::span<const uint8_t> payload) {
  if (failed_) return false;
  if (headerDone_) return Bad(res::kResultSecondHeader);
  const uint8_t* p = payload.data();
  size_t left = payload.size();
  if (left < 4) return Bad(res::kResultShortHeader);
  const uint32_t count = ReadU32(p);
  p += 4;
  left -= 4;
  // Every column takes at least six bytes: type, size and the length of its name.
  if (count > limits_.MaxColumns || count > left / 6) return Bad(res::kResultBadColumnCount);
  std::vector<TResultColumn> columns;
  columns.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (left < 6) return Bad(res::kResultHeaderCut);
    TResultColumn c;
    c.DataType = static_cast<TFieldType>(p[0]);
    c.Size = ReadU32(p + 1);
    const size_t nameLength = p[5];
    p += 6;
    left -= 6;
    if (nameLength > left) return Bad(res::kResultHeaderCut);
    if (TQMemTable::TypeValueSize(c.DataType) == 0) return Fail(std::string(res::kResultUnknownFieldType));
    if (c.Size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
      return Bad(res::kResultBadColumnSize);
    c.Name = Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(p), nameLength));
    p += nameLength;
    left -= nameLength;
    columns.push_back(std::move(c));
  }

  std::vector<Column> layout;
  std::vector<size_t> offsets;
  layout.reserve(count);
  offsets.reserve(count);
  const size_t bitmap = (count + 7) / 8;
  size_t position = bitmap;
  for (const TResultColumn& c : columns) {
    Column col{};
    col.offset = position;
    col.width = static_cast<uint32_t>(TQMemTable::TypeValueSize(c.DataType));
    if (IsTextType(c.DataType))
      col.kind = Kind::Text;
    else if (IsBlobType(c.DataType))
      col.kind = Kind::Bytes;
    else
      col.kind = c.DataType == ftBoolean ? Kind::Bool : Kind::Fixed;
    layout.push_back(col);
    offsets.push_back(position);
    position += col.width;
  }
  try {
    sink_.ResultHeader(columns, offsets, position);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  repeats_.resize(columns.size());
  columns_ = std::move(columns);
  layout_ = std::move(layout);
  bitmapSize_ = bitmap;
  lastBitmapMask_ = count % 8 == 0 ? 0xFF : static_cast<uint8_t>((1u << (count % 8)) - 1);
  headerDone_ = true;
  stage_ = Stage::Bitmap;
  return true;
}

void TResultDecoder::NextColumn(size_t from) {
  const size_t n = layout_.size();
  for (size_t k = from; k < n; ++k) {
    if ((record_[k >> 3] >> (k & 7)) & 1u) {
      column_ = k;
      gathered_ = 0;
      const Kind kind = layout_[k].kind;
      stage_ = kind == Kind::Text || kind == Kind::Bytes ? Stage::Length : Stage::Value;
      return;
    }
  }
  // Handed over before anything else can fail, so the record is owned by exactly one side.
  uint8_t* record = record_;
  record_ = nullptr;
  stage_ = Stage::Bitmap;
  gathered_ = 0;
  sink_.AppendRecord(record);
  ++rows_;
}

void TResultDecoder::StoreValue(const uint8_t* bytes, size_t length) {
  const Column& c = layout_[column_];
  TValueBlock* block;
  if (c.kind == Kind::Text) {
    block = TextValue(bytes, length);
  } else {
    block = values_.Allocate(length);
    std::memcpy(block->Bytes(), bytes, length);
  }
  std::memcpy(record_ + c.offset, &block, sizeof block);
}

void TResultDecoder::StoreFixed(const uint8_t* bytes) {
  const Column& c = layout_[column_];
  uint8_t* slot = record_ + c.offset;
  if (c.kind == Kind::Bool) {
    // Any non-zero value is true; the stored form is exactly 1 or 0.
    slot[0] = (bytes[0] | bytes[1]) ? 1 : 0;
    slot[1] = 0;
  } else {
    std::memcpy(slot, bytes, c.width);
  }
}

bool TResultDecoder::DecodeWholeRecord(const uint8_t*& p, const uint8_t* end) {
  // First only measure: a record that does not lie whole in this part, or that holds a length
  // beyond the limit, goes the incremental way, which gathers it or reports the fault.
  const size_t n = layout_.size();
  if (static_cast<size_t>(end - p) < bitmapSize_) return false;
  const uint8_t* const bitmap = p;
  const uint8_t* q = p + bitmapSize_;
  for (size_t k = 0; k < n; ++k) {
    if (!((bitmap[k >> 3] >> (k & 7)) & 1u)) continue;
    const Column& c = layout_[k];
    if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
      if (end - q < 4) return false;
      const uint32_t length = ReadU32(q);
      q += 4;
      if (length > limits_.MaxValueLength || static_cast<size_t>(end - q) < length) return false;
      q += length;
    } else {
      if (static_cast<size_t>(end - q) < c.width) return false;
      q += c.width;
    }
  }
  record_ = sink_.NewRecord();
  std::memcpy(record_, bitmap, bitmapSize_);
  record_[bitmapSize_ - 1] &= lastBitmapMask_;
  q = p + bitmapSize_;
  for (size_t k = 0; k < n; ++k) {
    if (!((bitmap[k >> 3] >> (k & 7)) & 1u)) continue;
    const Column& c = layout_[k];
    column_ = k;
    if (c.kind == Kind::Text || c.kind == Kind::Bytes) {
      const uint32_t length = ReadU32(q);
      q += 4;
      if (length) StoreValue(q, length);
      q += length;
    } else {
      StoreFixed(q);
      q += c.width;
    }
  }
  p = q;
  uint8_t* record = record_;
  record_ = nullptr;
  gathered_ = 0;
  sink_.AppendRecord(record);
  ++rows_;
  return true;
}

// The steps of the reader over [p, end) in each stage; each consumes what its stage can use of the
// bytes present, keeps a value split between parts in word_ or pieces_, and advances p.

void TResultDecoder::ReadBitmap(const uint8_t*& p, const uint8_t* end) {
  if (!record_) {
    record_ = sink_.NewRecord();
    gathered_ = 0;
  }
  const size_t n = std::min(bitmapSize_ - gathered_, static_cast<size_t>(end - p));
  std::memcpy(record_ + gathered_, p, n);
  p += n;
  gathered_ += n;
  if (gathered_ == bitmapSize_) {
    record_[bitmapSize_ - 1] &= lastBitmapMask_;  // bits past the last column mean nothing
    NextColumn(0);
  }
}

void TResultDecoder::ReadFixed(const uint8_t*& p, const uint8_t* end) {
  const uint32_t width = layout_[column_].width;
  const size_t avail = static_cast<size_t>(end - p);
  if (gathered_ == 0 && avail >= width) {
    StoreFixed(p);
    p += width;
    NextColumn(column_ + 1);
    return;
  }
  const size_t n = std::min<size_t>(width - gathered_, avail);
  std::memcpy(word_ + gathered_, p, n);
  p += n;
  gathered_ += n;
  if (gathered_ == width) {
    StoreFixed(word_);
    NextColumn(column_ + 1);
  }
}

bool TResultDecoder::ReadLength(const uint8_t*& p, const uint8_t* end) {
  const size_t avail = static_cast<size_t>(end - p);
  if (gathered_ == 0 && avail >= 4) {
    length_ = ReadU32(p);
    p += 4;
    gathered_ = 4;
  } else {
    const size_t n = std::min<size_t>(4 - gathered_, avail);
    std::memcpy(word_ + gathered_, p, n);
    p += n;
    gathered_ += n;
    if (gathered_ < 4) return true;
    length_ = ReadU32(word_);
  }
  if (length_ > limits_.MaxValueLength)
    return Bad(platform::Format(res::kResultValueTooLong, {length_}));
  if (length_ == 0) {
    // An empty value is present but holds no block.
    NextColumn(column_ + 1);
    return true;
  }
  stage_ = Stage::Chars;
  gathered_ = 0;
  return true;
}

void TResultDecoder::ReadChars(const uint8_t*& p, const uint8_t* end) {
  const size_t avail = static_cast<size_t>(end - p);
  if (gathered_ == 0 && avail >= length_) {
    StoreValue(p, length_);
    p += length_;
    NextColumn(column_ + 1);
    return;
  }
  // Split between parts: gathered as it arrives, so memory follows the bytes present.
  const size_t n = std::min<size_t>(length_ - gathered_, avail);
  pieces_.append(reinterpret_cast<const char*>(p), n);
  p += n;
  gathered_ += n;
  if (gathered_ == length_) {
    StoreValue(reinterpret_cast<const uint8_t*>(pieces_.data()), length_);
    if (pieces_.capacity() > (1u << 20)) std::string().swap(pieces_);
    else pieces_.clear();
    NextColumn(column_ + 1);
  }
}

bool TResultDecoder::Data(std::span<const uint8_t> payload, bool final) {
  if (failed_) return false;
  if (!headerDone_) return Bad(res::kResultRowsBeforeHeader);
  if (finished_) return Bad(res::kResultRowsAfterEnd);
  const uint8_t* p = payload.data();
  const uint8_t* const end = p + payload.size();
  if (layout_.empty() && p != end) return Bad(res::kResultRowsWithoutColumns);
  // The part is asked into the cache a little ahead of the record being decoded: a big result comes
  // from memory, and the decoder would otherwise wait on every line of it.
  constexpr size_t kReadAhead = 1024;
  const uint8_t* const begin = p;
  size_t fetched = 0;
  try {
    while (p < end) {
      switch (stage_) {
        case Stage::Bitmap: {
          const size_t upto = std::min(payload.size(), static_cast<size_t>(p - begin) + kReadAhead);
          for (; fetched < upto; fetched += 64) __builtin_prefetch(begin + fetched);
          if (!record_ && DecodeWholeRecord(p, end)) break;
          ReadBitmap(p, end);
          break;
        }
        case Stage::Value: ReadFixed(p, end); break;
        case Stage::Length:
          if (!ReadLength(p, end)) return false;
          break;
        case Stage::Chars: ReadChars(p, end); break;
      }
    }
  } catch (const std::bad_alloc&) {
    return Bad(res::kResultOutOfMemory);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (final) {
    if (record_ || stage_ != Stage::Bitmap || gathered_ != 0)
      return Bad(res::kResultRecordCut);
    finished_ = true;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TQueryReplyAssembler

TQueryReplyAssembler::TQueryReplyAssembler(IResultSink& sink, TResultLimits limits)
    : decoder_(sink, limits), limits_(limits) {}

bool TQueryReplyAssembler::Arrived(PQPacket packet) {
  if (Ended() || !packet) return Ended();
  pendingBytes_ += packet->PayloadSize();
  pending_.push_back(std::move(packet));
  while (!Ended()) {
    PQPacket next = TakeNext();
    if (!next) break;
    Consume(std::move(next));
  }
  if (!Ended() && (pendingBytes_ > limits_.MaxPendingBytes || pending_.size() > limits_.MaxPendingParts))
    Finish(TQueryEnd::Failed, platform::Format(res::kBadResult, {res::kResultTooManyParts}));
  return Ended();
}

PQPacket TQueryReplyAssembler::TakeNext() {
  const bool header = decoder_.HasHeader();
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    TQPacket& p = **it;
    // Row parts wait for the header and then for their turn; every other reply is taken at once.
    if (p.Kind() == pkQueryData && (!header || p.Seq() != expectedSeq_)) continue;
    PQPacket taken = std::move(*it);
    pending_.erase(it);
    pendingBytes_ -= taken->PayloadSize();
    return taken;
  }
  return nullptr;
}

void TQueryReplyAssembler::Consume(PQPacket packet) {
  const auto payload = std::as_const(*packet).Payload();
  switch (packet->Kind()) {
    case pkQueryHeader:
      if (!decoder_.Header(payload)) Finish(TQueryEnd::Failed, decoder_.Error());
      return;
    case pkQueryData:
      ++expectedSeq_;
      if (!decoder_.Data(payload, packet->Final() == kFinalMark)) Finish(TQueryEnd::Failed, decoder_.Error());
      else if (decoder_.Finished()) Finish(TQueryEnd::Rows);
      return;
    case pkQueryDone:
      Finish(TQueryEnd::NoResult);
      return;
    case pkQueryError: {
      std::string text;
      if (payload.size() >= 4) {
        // The text is bounded by the bytes present, whatever its length word says.
        const size_t length = std::min<size_t>(ReadU32(payload.data()), payload.size() - 4);
        text = Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(payload.data()) + 4, length));
      }
      Finish(TQueryEnd::ServerError, std::move(text));
      return;
    }
    case pkDBConnectError:
      Finish(TQueryEnd::DBConnectError, std::string(res::kDBConnectError));
      return;
    default:
      return;  // not an answer to a query
  }
}

void TQueryReplyAssembler::Finish(TQueryEnd end, std::string message) {
  end_ = end;
  message_ = std::move(message);
  if (end != TQueryEnd::Rows) decoder_.Abandon();
  pending_.clear();
  pendingBytes_ = 0;
}

}  // namespace client
