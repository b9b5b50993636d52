// Memory of the row store: the record slab of a table, the chunks that loaded values are carved
// from, and the text conversion that writes into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "client/UQMemPool.h"
#include "client/UQMemTable.h"
#include "client/UQResultDecoder.h"
#include "tests/common/Bytes.h"
#include "client/UQTable.h"
#include "platform/Cp1251.h"

using namespace client;
using namespace platform;

namespace {

using testcommon::Bytes;

void PutColumn(Bytes& out, uint8_t type, uint32_t size, const std::string& name) {
  out.push_back(type);
  testcommon::AppendU32(out, size);
  out.push_back(static_cast<uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

void PutValue(Bytes& out, const std::string& bytes) {
  testcommon::AppendU32(out, static_cast<uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// A remote table whose open decodes a ready result instead of asking a server.
class LoadedTable : public TQTable {
 public:
  Bytes header;
  std::vector<Bytes> parts;
  using TQMemTable::FRows;

 protected:
  void InternalOpen() override {
    TResultDecoder decoder(RowSink());
    if (!decoder.Header(header)) throw EDatabaseError(decoder.Error());
    for (size_t i = 0; i < parts.size(); ++i)
      if (!decoder.Data(parts[i], i + 1 == parts.size())) throw EDatabaseError(decoder.Error());
    TQMemTable::InternalOpen();
  }
};

// Rows of N (integer), S (text) and B (blob); row i holds i, "Строка <i>" and 100 bytes made
// from i.
std::string BlobOf(int i) {
  std::string b(100, '\0');
  for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<char>((i * 31 + static_cast<int>(k)) & 0xFF);
  return b;
}

void DefineRows(LoadedTable& t, int rows) {
  t.header.clear();
  testcommon::AppendU32(t.header, 3);
  PutColumn(t.header, ftInteger, 0, "N");
  PutColumn(t.header, ftString, 0, "S");
  PutColumn(t.header, ftBlob, 0, "B");
  Bytes stream;
  for (int i = 0; i < rows; ++i) {
    stream.push_back(0x07);
    testcommon::AppendU32(stream, static_cast<uint32_t>(i));
    PutValue(stream, Utf8ToCp1251("Строка " + std::to_string(i)));
    PutValue(stream, BlobOf(i));
  }
  t.parts.clear();
  for (size_t at = 0; at < stream.size(); at += 32 * 1024)
    t.parts.emplace_back(stream.begin() + static_cast<long>(at),
                         stream.begin() + static_cast<long>(std::min(stream.size(), at + 32 * 1024)));
}

std::string ReadAll(TStream& s) {
  std::string out(s.Size(), '\0');
  s.SetPosition(0);
  out.resize(s.Read(out.data(), out.size()));
  return out;
}

}  // namespace

TEST(RecordPool, AFreedRecordIsReusedZeroFilled) {
  TRecordPool pool;
  uint8_t* a = pool.Allocate(20);
  uint8_t* b = pool.Allocate(20);
  std::memset(a, 0xAA, 20);
  std::memset(b, 0xBB, 20);
  pool.Free(b);
  EXPECT_EQ(pool.LiveCount(), 1u);
  uint8_t* c = pool.Allocate(20);
  EXPECT_EQ(c, b);
  EXPECT_EQ(std::vector<uint8_t>(c, c + 20), std::vector<uint8_t>(20, 0));
  EXPECT_EQ(std::vector<uint8_t>(a, a + 20), std::vector<uint8_t>(20, 0xAA));
  pool.Free(a);
  pool.Free(c);
}

TEST(RecordPool, RecordsOverManyChunksStayApartAndClearReleasesThemAll) {
  TRecordPool pool;
  std::vector<uint8_t*> records;
  // 100000 records of 21 bytes span chunks from the smallest to 2 MiB ones.
  for (uint32_t i = 0; i < 100000; ++i) {
    uint8_t* r = pool.Allocate(21);
    ASSERT_EQ(std::vector<uint8_t>(r, r + 21), std::vector<uint8_t>(21, 0));
    std::memcpy(r, &i, 4);
    std::memcpy(r + 17, &i, 4);
    records.push_back(r);
  }
  for (uint32_t i = 0; i < records.size(); ++i) {
    uint32_t head, tail;
    std::memcpy(&head, records[i], 4);
    std::memcpy(&tail, records[i] + 17, 4);
    ASSERT_EQ(head, i);
    ASSERT_EQ(tail, i);
  }
  EXPECT_THROW(pool.Allocate(40), std::logic_error);  // another size while records are live
  pool.Clear();
  EXPECT_EQ(pool.LiveCount(), 0u);
  uint8_t* r = pool.Allocate(40);  // a new size once all are gone
  EXPECT_EQ(std::vector<uint8_t>(r, r + 40), std::vector<uint8_t>(40, 0));
}

TEST(ValueArena, BlocksOutliveTheArenaAndTheLastOneFreesItsChunk) {
  const size_t before = TValueArena::LiveChunks();
  std::vector<TValueBlock*> blocks;
  {
    TValueArena arena;
    // About 5 MB: every chunk size up to 2 MiB.
    for (uint32_t i = 0; i < 40000; ++i) {
      const size_t length = 1 + i % 250;
      TValueBlock* b = arena.Allocate(length);
      std::memset(b->Bytes(), static_cast<int>(i & 0xFF), length);
      blocks.push_back(b);
    }
    // A long value gets a heap block of its own.
    TValueBlock* big = arena.Allocate(TValueArena::kMaxRoom + 1);
    std::memset(big->Bytes(), 'x', big->Length);
    blocks.push_back(big);
    // Room given back: a reservation closed short.
    char* room = arena.Reserve(1000);
    std::memcpy(room, "abc", 3);
    blocks.push_back(arena.Commit(3));
    EXPECT_GT(TValueArena::LiveChunks(), before);
  }
  ASSERT_GT(TValueArena::LiveChunks(), before);  // the blocks still hold their chunks
  for (uint32_t i = 0; i < 40000; ++i) {
    ASSERT_EQ(blocks[i]->RefCount, 1u);
    ASSERT_EQ(blocks[i]->Length, 1 + i % 250);
    ASSERT_EQ(std::string(blocks[i]->Bytes(), blocks[i]->Length),
              std::string(blocks[i]->Length, static_cast<char>(i & 0xFF)));
  }
  EXPECT_EQ(std::string(blocks.back()->Bytes(), blocks.back()->Length), "abc");
  // Freed in any order; a block still shared keeps its chunk until its last reference goes.
  TValueBlock* shared = blocks[7];
  TValueBlock::AddRef(shared);
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(5));
  for (TValueBlock*& b : blocks) TValueBlock::Release(b);
  EXPECT_GT(TValueArena::LiveChunks(), before);
  EXPECT_EQ(std::string(shared->Bytes(), shared->Length), std::string(8, '\x07'));
  TValueBlock::Release(shared);
  EXPECT_EQ(TValueArena::LiveChunks(), before);
}

// A value too big for the next chunk size gets a chunk cut to it; the block after it must start a
// chunk of its own rather than be carved past that chunk's end (the room of any length, odd or
// even, up to the largest).
TEST(ValueArena, AValueThatSizesItsChunkLeavesNoRoomPastTheChunksEnd) {
  for (const size_t length :
       {size_t{4100}, size_t{4104}, size_t{4609}, size_t{20001}, TValueArena::kMaxRoom}) {
    SCOPED_TRACE(length);
    const size_t before = TValueArena::LiveChunks();
    TValueBlock* big;
    TValueBlock* small;
    {
      TValueArena arena;
      big = arena.Allocate(length);
      std::memset(big->Bytes(), 'b', length);
      EXPECT_EQ(TValueArena::LiveChunks(), before + 1);
      small = arena.Allocate(1);
      small->Bytes()[0] = 's';
      EXPECT_EQ(TValueArena::LiveChunks(), before + 2);
    }
    EXPECT_EQ(std::string(big->Bytes(), big->Length), std::string(length, 'b'));
    TValueBlock::Release(big);
    TValueBlock::Release(small);
    EXPECT_EQ(TValueArena::LiveChunks(), before);
  }
}

TEST(LoadedValues, BlobsReadAfterTheirTableClosedAndTheTableLoadsAgain) {
  const size_t before = TValueArena::LiveChunks();
  LoadedTable t;
  DefineRows(t, 20000);  // about 2.5 MB of values: 2 MiB chunks too
  t.Open();
  ASSERT_EQ(t.RecordCount(), 20000);
  std::vector<std::unique_ptr<TStream>> streams;
  for (int row : {1, 10000, 20000}) {
    t.SetRecNo(row);
    EXPECT_EQ(t.FieldByName("S").AsString(), "Строка " + std::to_string(row - 1));
    streams.push_back(t.CreateBlobStream(t.FieldByName("B"), bmRead));
  }
  t.Close();
  // Only the chunks of the values still read remain.
  EXPECT_GT(TValueArena::LiveChunks(), before);
  EXPECT_EQ(ReadAll(*streams[0]), BlobOf(0));
  EXPECT_EQ(ReadAll(*streams[1]), BlobOf(9999));
  EXPECT_EQ(ReadAll(*streams[2]), BlobOf(19999));

  // Loaded again over the memory given back: every row as it was sent.
  t.Open();
  ASSERT_EQ(t.RecordCount(), 20000);
  int i = 0;
  for (t.First(); !t.Eof(); t.Next(), ++i) {
    ASSERT_EQ(t.FieldByName("N").AsInteger(), i);
    ASSERT_EQ(t.FieldByName("S").AsString(), "Строка " + std::to_string(i));
    ASSERT_EQ(t.FieldByName("B").AsString(), BlobOf(i));
  }
  t.Close();
  streams.clear();
  EXPECT_EQ(TValueArena::LiveChunks(), before);
}

TEST(LoadedValues, ADeletedRowsRecordIsReusedByTheNextPost) {
  LoadedTable t;
  DefineRows(t, 3);
  t.Open();
  t.SetRecNo(2);
  const uint8_t* freed = t.FRows[1];
  t.Delete();
  t.Append();
  t.FieldByName("N").SetAsInteger(42);
  t.FieldByName("S").SetAsString("новая");
  t.Post();
  ASSERT_EQ(t.FRows.size(), 3u);
  EXPECT_EQ(t.FRows[2], freed);
  std::vector<std::string> rows;
  for (t.First(); !t.Eof(); t.Next())
    rows.push_back(t.FieldByName("N").AsString() + " " + t.FieldByName("S").AsString() + " " +
                   std::to_string(t.FieldByName("B").AsString().size()));
  EXPECT_EQ(rows, (std::vector<std::string>{"0 Строка 0 100", "2 Строка 2 100", "42 новая 0"}));
}

TEST(LoadedValues, EveryMixOfCp1251TextArrivesAsTheCodecConvertsIt) {
  // Lengths across the conversion's steps; ASCII, letters and the other upper bytes at every place.
  std::mt19937 random(1251);
  std::vector<std::string> texts;
  for (size_t length = 1; length <= 80; ++length) {
    for (int kind = 0; kind < 4; ++kind) {
      std::string s(length, ' ');
      for (char& c : s) {
        const unsigned r = random();
        switch (kind) {
          case 0: c = static_cast<char>(0x20 + r % 0x5F); break;                        // ASCII
          case 1: c = static_cast<char>(0xC0 + r % 0x40); break;                        // letters
          case 2: c = static_cast<char>(r % 2 ? 0xC0 + r % 0x40 : 0x20 + r % 0x5F); break;  // both
          default: c = static_cast<char>(r % 256); break;                               // any byte
        }
      }
      if (kind == 2 && length > 3) s[random() % length] = static_cast<char>(0xA8);  // one Ё
      texts.push_back(s);
    }
  }
  std::string all(256, '\0');
  for (int b = 0; b < 256; ++b) all[static_cast<size_t>(b)] = static_cast<char>(b);
  texts.push_back(all);
  std::string longText;  // longer than the room converted in place
  for (int i = 0; i < 3000; ++i) longText += Utf8ToCp1251("Проход № ") + std::to_string(i) + "; ";
  texts.push_back(longText);

  for (const std::string& text : texts) {
    LoadedTable t;
    testcommon::AppendU32(t.header, 1);
    PutColumn(t.header, ftMemo, 0, "M");
    // The text ends the part, so a read past it would leave the buffer.
    Bytes part{0x01};
    PutValue(part, text);
    t.parts = {part};
    t.Open();
    ASSERT_EQ(t.FieldByName("M").AsString(), Cp1251ToUtf8(text)) << "length " << text.size();
  }
}
