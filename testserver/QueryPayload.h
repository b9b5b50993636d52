#pragma once
// The server half of the query payloads: decoding a query request (kind 5) and encoding what the
// server answers to it: the result header (133), the record stream cut into row parts (134), the
// no-result reply (135), the error reply (-1) and the database-connection failure (-3).
//
// Nothing here does I/O. Every length read from a request is checked against the bytes present,
// so a hostile payload ends in an error text, never in a read past the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/UQPacket.h"
#include "client/UQTable.h"
#include "resources/ClientStrings.h"
#include "platform/Field.h"

namespace testserver {

using platform::TFieldType;

// The packet kinds (client::pkQueryHeader ...), the final-part mark (client::kFinalMark), the null
// flag of a parameter (client::kNullParamFlag) and the refused-parameter text
// (res::kUnknownParamType) are the client's: both ends of the wire share one definition.
using client::kFinalMark;
using client::kNullParamFlag;
using client::pkDBConnectError;
using client::pkQueryData;
using client::pkQueryDone;
using client::pkQueryError;
using client::pkQueryHeader;

// Types a parameter may carry (every wire type except ftLargeint), and a result column: the field
// layer's table of types says which.
bool IsParamWireType(uint8_t code);
bool IsColumnWireType(uint8_t code);
// Length-prefixed types: ftString, ftBlob, ftMemo, ftGraphic. (Fixed sizes: platform::NativeDataSize.)
bool IsLengthPrefixedType(TFieldType type);

// One typed parameter as the request carries it, in wire value forms:
//   ftSmallint, ftInteger, ftWord, ftAutoInc, ftBoolean: `integer` (ftBoolean: 0 false, else true);
//   ftDate: `integer` = day number (1 January of year 1 is day 1);
//   ftTime: `integer` = milliseconds since midnight;
//   ftFloat, ftCurrency: `real`; ftDateTime: `real` = day number * 86400000 + milliseconds;
//   ftString, ftMemo: `bytes` converted to UTF-8; ftBlob, ftGraphic: `bytes` as sent.
struct QueryParam {
  TFieldType type = platform::ftUnknown;
  bool isNull = true;
  int64_t integer = 0;
  double real = 0.0;
  std::string bytes;
};

struct QueryRequest {
  std::string sql;  // UTF-8
  std::vector<QueryParam> params;
};

struct DecodeResult {
  bool ok = false;
  std::string error;  // UTF-8; empty when ok
};

// Decodes the payload of a kind 5 packet: u32 SQL length, the SQL text in code page 1251, then
// typed parameters until the payload ends. Fails on a length beyond the payload, a value cut short
// or a parameter type that a request may not carry.
DecodeResult DecodeQueryRequest(std::span<const uint8_t> payload, QueryRequest& out);

// Builds a request payload (tests and tools that play the client). Text parameters are given in
// UTF-8 and sent in 1251. Types a request may not carry are written as given (ftLargeint with
// 8 bytes, others as the code alone), so that tests can send them.
std::string EncodeQueryRequest(const QueryRequest& request);

// One column of a result.
struct ColumnDesc {
  TFieldType type = platform::ftString;
  uint32_t size = 0;  // declared size: the length of an ftString column, else 0
  std::string name;   // UTF-8
};

// Payload of kind 133. Names go out in 1251, cut to the 255 bytes a length byte can count.
std::string EncodeQueryHeader(const std::vector<ColumnDesc>& columns);

// Appends records to a record stream: per record, a null bitmap of (columns + 7) / 8 bytes (bit
// k % 8 of byte k / 8 set when column k has a value), then the present values in column order in
// their wire encodings. Values are added column by column between BeginRecord and EndRecord; a
// value of the wrong kind for its column, or a record with too few or too many values, is a
// programming error (std::logic_error).
class RecordStreamEncoder {
 public:
  explicit RecordStreamEncoder(std::vector<TFieldType> types);

  void BeginRecord();
  void AddNull();
  // Integer-like columns: ftSmallint, ftInteger, ftWord, ftAutoInc, ftBoolean (written as 1 or
  // 0), ftLargeint, ftDate (day number), ftTime (milliseconds).
  void AddInteger(int64_t value);
  // ftFloat, ftCurrency, ftDateTime (day number * 86400000 + milliseconds).
  void AddReal(double value);
  // ftString, ftMemo (already in 1251), ftBlob, ftGraphic.
  void AddBytes(std::string_view bytes);
  void EndRecord();

  size_t RecordCount() const { return records_; }
  const std::string& Stream() const { return stream_; }
  std::string TakeStream();

 private:
  TFieldType NextColumnType(const char* what) const;
  void Present();

  std::vector<TFieldType> types_;
  size_t bitmapBytes_;
  std::string stream_;
  size_t bitmapAt_ = 0;
  size_t column_ = 0;
  bool inRecord_ = false;
  size_t records_ = 0;
};

// How a record stream is cut into row parts.
struct PartOptions {
  // Payload bytes per part (at least 1). A cut may fall anywhere: inside a record, a value or a
  // length word.
  size_t partSize = 32 * 1024;
  // When the stream fills its parts exactly, send one more, empty, part as the final one.
  bool emptyFinalPart = false;
  // Sending order as part numbers (1-based), e.g. {2, 1, 3}; parts not listed follow in their
  // own order. Numbers out of range or repeated are ignored. Lets tests see parts out of order.
  std::vector<uint32_t> order;
};

// One row part: its number, whether it is the last one, and its slice of the stream.
struct PartSpan {
  uint32_t seq = 0;
  bool final = false;
  size_t offset = 0;
  size_t length = 0;
};

// The parts of a stream of the given size, in sending order. An empty stream still yields one
// final part with no bytes, which is what tells the client the result is complete.
std::vector<PartSpan> PlanParts(size_t streamSize, const PartOptions& options);

// One reply packet: its kind, Seq, Final and payload.
struct ReplyPacket {
  int32_t kind = 0;
  uint32_t seq = 1;
  uint8_t final = kFinalMark;
  std::string payload;
};

// Payload of kind -1: u32 length and the text in 1251.
std::string EncodeQueryError(std::string_view utf8Text);

ReplyPacket MakeErrorReply(std::string_view utf8Text);
ReplyPacket MakeDoneReply();
ReplyPacket MakeDBConnectErrorReply();
// The header followed by the row parts of the stream, in the order PlanParts gives.
std::vector<ReplyPacket> MakeResultReplies(const std::vector<ColumnDesc>& columns,
                                           std::string_view stream, const PartOptions& options);

}  // namespace testserver
