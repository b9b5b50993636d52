// Query request decoding and result encoding of the stand-in server, checked against byte vectors
// worked out by hand from the wire layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/common/Bytes.h"
#include "testserver/QueryPayload.h"

namespace testserver {
namespace {

using namespace platform;
using testcommon::Bytes;
using testcommon::Cat;
using testcommon::ToBytes;

// "SELECT 1\r\n": 10 bytes of SQL.
const Bytes kSqlPrefix = Cat({{0x0A, 0, 0, 0}, ToBytes("SELECT 1\r\n")});

// The payload is the SQL prefix plus the single byte 131. That is type code 3 (ftInteger in
// EveryParameterType) with bit 128 set, and no value bytes follow it. So a null is the type byte
// alone, and encoding the decoded request gives back the same bytes.
TEST(QueryRequestDecode, NullIntegerParameterIsCode131WithoutValue) {
  QueryRequest req;
  ASSERT_TRUE(DecodeQueryRequest(Cat({kSqlPrefix, {131}}), req).ok);
  EXPECT_EQ(req.sql, "SELECT 1\r\n");
  ASSERT_EQ(req.params.size(), 1u);
  EXPECT_EQ(req.params[0].type, ftInteger);
  EXPECT_TRUE(req.params[0].isNull);

  // And the encoder sends exactly that.
  EXPECT_EQ(ToBytes(EncodeQueryRequest(req)), Cat({kSqlPrefix, {131}}));
}

// A string parameter is type byte 1, then a four-byte little-endian length (3 here), then the raw
// bytes. Decoding fills only bytes, and re-encoding gives back the whole payload.
TEST(QueryRequestDecode, StringParameterAbc) {
  const Bytes payload = Cat({kSqlPrefix, {1, 3, 0, 0, 0, 'a', 'b', 'c'}});
  QueryRequest req;
  ASSERT_TRUE(DecodeQueryRequest(payload, req).ok);
  ASSERT_EQ(req.params.size(), 1u);
  EXPECT_EQ(req.params[0].type, ftString);
  EXPECT_FALSE(req.params[0].isNull);
  EXPECT_EQ(req.params[0].bytes, "abc");
  EXPECT_EQ(ToBytes(EncodeQueryRequest(req)), payload);
}

// This payload is built without kSqlPrefix. It holds a SQL length of 1 with the byte 0xDF, then a
// type 16 parameter of length 3. The expectations are UTF-8 literals, so the decoder converts both
// the SQL and the text parameter from code page 1251.
TEST(QueryRequestDecode, SqlAndTextParametersComeFrom1251) {
  // SQL "Я" (0xDF) and a memo "ИМЯ" (C8 CC DF).
  const Bytes payload = {1, 0, 0, 0, 0xDF, 16, 3, 0, 0, 0, 0xC8, 0xCC, 0xDF};
  QueryRequest req;
  ASSERT_TRUE(DecodeQueryRequest(payload, req).ok);
  EXPECT_EQ(req.sql, "Я");
  ASSERT_EQ(req.params.size(), 1u);
  EXPECT_EQ(req.params[0].bytes, "ИМЯ");
}

// Each case is one parameter's wire bytes after kSqlPrefix, together with every field the decoder
// should fill. The loop also compares the fields a type leaves unused, so those must stay zero or
// empty.
TEST(QueryRequestDecode, EveryParameterType) {
  struct Case {
    Bytes wire;
    TFieldType type;
    int64_t integer;
    double real;
    std::string bytes;
  };
  // Worked values: FE FF read signed gives -2 for ftSmallint, while FF FF gives 65535 for ftWord,
  // so the word is unsigned. The ftFloat bytes end F8 3F, which is the little-endian IEEE double
  // 1.5. The ftDateTime, ftFloat and ftCurrency values land in real, and ftBlob and ftGraphic land
  // in bytes.
  const std::vector<Case> cases = {
      {{2, 0xFE, 0xFF}, ftSmallint, -2, 0, ""},
      {{3, 0x07, 0, 0, 0}, ftInteger, 7, 0, ""},
      {{3, 0xFF, 0xFF, 0xFF, 0xFF}, ftInteger, -1, 0, ""},
      {{4, 0xFF, 0xFF}, ftWord, 65535, 0, ""},
      {{5, 0x02, 0x00}, ftBoolean, 1, 0, ""},  // any non-zero value is true
      {{5, 0x00, 0x00}, ftBoolean, 0, 0, ""},
      {{6, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, ftFloat, 0, 1.5, ""},
      {{7, 0, 0, 0, 0, 0, 0, 0x02, 0xC0}, ftCurrency, 0, -2.25, ""},
      // 1 January 1900 = date-time 2 = day 693596; 693595 = 0x0A955B is 31 December 1899.
      {{9, 0x5B, 0x95, 0x0A, 0x00}, ftDate, 693595, 0, ""},
      // A negative day number (before year 1) passes through unchanged.
      {{9, 0xFE, 0xFF, 0xFF, 0xFF}, ftDate, -2, 0, ""},
      // 23:59:59.059 = 86399059 ms = 0x05265853.
      {{10, 0x53, 0x58, 0x26, 0x05}, ftTime, 86399059, 0, ""},
      // Day 693595 at 23:59:59.059: 693595 * 86400000 + 86399059.
      {{11, 0x80, 0x29, 0x86, 0xAA, 0x62, 0x40, 0xCB, 0x42}, ftDateTime, 0, 59926694399059.0, ""},
      {{14, 0x2A, 0, 0, 0}, ftAutoInc, 42, 0, ""},
      {{15, 2, 0, 0, 0, 0x00, 0xFF}, ftBlob, 0, 0, std::string("\0\xFF", 2)},
      {{17, 0, 0, 0, 0}, ftGraphic, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // The numeric type tags each failure, so a failing case can be found inside the loop.
    SCOPED_TRACE(static_cast<int>(c.type));
    QueryRequest req;
    const DecodeResult r = DecodeQueryRequest(Cat({kSqlPrefix, c.wire}), req);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(req.params.size(), 1u);
    EXPECT_EQ(req.params[0].type, c.type);
    EXPECT_FALSE(req.params[0].isNull);
    EXPECT_EQ(req.params[0].integer, c.integer);
    EXPECT_EQ(req.params[0].real, c.real);
    EXPECT_EQ(req.params[0].bytes, c.bytes);
    // Only the Boolean case with wire value 2 skips the round-trip check. It decodes to integer 1
    // and is sent back as 1, so its bytes would differ. Every other case must re-encode to its
    // exact input.
    if (c.type != ftBoolean || c.integer == 0 || c.wire[1] == 1) {
      EXPECT_EQ(ToBytes(EncodeQueryRequest(req)), Cat({kSqlPrefix, c.wire}));
    }
  }
}

// There are four parameters. 139 is a null ftDateTime (11 + 128) with no value bytes, 3 with 05 00
// 00 00 is integer 5, 129 is a null string, and 1 with a zero length is a present empty string.
TEST(QueryRequestDecode, SeveralParametersInOrderWithNulls) {
  const Bytes payload = Cat({kSqlPrefix, {11 + 128, 3, 5, 0, 0, 0, 1 + 128, 1, 0, 0, 0, 0}});
  QueryRequest req;
  ASSERT_TRUE(DecodeQueryRequest(payload, req).ok);
  ASSERT_EQ(req.params.size(), 4u);
  EXPECT_EQ(req.params[0].type, ftDateTime);
  EXPECT_TRUE(req.params[0].isNull);
  EXPECT_EQ(req.params[1].integer, 5);
  EXPECT_TRUE(req.params[2].isNull);
  EXPECT_EQ(req.params[2].type, ftString);
  EXPECT_FALSE(req.params[3].isNull);  // an empty string is a value, not a null
  EXPECT_EQ(req.params[3].bytes, "");
}

// Every payload must fail with non-empty error text. req is first seeded with leftover SQL, so the
// test also checks that a failed decode clears sql and params instead of keeping earlier or
// partial content.
TEST(QueryRequestDecode, MalformedPayloadsFailCleanly) {
  struct Case {
    const char* what;
    Bytes payload;
  };
  // Type 8 and type 25 are refused even when enough value bytes follow, and the null bit does not
  // make 25 acceptable. In the last case the first integer is whole, but the smallint after it has
  // one of its two bytes.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"SQL length cut", {5, 0, 0}},
      {"SQL longer than payload", {100, 0, 0, 0, 'a', 'b'}},
      {"huge SQL length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
      {"type 0", Cat({kSqlPrefix, {0}})},
      {"type 8 (BCD)", Cat({kSqlPrefix, {8, 0, 0, 0, 0, 0, 0, 0, 0}})},
      {"largeint is no parameter type", Cat({kSqlPrefix, {25, 1, 0, 0, 0, 0, 0, 0, 0}})},
      {"null largeint", Cat({kSqlPrefix, {25 + 128}})},
      {"type 255", Cat({kSqlPrefix, {255}})},
      {"integer cut", Cat({kSqlPrefix, {3, 1, 2}})},
      {"double cut", Cat({kSqlPrefix, {11, 1, 2, 3, 4, 5, 6, 7}})},
      {"length word cut", Cat({kSqlPrefix, {1, 3, 0}})},
      {"string beyond payload", Cat({kSqlPrefix, {1, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}})},
      {"second parameter cut", Cat({kSqlPrefix, {3, 1, 0, 0, 0, 2, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueryRequest req;
    req.sql = "left over";
    const DecodeResult r = DecodeQueryRequest(c.payload, req);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(req.sql.empty());
    EXPECT_TRUE(req.params.empty());
  }
}

// The error must start with res::kUnknownParamType. rfind at position 0 checks only the prefix, so
// more detail may follow it.
TEST(QueryRequestDecode, UnknownTypeAnswersWithTheServerText) {
  QueryRequest req;
  const DecodeResult r = DecodeQueryRequest(Cat({kSqlPrefix, {8}}), req);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind(res::kUnknownParamType, 0), 0u) << r.error;
}

TEST(QueryRequestDecode, EveryTruncationDecodesOrFailsCleanly) {
  // Cut a payload with parameters of every shape at each offset: a cut between parameters is a
  // shorter valid request, any other cut is an error.
  const Bytes params = {3, 7, 0, 0, 0, 1 + 128, 1, 2, 0, 0, 0, 'x', 'y', 11, 0, 0, 0, 0, 0, 0, 0, 0};
  // These are the offsets inside params where a parameter ends: 0 (none), 5 after the integer, 6
  // after the one-byte null string, 13 after the two-character string (6 + 1 + 4 + 2), and 22
  // after the double (13 + 1 + 8). A boundary's index equals the number of parameters decoded
  // there.
  const std::vector<size_t> boundaries = {0, 5, 6, 13, 22};
  const Bytes full = Cat({kSqlPrefix, params});
  // The cut runs through the full size, so the whole payload is the last boundary. Every cut below
  // the 14-byte prefix (4 length bytes + 10 SQL bytes) matches no boundary and must fail.
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    QueryRequest req;
    const DecodeResult r = DecodeQueryRequest(std::span(full.data(), cut), req);
    bool atBoundary = false;
    size_t count = 0;
    for (size_t i = 0; i < boundaries.size(); ++i) {
      if (cut == kSqlPrefix.size() + boundaries[i]) {
        atBoundary = true;
        count = i;
      }
    }
    EXPECT_EQ(r.ok, atBoundary) << r.error;
    if (r.ok) {
      EXPECT_EQ(req.params.size(), count);
    }
  }
}

TEST(QueryRequestDecode, RandomAndMutatedPayloadsDecodeOrFailCleanly) {
  // Whatever arrives, the decoder either fails with a text or yields a request that encodes back
  // to the same bytes (1251 text round-trips byte for byte).
  std::mt19937 random(20261212);
  const Bytes valid = Cat({kSqlPrefix, {3, 7, 0, 0, 0, 1 + 128, 1, 2, 0, 0, 0, 0xC0, 0xFF, 11, 0, 0, 0, 0, 0, 0, 0, 0}});
  for (int round = 0; round < 20000; ++round) {
    Bytes payload;
    // Even rounds use up to 39 random bytes. Every fourth round zeroes the top three length bytes,
    // so the SQL length is at most 255 and the decoder more often gets past the SQL. Odd rounds
    // change 1 to 3 bytes of the valid payload and then drop 0 to 3 trailing bytes.
    if (round % 2 == 0) {
      payload.resize(random() % 40);
      for (auto& b : payload) b = static_cast<uint8_t>(random());
      if (payload.size() >= 4 && round % 4 == 0) payload[1] = payload[2] = payload[3] = 0;  // plausible SQL length
    } else {
      payload = valid;
      for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
        payload[random() % payload.size()] = static_cast<uint8_t>(random());
      }
      payload.resize(payload.size() - random() % 4);
    }
    QueryRequest req;
    const DecodeResult r = DecodeQueryRequest(payload, req);
    if (r.ok) {
      Bytes again = ToBytes(EncodeQueryRequest(req));
      // A true Boolean is sent back as 1, whatever non-zero value came in.
      if (again != payload) {
        // When the bytes differ, the re-encoded form must itself decode, and to the same number of
        // parameters.
        QueryRequest req2;
        ASSERT_TRUE(DecodeQueryRequest(again, req2).ok);
        ASSERT_EQ(req2.params.size(), req.params.size());
      }
    } else {
      EXPECT_FALSE(r.error.empty());
    }
  }
}

// The header is a four-byte column count. Each column then adds a type byte, a four-byte size and
// a name prefixed by one length byte and converted to 1251. An empty column list encodes to the
// count 0 alone.
TEST(QueryHeaderEncode, ColumnsWithNamesIn1251) {
  const std::vector<ColumnDesc> columns = {{ftInteger, 0, "ID"}, {ftString, 20, "ИМЯ"}};
  const Bytes expected = {2, 0, 0, 0,                                    // FieldCount
                          3, 0, 0, 0, 0, 2, 'I', 'D',                    // ftInteger, size 0, "ID"
                          1, 20, 0, 0, 0, 3, 0xC8, 0xCC, 0xDF};          // ftString, 20, "ИМЯ"
  EXPECT_EQ(ToBytes(EncodeQueryHeader(columns)), expected);
  EXPECT_EQ(ToBytes(EncodeQueryHeader({})), (Bytes{0, 0, 0, 0}));
}

TEST(QueryHeaderEncode, OverlongNameIsCutToWhatItsLengthByteCounts) {
  const std::string header = EncodeQueryHeader({{ftInteger, 0, std::string(300, 'N')}});
  // The size is 4 (count) + 1 (type) + 4 (size) + 1 (length byte) + 255 name bytes = 265. The
  // 300-character name is cut to 255, and byte 9, its length byte, holds 255.
  ASSERT_EQ(header.size(), 4u + 1 + 4 + 1 + 255);
  EXPECT_EQ(static_cast<uint8_t>(header[9]), 255);
}

// The null bitmap has one bit per column, low bit first, so nine columns need two bytes. Present
// values follow in column order and nulls write nothing. The first record is 00 01 and then the
// smallint 5 in two bytes. The second has bits 0 and 7 set (0x81) and 0x00, then integers 1 and -1
// in four bytes each.
TEST(RecordStreamEncode, NineColumnsUseTwoBitmapBytes) {
  std::vector<TFieldType> types(8, ftInteger);
  types.push_back(ftSmallint);
  RecordStreamEncoder enc(types);
  // Only the ninth column present: bit 0 of the second bitmap byte.
  enc.BeginRecord();
  for (int i = 0; i < 8; ++i) enc.AddNull();
  enc.AddInteger(5);
  enc.EndRecord();
  // First and eighth present, ninth null.
  enc.BeginRecord();
  enc.AddInteger(1);
  for (int i = 0; i < 6; ++i) enc.AddNull();
  enc.AddInteger(-1);
  enc.AddNull();
  enc.EndRecord();
  const Bytes expected = {0x00, 0x01, 5, 0,  //
                          0x81, 0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ToBytes(enc.Stream()), expected);
  EXPECT_EQ(enc.RecordCount(), 2u);
}

// Eleven columns take two bitmap bytes. Leaving out only column 2 gives 0xFB, and columns 8 to 10
// give 0x07. Strings and blobs are a four-byte length then raw bytes, and ftLargeint takes eight
// bytes. ftBoolean takes two bytes with 7 written as 1. The date, time and date-time bytes match
// the decoder's cases above.
TEST(RecordStreamEncode, EveryColumnType) {
  RecordStreamEncoder enc({ftString, ftString, ftString, ftWord, ftBoolean, ftDate, ftTime,
                           ftDateTime, ftLargeint, ftBlob, ftFloat});
  enc.BeginRecord();
  enc.AddBytes("\xC8\xCC");  // "ИМ" already in 1251
  enc.AddBytes("");          // empty string: present, length 0
  enc.AddNull();             // null string: absent
  enc.AddInteger(65535);
  enc.AddInteger(7);         // true goes out as 1
  enc.AddInteger(693595);
  enc.AddInteger(86399059);
  enc.AddReal(59926694399059.0);
  enc.AddInteger(-2);
  enc.AddBytes(std::string("\0", 1));
  enc.AddReal(1.5);
  enc.EndRecord();
  const Bytes expected = {
      0xFB, 0x07,                                       // all but column 2
      2, 0, 0, 0, 0xC8, 0xCC,                           // "ИМ"
      0, 0, 0, 0,                                       // ""
      0xFF, 0xFF,                                       // word
      1, 0,                                             // boolean
      0x5B, 0x95, 0x0A, 0x00,                           // date
      0x53, 0x58, 0x26, 0x05,                           // time 23:59:59.059
      0x80, 0x29, 0x86, 0xAA, 0x62, 0x40, 0xCB, 0x42,   // date-time
      0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,   // largeint -2
      1, 0, 0, 0, 0x00,                                 // blob
      0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                     // 1.5
  };
  EXPECT_EQ(ToBytes(enc.Stream()), expected);
}

// Each misuse throws std::logic_error: an unsupported column type (ftBCD), a value outside a
// record, a value kind that does not match the column, ending a record early, and adding past the
// last column. After each throw the encoder still accepts the correct call, as the final AddBytes
// and EndRecord show.
TEST(RecordStreamEncode, MisuseIsAProgrammingError) {
  EXPECT_THROW(RecordStreamEncoder({ftBCD}), std::logic_error);
  RecordStreamEncoder enc({ftInteger, ftString});
  EXPECT_THROW(enc.AddNull(), std::logic_error);  // outside a record
  enc.BeginRecord();
  EXPECT_THROW(enc.AddBytes("x"), std::logic_error);  // bytes into an integer column
  EXPECT_THROW(enc.AddReal(1.0), std::logic_error);
  enc.AddInteger(1);
  EXPECT_THROW(enc.EndRecord(), std::logic_error);  // one column missing
  enc.AddBytes("x");
  EXPECT_THROW(enc.AddNull(), std::logic_error);  // one too many
  enc.EndRecord();
}

// For every part size from 1 to one past the stream length, the parts must be numbered from 1 and
// only the last may be final. Each part must be non-empty and no longer than the size, and joining
// them by offset and length must rebuild the stream exactly.
TEST(RowParts, SplitAtEveryOffsetReassemblesTheStream) {
  RecordStreamEncoder enc({ftInteger, ftString});
  for (int i = 0; i < 3; ++i) {
    enc.BeginRecord();
    enc.AddInteger(i);
    enc.AddBytes(std::string(static_cast<size_t>(i) * 3, 'a'));
    enc.EndRecord();
  }
  const std::string& stream = enc.Stream();
  for (size_t size = 1; size <= stream.size() + 1; ++size) {
    SCOPED_TRACE(size);
    const auto parts = PlanParts(stream.size(), {size, false, {}});
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].seq, i + 1);
      EXPECT_EQ(parts[i].final, i + 1 == parts.size());
      EXPECT_GT(parts[i].length, 0u);
      EXPECT_LE(parts[i].length, size);
      joined += stream.substr(parts[i].offset, parts[i].length);
    }
    EXPECT_EQ(joined, stream);
  }
}

TEST(RowParts, EmptyStreamAndEmptyFinalPart) {
  auto parts = PlanParts(0, {});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].seq, 1u);
  EXPECT_TRUE(parts[0].final);
  EXPECT_EQ(parts[0].length, 0u);

  // With 8 bytes, 4-byte parts and the flag set, two full parts are followed by a third of length
  // 0 that carries final.
  parts = PlanParts(8, {4, true, {}});
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[2].seq, 3u);
  EXPECT_EQ(parts[2].length, 0u);
  EXPECT_TRUE(parts[2].final);
  EXPECT_FALSE(parts[1].final);

  // Only an exact fill earns the extra part.
  EXPECT_EQ(PlanParts(9, {4, true, {}}).size(), 3u);
  EXPECT_EQ(PlanParts(9, {4, true, {}}).back().length, 1u);
}

// Ten bytes in 4-byte parts give lengths 4, 4 and 2. The order list puts part 2 (offset 4) first,
// then part 1. The 7, which matches no part, and the repeated 2 add nothing, so part 3 follows and
// stays final.
TEST(RowParts, ReorderedForSending) {
  const auto parts = PlanParts(10, {4, false, {2, 1, 7, 2}});
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].seq, 2u);
  EXPECT_EQ(parts[0].offset, 4u);
  EXPECT_EQ(parts[1].seq, 1u);
  EXPECT_EQ(parts[2].seq, 3u);
  EXPECT_TRUE(parts[2].final);
  EXPECT_EQ(parts[2].length, 2u);
}

// MakeResultReplies gives kind 133 with the encoded header, then one kind 134 reply per part with
// its seq and a final byte of 0 or 0xFF. The 3-byte stream in 2-byte parts splits into {1, 5} and
// {0}.
TEST(Replies, HeaderThenPartsAndTheShortReplies) {
  const auto replies = MakeResultReplies({{ftSmallint, 0, "A"}}, std::string("\x01\x05\x00", 3),
                                         {2, false, {}});
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].kind, 133);
  EXPECT_EQ(ToBytes(replies[0].payload), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0, 1, 'A'}));
  EXPECT_EQ(replies[1].kind, 134);
  EXPECT_EQ(replies[1].seq, 1u);
  EXPECT_EQ(replies[1].final, 0);
  EXPECT_EQ(ToBytes(replies[1].payload), (Bytes{1, 5}));
  EXPECT_EQ(replies[2].seq, 2u);
  EXPECT_EQ(replies[2].final, 0xFF);
  EXPECT_EQ(ToBytes(replies[2].payload), (Bytes{0}));

  // The error reply (kind -1) holds a four-byte length of 6, then the message in 1251. The done
  // reply (135) has an empty payload.
  const ReplyPacket error = MakeErrorReply("Ошибка");
  EXPECT_EQ(error.kind, -1);
  EXPECT_EQ(ToBytes(error.payload), (Bytes{6, 0, 0, 0, 0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0}));
  EXPECT_EQ(MakeDoneReply().kind, 135);
  EXPECT_TRUE(MakeDoneReply().payload.empty());
  EXPECT_EQ(MakeDBConnectErrorReply().kind, -3);
}

}  // namespace
}  // namespace testserver
