/*
 * Converts between query payload bytes and their in-memory forms. DecodeQueryRequest walks a
 * request through a bounds-checked Reader, and the encoders append native little-endian values and
 * length-prefixed bytes to strings through Put. RecordStreamEncoder builds a result stream one
 * record at a time: it reserves a null bitmap at BeginRecord and sets bits as values arrive, so
 * calls must go BeginRecord, one Add per column, then EndRecord. PlanParts cuts a finished stream
 * into numbered slices, and MakeResultReplies turns the header and those slices into reply
 * packets. Text crosses the wire in code page 1251 and is held in UTF-8 everywhere else.
 */
#include "testserver/QueryPayload.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "platform/Cp1251.h"

namespace testserver {

using namespace platform;

namespace {

// Reader and Put copy the host's native byte representation, so the wire layout is right only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "the wire is little-endian");

// Reads a payload front to back; every read states how many bytes it needs and fails, without
// moving, when fewer remain.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  size_t Position() const { return pos_; }

  // A zero-length read skips memcpy, since the data pointer of an empty span may be null; it still
  // succeeds, even at the end.
  bool Read(void* out, size_t n) {
    if (n > Remaining()) return false;
    if (n != 0) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool ReadBytes(size_t n, std::string& out) {
    if (n > Remaining()) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  // Reads exactly sizeof(T) raw bytes. It suits only trivially copyable wire types such as
  // fixed-width integers and double.
  template <typename T>
  bool Read(T& value) {
    return Read(&value, sizeof value);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Appends the raw bytes of the value; with the static_assert above, this is its little-endian
// encoding.
template <typename T>
void Put(std::string& out, T value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  out.append(raw, sizeof value);
}

// Writes a u32 byte count followed by the bytes themselves. An empty view yields four zero bytes.
void PutLengthPrefixed(std::string& out, std::string_view bytes) {
  Put<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
  out.append(bytes);
}

}  // namespace

bool IsLengthPrefixedType(TFieldType type) { return IsStringType(type) || IsBlobType(type); }

// A type is a column type when the field layer gives it any value form other than None.
bool IsColumnWireType(uint8_t code) {
  return platform::FieldTypeInfo(static_cast<TFieldType>(code)).Form != platform::TValueForm::None;
}

bool IsParamWireType(uint8_t code) { return platform::FieldTypeInfo(static_cast<TFieldType>(code)).Param; }

DecodeResult DecodeQueryRequest(std::span<const uint8_t> payload, QueryRequest& out) {
  // out is reset at the start and again in fail, so a caller never sees a partly decoded request
  // after a failure.
  out = QueryRequest{};
  Reader in(payload);
  auto fail = [&out](std::string text) {
    out = QueryRequest{};
    return DecodeResult{false, std::move(text)};
  };

  uint32_t sqlLength = 0;
  if (!in.Read(sqlLength)) return fail("Query request too short: no SQL length");
  std::string sql;
  if (!in.ReadBytes(sqlLength, sql)) {
    return fail("Query request damaged: SQL length " + std::to_string(sqlLength) + " exceeds the " +
                std::to_string(in.Remaining()) + " bytes present");
  }
  out.sql = Cp1251ToUtf8(sql);

  // Parameters run to the exact end of the payload, with no count in front. An empty tail means
  // zero parameters.
  while (!in.AtEnd()) {
    // The 1-based parameter number used in error texts.
    const size_t number = out.params.size() + 1;
    uint8_t code = 0;
    // This read cannot fail: the loop condition guarantees at least one byte remains.
    in.Read(code);
    QueryParam param;
    // The null flag shares the type byte. A null parameter carries no value bytes, so the next
    // type byte follows at once.
    param.isNull = (code & kNullParamFlag) != 0;
    const uint8_t typeCode = static_cast<uint8_t>(code & ~kNullParamFlag);
    if (!IsParamWireType(typeCode)) {
      // The text shows the full code byte, null flag included, not just the type part.
      return fail(std::string(res::kUnknownParamType) + " (parameter " + std::to_string(number) +
                  ", type code " + std::to_string(code) + ")");
    }
    param.type = static_cast<TFieldType>(typeCode);
    if (!param.isNull) {
      const auto cut = [&] {
        return fail("Query request damaged: value of parameter " + std::to_string(number) +
                    " cut short");
      };
      switch (param.type) {
        case ftSmallint: {
          int16_t v;
          if (!in.Read(v)) return cut();
          param.integer = v;
          break;
        }
        case ftWord: {
          uint16_t v;
          if (!in.Read(v)) return cut();
          param.integer = v;
          break;
        }
        case ftBoolean: {
          uint16_t v;
          if (!in.Read(v)) return cut();
          // Any nonzero word becomes 1, so a boolean arrives as 0 or 1 whatever was sent.
          param.integer = v != 0 ? 1 : 0;
          break;
        }
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime: {
          int32_t v;
          if (!in.Read(v)) return cut();
          param.integer = v;
          break;
        }
        case ftFloat:
        case ftCurrency:
        case ftDateTime: {
          double v;
          if (!in.Read(v)) return cut();
          param.real = v;
          break;
        }
        // Any other accepted type is read as a u32 length and that many bytes. Text types are
        // converted from 1251, and binary types stay as sent.
        default: {  // length-prefixed
          uint32_t length = 0;
          if (!in.Read(length)) return cut();
          std::string bytes;
          if (!in.ReadBytes(length, bytes)) {
            return fail("Query request damaged: parameter " + std::to_string(number) + " length " +
                        std::to_string(length) + " exceeds the " + std::to_string(in.Remaining()) +
                        " bytes present");
          }
          param.bytes = IsTextType(param.type) ? Cp1251ToUtf8(bytes) : std::move(bytes);
          break;
        }
      }
    }
    out.params.push_back(std::move(param));
  }
  return DecodeResult{true, {}};
}

std::string EncodeQueryRequest(const QueryRequest& request) {
  std::string out;
  PutLengthPrefixed(out, Utf8ToCp1251(request.sql));
  for (const QueryParam& p : request.params) {
    if (p.isNull) {
      // A null parameter is written as its code with the null flag set and no value, matching the
      // decoder.
      out.push_back(static_cast<char>(p.type | kNullParamFlag));
      continue;
    }
    out.push_back(static_cast<char>(p.type));
    switch (p.type) {
      case ftSmallint:
        Put<int16_t>(out, static_cast<int16_t>(p.integer));
        break;
      case ftWord:
        Put<uint16_t>(out, static_cast<uint16_t>(p.integer));
        break;
      case ftBoolean:
        Put<uint16_t>(out, p.integer != 0 ? 1 : 0);
        break;
      case ftInteger:
      case ftAutoInc:
      case ftDate:
      case ftTime:
        Put<int32_t>(out, static_cast<int32_t>(p.integer));
        break;
      case ftFloat:
      case ftCurrency:
      case ftDateTime:
        Put<double>(out, p.real);
        break;
      case ftLargeint:  // no parameter type; written so that tests can send it
        Put<int64_t>(out, p.integer);
        break;
      default:
        if (IsLengthPrefixedType(p.type)) {
          // Text goes out in 1251. A type with no length-prefixed form gets no value bytes here.
          PutLengthPrefixed(out, IsTextType(p.type) ? Utf8ToCp1251(p.bytes) : p.bytes);
        }
        break;  // a code without a value form goes out alone
    }
  }
  return out;
}

// Layout: u32 column count, then for each column a type byte, a u32 declared size, one length byte
// and the name bytes. An empty list yields only the four-byte count.
std::string EncodeQueryHeader(const std::vector<ColumnDesc>& columns) {
  std::string out;
  Put<uint32_t>(out, static_cast<uint32_t>(columns.size()));
  for (const ColumnDesc& c : columns) {
    out.push_back(static_cast<char>(c.type));
    Put<uint32_t>(out, c.size);
    std::string name = Utf8ToCp1251(c.name);
    if (name.size() > 255) name.resize(255);
    out.push_back(static_cast<char>(name.size()));
    out.append(name);
  }
  return out;
}

// Unusable column types are rejected here, so the Add methods only need to check that the value's
// kind matches. bitmapBytes_ rounds up: 0 columns give 0 bytes, 8 give 1, 9 give 2.
RecordStreamEncoder::RecordStreamEncoder(std::vector<TFieldType> types)
    : types_(std::move(types)), bitmapBytes_((types_.size() + 7) / 8) {
  for (TFieldType t : types_) {
    if (!IsColumnWireType(t)) {
      throw std::logic_error("RecordStreamEncoder: column type " + std::to_string(t) +
                             " has no wire form");
    }
  }
}

void RecordStreamEncoder::BeginRecord() {
  if (inRecord_) throw std::logic_error("RecordStreamEncoder: record already begun");
  inRecord_ = true;
  column_ = 0;
  // The bitmap is reserved zeroed at the start of the record, so a column left null needs no
  // action beyond moving past it.
  bitmapAt_ = stream_.size();
  stream_.append(bitmapBytes_, '\0');
}

// Checks that a record is open and a column remains, and returns that column's type without
// advancing.
TFieldType RecordStreamEncoder::NextColumnType(const char* what) const {
  if (!inRecord_) throw std::logic_error(std::string("RecordStreamEncoder: ") + what + " outside a record");
  if (column_ >= types_.size()) {
    throw std::logic_error(std::string("RecordStreamEncoder: ") + what + " beyond the last column");
  }
  return types_[column_];
}

void RecordStreamEncoder::Present() {
  // Sets the current column's bit, then moves on. For example, column 9 sets bit 1 of the second
  // bitmap byte of this record.
  stream_[bitmapAt_ + column_ / 8] |= static_cast<char>(1u << (column_ % 8));
  ++column_;
}

void RecordStreamEncoder::AddNull() {
  NextColumnType("null");
  ++column_;
}

void RecordStreamEncoder::AddInteger(int64_t value) {
  // The kind check comes before any write. A mismatch throws with the stream unchanged and the
  // column not consumed.
  switch (NextColumnType("integer")) {
    case ftSmallint:
      Put<int16_t>(stream_, static_cast<int16_t>(value));
      break;
    case ftWord:
      Put<uint16_t>(stream_, static_cast<uint16_t>(value));
      break;
    case ftBoolean:
      Put<uint16_t>(stream_, value != 0 ? 1 : 0);
      break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      // The value is narrowed to the column's 32-bit width by a plain cast.
      Put<int32_t>(stream_, static_cast<int32_t>(value));
      break;
    case ftLargeint:
      Put<int64_t>(stream_, value);
      break;
    default:
      throw std::logic_error("RecordStreamEncoder: integer for a column of type " +
                             std::to_string(types_[column_]));
  }
  Present();
}

void RecordStreamEncoder::AddReal(double value) {
  switch (NextColumnType("real")) {
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      Put<double>(stream_, value);
      break;
    default:
      throw std::logic_error("RecordStreamEncoder: real for a column of type " +
                             std::to_string(types_[column_]));
  }
  Present();
}

void RecordStreamEncoder::AddBytes(std::string_view bytes) {
  // The caller supplies text already in 1251; nothing is converted here.
  if (!IsLengthPrefixedType(NextColumnType("bytes"))) {
    throw std::logic_error("RecordStreamEncoder: bytes for a column of type " +
                           std::to_string(types_[column_]));
  }
  PutLengthPrefixed(stream_, bytes);
  Present();
}

void RecordStreamEncoder::EndRecord() {
  if (!inRecord_) throw std::logic_error("RecordStreamEncoder: no record to end");
  // A record counts only once every column has received a value or a null.
  if (column_ != types_.size()) {
    throw std::logic_error("RecordStreamEncoder: record ended after " + std::to_string(column_) +
                           " of " + std::to_string(types_.size()) + " columns");
  }
  inRecord_ = false;
  ++records_;
}

std::string RecordStreamEncoder::TakeStream() {
  // clear() leaves the moved-from string in a known empty state. Resetting the counters lets the
  // same encoder, with the same column types, start a new stream.
  std::string out = std::move(stream_);
  stream_.clear();
  records_ = 0;
  inRecord_ = false;
  return out;
}

std::vector<PartSpan> PlanParts(size_t streamSize, const PartOptions& options) {
  // A partSize of 0 is treated as 1, so the loop always moves forward.
  const size_t size = std::max<size_t>(options.partSize, 1);
  std::vector<PartSpan> parts;
  // Example: a 10-byte stream with partSize 4 gives part 1 at offset 0 with 4 bytes, part 2 at
  // offset 4 with 4 bytes, and part 3 at offset 8 with 2 bytes, which is final.
  for (size_t offset = 0; offset < streamSize; offset += size) {
    parts.push_back({static_cast<uint32_t>(parts.size() + 1), false, offset,
                     std::min(size, streamSize - offset)});
  }
  // An empty stream gets a single part 1 with offset 0 and length 0. With emptyFinalPart, an
  // 8-byte stream with partSize 4 gets a third, empty part at offset 8.
  if (parts.empty() || (options.emptyFinalPart && streamSize % size == 0)) {
    parts.push_back({static_cast<uint32_t>(parts.size() + 1), false, streamSize, 0});
  }
  // The final mark is set before reordering, so it stays on the highest-numbered part wherever
  // that part is sent.
  parts.back().final = true;

  if (options.order.empty()) return parts;
  std::vector<PartSpan> ordered;
  std::vector<bool> taken(parts.size(), false);
  // Example: with three parts and order {2, 2, 7}, the result is 2, 1, 3. The repeated 2 and the
  // out-of-range 7 are skipped.
  for (uint32_t seq : options.order) {
    if (seq >= 1 && seq <= parts.size() && !taken[seq - 1]) {
      taken[seq - 1] = true;
      ordered.push_back(parts[seq - 1]);
    }
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!taken[i]) ordered.push_back(parts[i]);
  }
  return ordered;
}

std::string EncodeQueryError(std::string_view utf8Text) {
  std::string out;
  PutLengthPrefixed(out, Utf8ToCp1251(utf8Text));
  return out;
}

ReplyPacket MakeErrorReply(std::string_view utf8Text) {
  // Error, done and connect-failure replies are each a single packet numbered 1 and marked final.
  return ReplyPacket{pkQueryError, 1, kFinalMark, EncodeQueryError(utf8Text)};
}

ReplyPacket MakeDoneReply() { return ReplyPacket{pkQueryDone, 1, kFinalMark, {}}; }

ReplyPacket MakeDBConnectErrorReply() { return ReplyPacket{pkDBConnectError, 1, kFinalMark, {}}; }

std::vector<ReplyPacket> MakeResultReplies(const std::vector<ColumnDesc>& columns,
                                           std::string_view stream, const PartOptions& options) {
  std::vector<ReplyPacket> replies;
  // The header is always packet 1 and marked final. The row parts that follow carry their own
  // numbering from PlanParts, and only the last planned part is marked final.
  replies.push_back(ReplyPacket{pkQueryHeader, 1, kFinalMark, EncodeQueryHeader(columns)});
  for (const PartSpan& part : PlanParts(stream.size(), options)) {
    replies.push_back(ReplyPacket{pkQueryData, part.seq, part.final ? kFinalMark : uint8_t{0},
                                  std::string(stream.substr(part.offset, part.length))});
  }
  return replies;
}

}  // namespace testserver
