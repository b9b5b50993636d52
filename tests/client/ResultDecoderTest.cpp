// The query result decoder and the reply assembler, fed with byte vectors written out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "client/UQMemTable.h"
#include "client/UQResultDecoder.h"
#include "tests/common/Bytes.h"

using namespace client;
using namespace platform;

namespace {

using testcommon::Bytes;
using testcommon::Cat;
using testcommon::U32;

// A sink that keeps the records it is given and prints them in a canonical form: one entry per
// column, "-" for null, texts as UTF-8, blobs in hex.
class RowSink : public IResultSink {
 public:
  // Records still held at the end go through FreeRecord, so their blocks are released and live
  // falls back.
  ~RowSink() override {
    for (uint8_t* r : rows) FreeRecord(r);
  }
  void ResultHeader(const std::vector<TResultColumn>& c, const std::vector<size_t>& o, size_t size) override {
    columns = c;
    offsets = o;
    recordSize = size;
  }
  uint8_t* NewRecord() override {
    ++live;
    // calloc zeroes the record, so every presence bit is clear and every block slot null until the
    // decoder fills them.
    return static_cast<uint8_t*>(std::calloc(1, recordSize));
  }
  void AppendRecord(uint8_t* r) override { rows.push_back(r); }
  // Only the four block-holding types keep a pointer in their slot. Each pointer is read with
  // memcpy because the slot need not be aligned for a pointer, and it is released before the
  // record memory is freed.
  void FreeRecord(uint8_t* r) override {
    for (size_t k = 0; k < columns.size(); ++k) {
      if (!IsBlockColumn(k)) continue;
      TValueBlock* b;
      std::memcpy(&b, r + offsets[k], sizeof b);
      TValueBlock::Release(b);
    }
    std::free(r);
    --live;
  }

  bool IsBlockColumn(size_t k) const {
    const TFieldType t = columns[k].DataType;
    return t == ftString || t == ftBlob || t == ftMemo || t == ftGraphic;
  }

  std::string Row(size_t i) const {
    const uint8_t* r = rows.at(i);
    std::string out;
    for (size_t k = 0; k < columns.size(); ++k) {
      if (k) out += '|';
      // Bit k%8 of byte k/8 set means present. The bitmap opens the record, which is why the first
      // slot sits at offset 2 for fifteen columns.
      if (!((r[k / 8] >> (k % 8)) & 1)) {
        out += '-';
        continue;
      }
      const uint8_t* p = r + offsets[k];
      char buf[64];
      switch (columns[k].DataType) {
        case ftString:
        case ftMemo: {
          TValueBlock* b;
          std::memcpy(&b, p, sizeof b);
          // The block holds the text as the decoder stored it; TextColumnsArriveAsUtf8 shows this
          // is UTF-8, not 1251.
          if (b) out.append(b->Bytes(), b->Length);
          break;
        }
        case ftBlob:
        case ftGraphic: {
          TValueBlock* b;
          std::memcpy(&b, p, sizeof b);
          for (uint32_t j = 0; b && j < b->Length; ++j) {
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(b->Bytes()[j]));
            out += buf;
          }
          break;
        }
        case ftSmallint: {
          int16_t v;
          std::memcpy(&v, p, 2);
          out += std::to_string(v);
          break;
        }
        case ftWord:
        case ftBoolean: {
          uint16_t v;
          std::memcpy(&v, p, 2);
          // Booleans are read as a 16-bit word; the stream's 0x02 appears as 1 in kRows.
          out += std::to_string(v);
          break;
        }
        case ftInteger:
        case ftDate:
        case ftTime:
        case ftAutoInc: {
          int32_t v;
          std::memcpy(&v, p, 4);
          out += std::to_string(v);
          break;
        }
        case ftFloat:
        case ftCurrency:
        case ftDateTime: {
          double v;
          std::memcpy(&v, p, 8);
          // %.17g prints enough digits to round-trip the exact double.
          std::snprintf(buf, sizeof buf, "%.17g", v);
          out += buf;
          break;
        }
        case ftLargeint: {
          int64_t v;
          std::memcpy(&v, p, 8);
          out += std::to_string(v);
          break;
        }
        default: out += '?';
      }
    }
    return out;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(Row(i));
    return out;
  }

  std::vector<TResultColumn> columns;
  std::vector<size_t> offsets;
  size_t recordSize = 0;
  std::vector<uint8_t*> rows;
  int live = 0;  // records made and not yet freed
};

// Fifteen columns, one of every type a result may carry. Names in 1251: "ИМЯ" = C8 CC DF.
const Bytes kHeader = Cat({
    U32(15),
    {1}, U32(20), {3, 0xC8, 0xCC, 0xDF},  // ИМЯ ftString(20)
    {2}, U32(0), {2, 'S', 'I'},
    {3}, U32(0), {1, 'I'},
    {4}, U32(0), {1, 'W'},
    {5}, U32(0), {1, 'B'},
    {6}, U32(0), {1, 'F'},
    {7}, U32(0), {1, 'C'},
    {9}, U32(0), {1, 'D'},
    {10}, U32(0), {1, 'T'},
    {11}, U32(0), {2, 'D', 'T'},
    {14}, U32(0), {2, 'A', 'I'},
    {15}, U32(0), {2, 'B', 'L'},
    {16}, U32(0), {1, 'M'},
    {17}, U32(0), {1, 'G'},
    {25}, U32(0), {1, 'L'},
});

// Row 1: every column present. Row 2: every column null. Row 3: empty text, blob and memo, -1 and
// a date before 1899 (1 January 1800 = day 657072); the rest null.
const Bytes kStream = Cat({
    {0xFF, 0x7F},
    U32(7), {0xCF, 0xF0, 0xEE, 0xEF, 0xF3, 0xF1, 0xEA},  // "Пропуск"
    {0xFE, 0xFF},                                        // -2
    {0xA0, 0x86, 0x01, 0x00},                            // 100000
    {0xFF, 0xFF},                                        // 65535
    {0x02, 0x00},                                        // any non-zero is true
    {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},                      // 1.5
    {0, 0, 0, 0, 0, 0, 0x02, 0x40},                      // 2.25
    {0x82, 0x46, 0x0B, 0x00},                            // 1 March 2024 = day 738946
    {0x53, 0x58, 0x26, 0x05},                            // 23:59:59.059 = 86399059 ms
    {0x80, 0x29, 0x88, 0xE4, 0x89, 0x08, 0xCD, 0x42},    // 738946 * 86400000 + 86399059
    {0x07, 0, 0, 0},                                     // 7
    U32(2), {0x00, 0xFF},                                // blob
    U32(2), {0xC4, 0xE0},                                // "Да"
    U32(1), {0x89},                                      // graphic
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},    // -1
    {0x00, 0x00},
    {0x85, 0x18},
    U32(0),
    {0xFF, 0xFF, 0xFF, 0xFF},
    {0xB0, 0x06, 0x0A, 0x00},
    U32(0),
    U32(0),
});

// Row 1's bitmap FF 7F sets bits 0..14, all fifteen columns. Row 2's 00 00 has no value bytes
// after it, since null columns carry none. Row 3's 85 18 sets bits 0, 2 and 7 of the first byte
// and bits 3 and 4 of the second, so columns 0, 2, 7, 11 and 12 are present: the empty text, -1,
// day 657072, the empty blob and the empty memo. The datetime 63845020799059 is 738946 * 86400000
// + 86399059.
const std::vector<std::string> kRows = {
    "Пропуск|-2|100000|65535|1|1.5|2.25|738946|86399059|63845020799059|7|00ff|Да|89|-1",
    "-|-|-|-|-|-|-|-|-|-|-|-|-|-|-",
    "|-|-1|-|-|-|-|657072|-|-|-|||-|-",
};

client::PQPacket Reply(int32_t kind, const Bytes& payload, uint32_t seq = 1, bool final = true) {
  // The packet is built from the payload size and the payload is copied in plain, with no key to
  // unmask, as the assembler would get it from the reader.
  auto p = std::make_unique<TQPacket>(static_cast<uint32_t>(payload.size()));
  p->SetKind(kind);
  p->SetSeq(seq);
  p->SetFinal(final ? 0xFF : 0);
  if (!payload.empty()) std::memcpy(p->Payload().data(), payload.data(), payload.size());
  return p;
}

Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

}  // namespace

TEST(ResultDecoder, HeaderGivesColumnsAndTheStoredLayout) {
  RowSink sink;
  TResultDecoder d(sink);
  ASSERT_TRUE(d.Header(kHeader)) << d.Error();
  ASSERT_EQ(sink.columns.size(), 15u);
  EXPECT_EQ(sink.columns[0].Name, "ИМЯ");
  EXPECT_EQ(sink.columns[0].DataType, ftString);
  EXPECT_EQ(sink.columns[0].Size, 20u);
  EXPECT_EQ(sink.columns[14].Name, "L");
  EXPECT_EQ(sink.columns[14].DataType, ftLargeint);
  // A two-byte bitmap, then the slots in column order with the in-memory table's sizes.
  EXPECT_EQ(sink.offsets[0], 2u);
  EXPECT_EQ(sink.offsets[1], 2u + sizeof(void*));
  size_t expected = 2;
  for (size_t k = 0; k < 15; ++k) {
    EXPECT_EQ(sink.offsets[k], expected) << k;
    expected += TQMemTable::TypeValueSize(sink.columns[k].DataType);
  }
  // The record size is the last offset plus the last slot's size, with no trailing padding.
  EXPECT_EQ(sink.recordSize, expected);
}

TEST(ResultDecoder, EverySplitOfTheStreamGivesTheSameRows) {
  // cut runs through both ends, so an empty first part and an empty final part are covered too.
  for (size_t cut = 0; cut <= kStream.size(); ++cut) {
    RowSink sink;
    {
      TResultDecoder d(sink);
      ASSERT_TRUE(d.Header(kHeader));
      ASSERT_TRUE(d.Data(Slice(kStream, 0, cut), false)) << cut << ": " << d.Error();
      ASSERT_TRUE(d.Data(Slice(kStream, cut, kStream.size()), true)) << cut << ": " << d.Error();
      EXPECT_TRUE(d.Finished());
      EXPECT_EQ(d.RowCount(), 3u);
    }
    EXPECT_EQ(sink.Rows(), kRows) << "cut at " << cut;
    // Exactly three records were made; none was started at a part boundary and left behind.
    EXPECT_EQ(sink.live, 3);
  }
}

TEST(ResultDecoder, OneBytePartsAndAnEmptyFinalPart) {
  RowSink sink;
  TResultDecoder d(sink);
  ASSERT_TRUE(d.Header(kHeader));
  // Each byte becomes its own non-final part, so every field and length word is cut at every
  // position.
  for (uint8_t b : kStream) ASSERT_TRUE(d.Data(Bytes{b}, false)) << d.Error();
  ASSERT_TRUE(d.Data({}, true));
  EXPECT_EQ(sink.Rows(), kRows);
}

TEST(ResultDecoder, NinthColumnUsesBitZeroOfTheSecondBitmapByte) {
  Bytes header = U32(9);
  // Nine integer columns named a..i, each type 3 with no declared size.
  for (int k = 0; k < 9; ++k) header = Cat({header, {3}, U32(0), {1, static_cast<uint8_t>('a' + k)}});
  RowSink sink;
  TResultDecoder d(sink);
  ASSERT_TRUE(d.Header(header));
  // Only the ninth column present; padding bits past it are ignored.
  ASSERT_TRUE(d.Data(Cat({{0x00, 0xFF}, {0x2A, 0, 0, 0}}), true)) << d.Error();
  ASSERT_EQ(sink.rows.size(), 1u);
  EXPECT_EQ(sink.Row(0), "-|-|-|-|-|-|-|-|42");
  // The stored bitmap keeps only the one defined bit, so the padding bits from the wire are
  // cleared.
  EXPECT_EQ(sink.rows[0][1], 0x01);
}

TEST(ResultDecoder, AFinalPartEndingInsideARecordFailsAndFreesIt) {
  // Cuts 1 and 9 fall inside the bitmap and inside the text of row 1. Cut 2 falls right after the
  // bitmap, and cut 5 inside the text's length word. The last cut lacks one byte of row 3's memo
  // length.
  for (size_t cut : {size_t{1}, size_t{2}, size_t{5}, size_t{9}, kStream.size() - 1}) {
    RowSink sink;
    TResultDecoder d(sink);
    ASSERT_TRUE(d.Header(kHeader));
    EXPECT_FALSE(d.Data(Slice(kStream, 0, cut), true)) << cut;
    EXPECT_TRUE(d.Failed());
    EXPECT_EQ(d.Error(), "TQTable.SetActive: Неверный формат ответа сервера: последняя часть результата обрывает запись");
    // Finished rows stay with the sink, and the record being built when the part ran out is freed,
    // so live matches rows.
    EXPECT_EQ(sink.live, static_cast<int>(sink.rows.size())) << "the half-built record was freed";
    EXPECT_FALSE(d.Data({}, true)) << "a failed decoder stays failed";
  }
}

TEST(ResultDecoder, HostileHeadersAndLengthsFailWithoutAllocating) {
  struct Case {
    const char* what;
    Bytes header;
    Bytes data;
    std::string error;
  };
  const std::string bad = "TQTable.SetActive: Неверный формат ответа сервера: ";
  // Two header bytes cannot hold the column count. 0xFFFFFFFF columns cannot fit in the bytes that
  // follow. A name length of 200 is given with one byte, type 8 is refused, and size 0x80000000
  // exceeds int32. The blob length 0xFFFFFFF0 is reported in decimal as 4294967280, and the last
  // case sends a data byte with zero columns.
  const std::vector<Case> cases = {
      {"short header", {1, 0}, {}, bad + "заголовок результата короче 4 байт"},
      {"column count beyond the bytes", U32(0xFFFFFFFF), {}, bad + "недопустимое число полей в заголовке"},
      {"name past the end", Cat({U32(1), {3}, U32(0), {200, 'x'}}), {}, bad + "заголовок результата обрывается"},
      {"refused type", Cat({U32(1), {8}, U32(0), {1, 'x'}}), {}, "TQTable.SetActive: Неизвесный тип поля"},
      {"declared size beyond 32-bit signed", Cat({U32(1), {1}, U32(0x80000000u), {1, 'x'}}), {},
       bad + "недопустимый размер поля в заголовке"},
      {"value length beyond the limit", Cat({U32(1), {15}, U32(0), {1, 'x'}}), Cat({{1}, U32(0xFFFFFFF0u)}),
       bad + "длина значения 4294967280 байт превышает допустимую"},
      {"rows without columns", U32(0), {0}, bad + "строки результата без полей"},
  };
  for (const Case& c : cases) {
    RowSink sink;
    TResultDecoder d(sink);
    bool ok = d.Header(c.header);
    // Data is tried only if the header passed. It is sent as non-final, so the length checks, not
    // the final-part check, must catch the fault.
    if (ok) ok = d.Data(c.data, false);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(d.Error(), c.error) << c.what;
    // A live count of 0 means that any record started for a bad value was freed.
    EXPECT_EQ(sink.live, 0) << c.what;
  }
}

TEST(ResultDecoder, ATextSplitInsideItsLengthWordAndItsBytes) {
  // One ftString column; the length word split 1 + 3, the text split in the middle of "abcdef".
  const Bytes header = Cat({U32(1), {1}, U32(10), {1, 'S'}});
  RowSink sink;
  TResultDecoder d(sink);
  ASSERT_TRUE(d.Header(header));
  // Bitmap 01, then the first byte of the length word 6.
  ASSERT_TRUE(d.Data(Bytes{0x01, 0x06}, false));
  ASSERT_TRUE(d.Data(Bytes{0, 0, 0, 'a', 'b'}, false));
  ASSERT_TRUE(d.Data(Bytes{'c', 'd', 'e', 'f'}, true));
  ASSERT_EQ(sink.rows.size(), 1u);
  EXPECT_EQ(sink.Row(0), "abcdef");
}

// --- the assembler: order of parts and the replies that end a query

TEST(QueryReplyAssembler, PartsInTheOrderTwoOneThreeLoadInPartOrder) {
  // a and b split the stream into thirds wherever those fall, not on record boundaries.
  const size_t a = kStream.size() / 3, b = 2 * kStream.size() / 3;
  RowSink sink;
  TQueryReplyAssembler q(sink);
  // Row part 2 even comes before the header; other replies of no concern are passed over.
  EXPECT_FALSE(q.Arrived(Reply(pkQueryData, Slice(kStream, a, b), 2, false)));
  EXPECT_FALSE(q.Arrived(Reply(pkServerVersionReply, {})));
  EXPECT_FALSE(q.Arrived(Reply(pkQueryHeader, kHeader)));
  EXPECT_FALSE(q.Arrived(Reply(pkQueryData, Slice(kStream, 0, a), 1, false)));
  // The final flag on part 3 ends the query once every earlier part is loaded.
  EXPECT_TRUE(q.Arrived(Reply(pkQueryData, Slice(kStream, b, kStream.size()), 3, true)));
  EXPECT_EQ(q.End(), TQueryEnd::Rows);
  EXPECT_EQ(sink.Rows(), kRows);
}

TEST(QueryReplyAssembler, EndsOfAQuery) {
  // Two zero bytes are the bitmap for kHeader's fifteen columns with none present.
  const Bytes oneRow = Cat({{0, 0}});  // a record with every column null
  // The error payload is a length word followed by that many 1251 bytes.
  const Bytes errorText = Cat({U32(6), {0xCE, 0xF8, 0xE8, 0xE1, 0xEA, 0xE0}});  // "Ошибка"
  struct Case {
    const char* what;
    std::vector<std::tuple<int32_t, Bytes, uint32_t, bool>> replies;
    TQueryEnd end;
    std::string message;
    size_t rows;
  };
  const std::string bad = "TQTable.SetActive: Неверный формат ответа сервера: ";
  // An empty final data part ends with Rows and no rows. A claimed length of 1000 with only 2
  // bytes present yields "ab". A second header fails the query but keeps the row already loaded.
  const std::vector<Case> cases = {
      {"empty result", {{pkQueryHeader, kHeader, 1, true}, {pkQueryData, {}, 1, true}}, TQueryEnd::Rows, "", 0},
      {"no result set", {{pkQueryDone, {}, 1, true}}, TQueryEnd::NoResult, "", 0},
      {"server error", {{pkQueryError, errorText, 1, true}}, TQueryEnd::ServerError, "Ошибка", 0},
      {"error text bounded by its bytes", {{pkQueryError, Cat({U32(1000), {'a', 'b'}}), 1, true}},
       TQueryEnd::ServerError, "ab", 0},
      {"server error after rows",
       {{pkQueryHeader, kHeader, 1, true}, {pkQueryData, oneRow, 1, false}, {pkQueryError, errorText, 1, true}},
       TQueryEnd::ServerError, "Ошибка", 1},
      {"no database connection", {{pkDBConnectError, {}, 1, true}}, TQueryEnd::DBConnectError,
       "Ошибка при получении соединения с базой данных", 0},
      {"second header",
       {{pkQueryHeader, kHeader, 1, true}, {pkQueryData, oneRow, 1, false}, {pkQueryHeader, kHeader, 1, true}},
       TQueryEnd::Failed, bad + "повторный заголовок результата", 1},
  };
  for (const Case& c : cases) {
    RowSink sink;
    TQueryReplyAssembler q(sink);
    // Arrived's return values are not checked; only the end state matters here.
    for (const auto& [kind, payload, seq, final] : c.replies) q.Arrived(Reply(kind, payload, seq, final));
    EXPECT_EQ(q.End(), c.end) << c.what;
    EXPECT_EQ(q.Message(), c.message) << c.what;
    EXPECT_EQ(sink.rows.size(), c.rows) << c.what;
    // live equals rows: every record outside the sink was freed.
    EXPECT_EQ(sink.live, static_cast<int>(c.rows)) << c.what;
  }
}

TEST(QueryReplyAssembler, RepliesAfterTheEndAreDropped) {
  RowSink sink;
  TQueryReplyAssembler q(sink);
  // A reply after the end still returns true and is dropped, so the header never reaches the sink.
  EXPECT_TRUE(q.Arrived(Reply(pkQueryDone, {})));
  EXPECT_TRUE(q.Arrived(Reply(pkQueryHeader, kHeader)));
  EXPECT_EQ(q.End(), TQueryEnd::NoResult);
  EXPECT_TRUE(sink.columns.empty());
}

TEST(QueryReplyAssembler, TooManyPartsAheadOfTheirTurnFailTheQuery) {
  RowSink sink;
  TResultLimits limits;
  limits.MaxPendingParts = 3;
  TQueryReplyAssembler q(sink, limits);
  ASSERT_FALSE(q.Arrived(Reply(pkQueryHeader, kHeader)));
  // Parts 2..4 wait for part 1 and fill the limit of three.
  for (uint32_t seq = 2; seq <= 4; ++seq) EXPECT_FALSE(q.Arrived(Reply(pkQueryData, {0, 0}, seq, false)));
  // A fourth waiting part exceeds MaxPendingParts, so the query fails and Arrived reports its end.
  EXPECT_TRUE(q.Arrived(Reply(pkQueryData, {0, 0}, 5, false)));
  EXPECT_EQ(q.End(), TQueryEnd::Failed);
  EXPECT_EQ(q.Message(), "TQTable.SetActive: Неверный формат ответа сервера: слишком много частей результата не по порядку");
}

TEST(ResultDecoder, TextColumnsArriveAsUtf8) {
  struct Case {
    Bytes cp1251;
    std::string utf8;
  };
  // The cases cover lengths 16 and 17, a 16-byte text whose second half is Cyrillic, and bytes
  // outside the letters, where 0x98 comes out as U+0098.
  const std::vector<Case> cases = {
      {{}, ""},
      {{0xDF}, "Я"},
      {{'a', 0xFF}, "aя"},
      {{0xE0, 0xE1, 0xE2}, "абв"},
      {{0xD2, 0xF3, 0xF0, 0xED, 0xE8, 0xEA, 0xE5, 0xF2, ' ', 0xC1}, "Турникет Б"},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q'}, "abcdefghijklmnopq"},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xC6, 0xE5, 0xEB, 0xE5, 0xE7, 0xEE, ' ', '1'}, "abcdefghЖелезо 1"},
      // Outside the letters: Ё ё № — « » € and the unassigned 0x98.
      {{0xA8, 0xB8, 0xB9, 0x97, 0xAB, 0xBB, 0x88, 0x98, 'x'}, "Ёё№—«»€\u0098x"},
  };
  // A string of declared size 40 and a memo (type 16). Bitmap 03 below marks both present, and
  // each gets the same value.
  const Bytes header = Cat({U32(2), {1}, U32(40), {1, 'S'}, {16}, U32(0), {1, 'M'}});
  for (const Case& c : cases) {
    Bytes value = Cat({U32(static_cast<uint32_t>(c.cp1251.size())), c.cp1251});
    RowSink sink;
    TResultDecoder d(sink);
    ASSERT_TRUE(d.Header(header));
    ASSERT_TRUE(d.Data(Cat({{0x03}, value, value}), true)) << d.Error();
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.Row(0), c.utf8 + "|" + c.utf8);
  }
}

// A text that comes again shares the block made for it; texts of a hundred kinds in turn, some
// longer than any that is shared and some that differ in a middle byte only, each keep their own
// value, and once the decoder is gone the rows hold the only references.
TEST(ResultDecoder, RepeatedTextsShareABlock) {
  const Bytes header = Cat({U32(2), {1}, U32(100), {1, 'S'}, {1}, U32(20), {1, 'D'}});
  const Bytes door = {0xC2, 0xF5, 0xEE, 0xE4, ' ', '1'};  // "Вход 1"
  std::vector<std::string> expected;
  Bytes stream;
  for (int i = 0; i < 300; ++i) {
    // 37 and 100 share no factor, so i*37 % 100 visits every kind once in each run of 100 rows,
    // three times over 300.
    const int kind = i * 37 % 100;
    // 1 to 60 bytes; the 17th byte tells the kinds of the same length apart.
    Bytes text(static_cast<size_t>(1 + kind % 60), 'x');
    if (text.size() > 16) text[16] = static_cast<uint8_t>('a' + kind / 60);
    if (text.size() <= 16) text[0] = static_cast<uint8_t>('a' + kind / 60);
    stream = Cat({stream, {0x03}, U32(static_cast<uint32_t>(text.size())), text,
                  U32(static_cast<uint32_t>(door.size())), door});
    expected.push_back(std::string(text.begin(), text.end()) + "|Вход 1");
  }
  RowSink sink;
  {
    TResultDecoder d(sink);
    ASSERT_TRUE(d.Header(header));
    ASSERT_TRUE(d.Data(stream, true)) << d.Error();
  }
  ASSERT_EQ(sink.Rows(), expected);
  const auto block = [&](size_t row, size_t column) {
    TValueBlock* b;
    std::memcpy(&b, sink.rows[row] + sink.offsets[column], sizeof b);
    return b;
  };
  // Every row's door column points at row 0's block, so the repeated text was shared rather than
  // copied.
  for (size_t row = 1; row < sink.rows.size(); ++row) ASSERT_EQ(block(row, 1), block(0, 1)) << row;
  // Every reference left is a row's.
  std::map<TValueBlock*, uint32_t> held;
  for (size_t row = 0; row < sink.rows.size(); ++row) {
    ++held[block(row, 0)];
    ++held[block(row, 1)];
  }
  // Each block's count equals the number of rows holding it, so the decoder, already destroyed,
  // kept no references of its own.
  for (const auto& [b, n] : held) EXPECT_EQ(b->RefCount, n);
  EXPECT_EQ(held[block(0, 1)], 300u);
}
