/*
 * Exercises the in-memory dataset TQMemTable from its byte layout up to its dataset behaviour:
 * null bitmaps and column offsets, reference-counted value blocks, field binding, blob streams,
 * navigation, editing, filters, Locate, bookmarks, observers and reopening. TestTable opens up the
 * protected row storage and current index, so checks can read raw record bytes and block reference
 * counts. Tables are filled either through Append/Post or through testcommon::LoadRows via Fill
 * and FillPasses. They are read back by the helpers Walk, Hours and FilteredIds, which move the
 * cursor with First/Next until Eof.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/UQMemTable.h"
#include "platform/DataSetParams.h"
#include "platform/DateText.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"
#include "tests/common/MemTableRows.h"
#include "tests/common/ScopedClock.h"

using namespace client;
using namespace platform;

namespace {

// Exposes the storage for checks of the layout and the reference counts.
class TestTable : public TQMemTable {
 public:
  using TQMemTable::TQMemTable;
  using TQMemTable::FCurrentRecord;
  using TQMemTable::FRows;
  // Returns the stored bytes of row i. at() throws std::out_of_range for a bad index instead of
  // reading outside the row list.
  const uint8_t* Row(int i) const { return FRows.at(static_cast<size_t>(i)); }
  // Finds the column's offset in the column table and copies the block pointer stored there out of
  // the row bytes. The data area starts after a bitmap, so that offset need not be
  // pointer-aligned, and memcpy avoids a misaligned read. The result is nullptr both for an
  // unknown column name and for a null value.
  TValueBlock* Block(int row, const std::string& column) const {
    for (const auto& c : ColumnTable())
      if (c.Name == column) {
        TValueBlock* b;
        std::memcpy(&b, Row(row) + c.Offset, sizeof b);
        return b;
      }
    return nullptr;
  }
};

// Raises and returns the message, or "" when nothing is raised.
template <typename F>
std::string ErrorOf(F&& f) {
  // Only exceptions derived from std::exception are caught; anything else thrown escapes to the
  // test.
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// A table of NAME (string 10) and N (integer) with the given rows; a null N is written as -1.
void Fill(TQMemTable& t, const std::vector<std::pair<std::string, int>>& rows) {
  std::vector<testcommon::Row> values;
  // A -1 becomes a Null variant, so -1 itself can never be stored through Fill.
  for (const auto& [name, n] : rows) values.push_back({Variant::String(name), n == -1 ? Variant() : Variant::Integer(n)});
  testcommon::LoadRows(t, {{"NAME", ftString, 10}, {"N", ftInteger}}, values);
  // Leaves the cursor on the first row, at Bof, so each test starts from the same place.
  t.First();
}

// The IDs of the rows that pass the filter, in order.
std::vector<int> FilteredIds(TQMemTable& t, const std::string& filter) {
  // The text is set before filtering is switched on, so the rows are scanned with the new filter.
  // The table must have an ID field, or FieldByName raises.
  t.SetFilter(filter);
  t.SetFiltered(true);
  std::vector<int> out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("ID").AsInteger());
  return out;
}

// The cursor ends at Eof on the last visible row. Callers that rely on the position afterwards
// must move it again.
std::vector<int> Walk(TQMemTable& t) {
  std::vector<int> seen;
  for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.FieldByName("N").AsInteger());
  return seen;
}

}  // namespace

// Each value encodes its row and column as row*100000+i+0.5. Any overlap of two cells therefore
// shows up as a wrong value rather than going unnoticed.
TEST(MemTableStorage, RecordsOverSixtyFourKilobytesKeepEveryValueApart) {
  // 10,000 doubles: 80,000 bytes of values, beyond what 16-bit sizes and offsets can address.
  constexpr int kColumns = 10000;
  TQMemTable t("T");
  for (int i = 0; i < kColumns; ++i) t.FieldDefs().Add("F" + std::to_string(i), ftFloat);
  t.FieldDefs().Add("LAST", ftString, 20);
  t.Open();
  // 10,000 eight-byte values alone take 80,000 bytes, before the bitmap and LAST are added.
  EXPECT_GT(t.DataSize(), 80000u);
  for (int row = 0; row < 2; ++row) {
    t.Append();
    for (int i = 0; i < kColumns; ++i) t.Fields(i).SetAsFloat(row * 100000 + i + 0.5);
    t.FieldByName("LAST").SetAsString(row ? "второй" : "первый");
    t.Post();
  }
  t.First();
  for (int row = 0; row < 2; ++row, t.Next()) {
    int wrong = 0;
    // Mismatches are counted rather than checked one by one, so a broken layout gives one failure
    // per row instead of thousands.
    for (int i = 0; i < kColumns; ++i) wrong += t.Fields(i).AsFloat() != row * 100000 + i + 0.5;
    EXPECT_EQ(wrong, 0) << row;
    EXPECT_EQ(t.FieldByName("LAST").AsString(), row ? "второй" : "первый");
  }
}

TEST(MemTableStorage, LayoutOfFixedTypesAndBitmaps) {
  TQMemTable t("T");
  const TFieldType types[] = {ftSmallint, ftInteger, ftWord,     ftBoolean, ftFloat,
                              ftCurrency, ftDate,    ftDateTime, ftTime};
  int i = 0;
  for (TFieldType type : types) t.FieldDefs().Add(std::string("F").append(std::to_string(i++)), type);
  t.Open();
  // 9 data columns: a two-byte bitmap, then 2+4+2+2+8+8+4+8+4 bytes.
  EXPECT_EQ(t.DataSize(), 2u + 42u);
  // With no calculated columns there is no calculated bitmap or calculated area, so the record is
  // exactly its data part.
  EXPECT_EQ(t.RecordSize(), t.DataSize());
  // Column 8 (ftTime) sits after the 2-byte bitmap plus the first eight sizes: 2+4+2+2+8+8+4+8 =
  // 38.
  EXPECT_EQ(t.ColumnTable()[8].Offset, 2u + 38u);
}

TEST(MemTableStorage, NinthColumnBitAndCalculatedBitmap) {
  TestTable t("T");
  // Nine data columns need two bitmap bytes, so the ninth column, D8, gets bit 0 of the second
  // byte.
  for (int i = 0; i < 9; ++i) t.AddField(std::string("D").append(std::to_string(i)), ftInteger);
  // A calculated field is counted in a separate bitmap, so its bit index starts again at 0.
  TField& calc = t.AddField("C", ftInteger, 0, fkCalculated);
  t.OnCalcFields = [&](TDataSet&) { calc.SetAsInteger(t.FieldByName("D0").AsInteger() * 2); };
  t.Open();
  t.Append();
  t.FieldByName("D8").SetAsInteger(7);
  t.FieldByName("D0").SetAsInteger(21);
  t.Post();
  const uint8_t* rec = t.Row(0);
  EXPECT_EQ(rec[0], 0x01);  // D0
  EXPECT_EQ(rec[1], 0x01);  // D8: bit 0 of the second byte
  EXPECT_EQ(t.FieldBitIndex(calc), 0u);
  // The record holds the data part, then a one-byte calculated bitmap, then the 4-byte integer of
  // C.
  EXPECT_EQ(t.RecordSize(), t.DataSize() + 1 + 4);
  // OnCalcFields ran for the posted row: D0 holds 21, so C reads 42.
  EXPECT_EQ(calc.AsInteger(), 42);
  EXPECT_TRUE(t.FieldByName("D1").IsNull());
}

TEST(MemTableStorage, CalculatedColumnBetweenDataColumns) {
  TQMemTable t("T");
  t.AddField("A", ftInteger);
  TField& c = t.AddField("C", ftString, 5, fkCalculated);
  t.AddField("B", ftInteger);
  t.OnCalcFields = [&](TDataSet&) { c.SetAsString(std::string("x").append(t.FieldByName("A").AsString())); };
  t.Open();
  // Bit indexes count data columns only: C sits between A and B, yet B still takes bit 1.
  EXPECT_EQ(t.FieldBitIndex(t.FieldByName("A")), 0u);
  EXPECT_EQ(t.FieldBitIndex(t.FieldByName("B")), 1u);
  EXPECT_EQ(t.FieldBitIndex(c), 0u);
  t.Append();
  t.FieldByName("A").SetAsInteger(5);
  t.Post();
  EXPECT_EQ(c.AsString(), "x5");
  // Writing a calculated field outside OnCalcFields is refused. Edit has already put the table
  // into edit mode, so Cancel follows.
  EXPECT_EQ(ErrorOf([&] { t.Edit(); c.SetAsString("y"); }), "Поле 'C' нельзя изменить");
  t.Cancel();
}

TEST(MemTableStorage, PresenceEmptyAndNullText) {
  TestTable t("T");
  // After Append a string field starts null. Writing an empty text stores a zero-length block and
  // sets the presence bit. Clear then releases the block and clears the bit, and a null still
  // reads as "".
  t.FieldDefs().Add("S", ftString, 5);
  t.Open();
  TField& s = t.FieldByName("S");
  t.Append();
  EXPECT_TRUE(s.IsNull());
  s.SetAsString("");
  EXPECT_FALSE(s.IsNull());  // empty text is a value
  t.Post();
  ASSERT_NE(t.Block(0, "S"), nullptr);
  EXPECT_EQ(t.Block(0, "S")->Length, 0u);
  EXPECT_EQ(t.Row(0)[0] & 1, 1);
  t.Edit();
  s.Clear();
  t.Post();
  EXPECT_TRUE(s.IsNull());
  EXPECT_EQ(t.Block(0, "S"), nullptr);
  EXPECT_EQ(t.Row(0)[0] & 1, 0);
  EXPECT_EQ(s.AsString(), "");
}

// The size counts characters rather than bytes, so five Cyrillic letters fit in size 5. A size of
// 0 sets no limit at all.
TEST(MemTableStorage, TextIsCutAtSizeInCharacters) {
  struct Case {
    size_t size;
    const char* in;
    const char* out;
  } cases[] = {
      {5, "abcdefgh", "abcde"},
      {5, "Иванов Иван", "Ивано"},
      {3, "ёЁж-ab", "ёЁж"},
      {0, "длинный текст без предела", "длинный текст без предела"},
      {4, "ab", "ab"},
  };
  for (const auto& c : cases) {
    TQMemTable t("T");
    t.FieldDefs().Add("S", ftString, c.size);
    t.Open();
    t.Append();
    t.FieldByName("S").SetAsString(c.in);
    t.Post();
    EXPECT_EQ(t.FieldByName("S").AsString(), c.out) << c.size << " " << c.in;
  }
  // A zero byte inside the text ends it.
  TQMemTable t("T");
  t.FieldDefs().Add("S", ftString, 10);
  t.Open();
  t.Append();
  t.FieldByName("S").SetAsString(std::string_view("ab\0cd", 5));
  t.Post();
  EXPECT_EQ(t.FieldByName("S").AsString(), "ab");
}

// Reference counts show who holds each value block. After Post a string block has three holders
// and a memo block two, so a memo is not kept with its column.
TEST(MemTableStorage, SharedBlocksAreCountedAndReleased) {
  TestTable t("T");
  t.FieldDefs().Add("S", ftString, 10);
  t.FieldDefs().Add("M", ftMemo);
  t.Open();
  t.Append();
  t.FieldByName("S").SetAsString("abc");
  t.FieldByName("M").SetAsString("memo");
  t.Post();
  // The stored row and the active record buffer share the block, and a text also stays with its
  // column as the last one written there.
  EXPECT_EQ(t.Block(0, "S")->RefCount, 3u);
  EXPECT_EQ(t.Block(0, "M")->RefCount, 2u);
  t.Edit();
  t.FieldByName("S").SetAsString("xyz");
  // Only the stored row still holds "abc"; its count falls from 3 to 1.
  EXPECT_EQ(t.Block(0, "S")->RefCount, 1u);  // the buffer and the column let go of the old one
  t.Post();
  EXPECT_EQ(t.FieldByName("S").AsString(), "xyz");
  EXPECT_EQ(t.Block(0, "S")->RefCount, 3u);

  // The same text in the next row takes the same block; a change of either row is a new block,
  // so the other row keeps its text.
  t.Append();
  t.FieldByName("S").SetAsString("xyz");
  t.Post();
  // The second row stores the same text, which the column still keeps, so both rows point to one
  // block. Editing either row then allocates a new block instead of changing the shared one.
  EXPECT_EQ(t.Block(1, "S"), t.Block(0, "S"));
  t.Edit();
  t.FieldByName("S").SetAsString("xy");
  t.Post();
  EXPECT_EQ(t.FieldByName("S").AsString(), "xy");
  t.First();
  EXPECT_EQ(t.FieldByName("S").AsString(), "xyz");
  // Row 1 now points to the "xy" block, which the column also holds, so only row 0 and the buffer
  // keep "xyz".
  EXPECT_EQ(t.Block(0, "S")->RefCount, 2u);  // the first row and the buffer on it
}

// Loader builds the column table straight into FFieldDefs and writes the rows with
// AllocStoredRecord/AppendStoredRecord, bypassing Append and Post. CalcFieldOffset has to run
// before the Offset and BitIndex values are read.
TEST(MemTableStorage, UnboundColumnsAreReleasedToo) {
  // A persistent field list may leave columns unbound; their blocks must still be counted.
  struct Loader : TestTable {
    using TestTable::TestTable;
    void Load() {
      FFieldDefs.push_back(TMemFieldDef{nullptr, "A", ftString, 10, false, fkData, 0, 0});
      FFieldDefs.push_back(TMemFieldDef{nullptr, "B", ftString, 10, false, fkData, 0, 0});
      FieldDefs().Add("A", ftString, 10);
      FieldDefs().Add("B", ftString, 10);
      CalcFieldOffset();
      for (int i = 0; i < 3; ++i) {
        uint8_t* rec = AllocStoredRecord();
        for (const auto& c : FFieldDefs) {
          // Each block holds the first character of its column name, length 1, so column A stores
          // "A" and column B stores "B".
          TValueBlock* b = TValueBlock::Create(c.Name.data(), 1);
          std::memcpy(rec + c.Offset, &b, sizeof b);
          // Passing true sets the presence bit, the same bit that is 1 for a present value in
          // PresenceEmptyAndNullText. Without it the value would read as null.
          SetNullBit(rec, c.BitIndex, true);
        }
        AppendStoredRecord(rec);
      }
      Open();
    }
  } t("T");
  t.Load();
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.FieldByName("B").AsString(), "B");
  t.Next();
  // Row 1 is now in the buffer: both columns, read or not, hold two references.
  EXPECT_EQ(t.Block(1, "A")->RefCount, 2u);
  EXPECT_EQ(t.Block(1, "B")->RefCount, 2u);
  // Row 0 left the buffer when Next moved on, so only the stored row holds its block.
  EXPECT_EQ(t.Block(0, "B")->RefCount, 1u);
  t.Close();  // leak checkers see anything left behind
  // These fields came from FieldDefs, not AddField, so Close discards them.
  EXPECT_EQ(t.FieldCount(), 0);
}

// Text setters and getters follow the format settings: a comma decimal separator ("1,5"),
// dd.mm.yyyy dates, hours without a leading zero, and "True" for a boolean. An ftDate column keeps
// only the day.
TEST(MemTableStorage, FixedTypeRoundTrips) {
  TQMemTable t("T");
  t.FieldDefs().Add("SI", ftSmallint);
  t.FieldDefs().Add("W", ftWord);
  t.FieldDefs().Add("B", ftBoolean);
  t.FieldDefs().Add("F", ftFloat);
  t.FieldDefs().Add("D", ftDate);
  t.FieldDefs().Add("TM", ftTime);
  t.FieldDefs().Add("DT", ftDateTime);
  t.FieldDefs().Add("L", ftLargeint);
  t.Open();
  t.Append();
  t.FieldByName("SI").SetAsInteger(-5);
  t.FieldByName("W").SetAsString("65535");
  t.FieldByName("B").SetAsBoolean(true);
  t.FieldByName("F").SetAsString("1,5");
  t.FieldByName("D").SetAsDateTime(EncodeDateTime(2024, 3, 1, 10, 0, 0, 0));
  t.FieldByName("TM").SetAsString("9:05:07");
  t.FieldByName("DT").SetAsDateTime(EncodeDateTime(2024, 3, 1, 9, 5, 7, 0));
  t.FieldByName("L").SetAsLargeInt(1LL << 40);
  t.Post();
  EXPECT_EQ(t.FieldByName("SI").AsInteger(), -5);
  EXPECT_EQ(t.FieldByName("W").AsInteger(), 65535);
  EXPECT_EQ(t.FieldByName("B").AsString(), "True");
  EXPECT_DOUBLE_EQ(t.FieldByName("F").AsFloat(), 1.5);
  EXPECT_EQ(t.FieldByName("F").AsString(), "1,5");
  EXPECT_EQ(t.FieldByName("D").AsString(), "01.03.2024");  // the time is not stored
  EXPECT_EQ(t.FieldByName("TM").AsString(), "9:05:07");
  EXPECT_EQ(t.FieldByName("DT").AsString(), "01.03.2024 9:05:07");
  EXPECT_EQ(t.FieldByName("L").AsLargeInt(), 1LL << 40);
  // The stored date is the day number of the time stamp.
  int32_t day;
  ASSERT_TRUE(t.FieldByName("D").GetData(&day));
  EXPECT_EQ(day, DateTimeToTimeStamp(EncodeDate(2024, 3, 1)).Date);

  t.Edit();
  // Smallint values are range-checked against -32768..32767 when they are set, not when they are
  // posted.
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("SI").SetAsInteger(40000); }),
            "Значение 40000 недопустимо для поля 'SI': допустимы значения от -32768 до 32767");
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("W").SetAsString("12x"); }),
            "'12x' не является целым числом для поля 'W'");
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("D").SetAsBoolean(true); }),
            "Поле 'D' нельзя прочитать или записать как Boolean");
  t.Cancel();
  // Cancel has returned the table to browse mode, so any field write is refused.
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("SI").SetAsInteger(1); }), "Набор данных не находится в режиме редактирования или вставки");
}

// Persistent fields added with AddField bind to the loaded columns on first access. A mismatch in
// type, in a nonzero size or in the required flag raises, with the table name Q in the message.
// Latin names match regardless of case ("id" finds "ID"), but "ИМЯ" does not find "Имя".
TEST(MemTableFields, BindingRulesAndMessages) {
  // The column table comes from a loader; persistent fields bind to it on first use.
  struct Loader : TQMemTable {
    using TQMemTable::TQMemTable;
    void Load() {
      FFieldDefs.push_back(TMemFieldDef{nullptr, "ID", ftAutoInc, 0, false, fkData, 0, 0});
      FFieldDefs.push_back(TMemFieldDef{nullptr, "Name", ftString, 20, false, fkData, 0, 0});
      FFieldDefs.push_back(TMemFieldDef{nullptr, "Имя", ftString, 20, false, fkData, 0, 0});
      CalcFieldOffset();
      uint8_t* rec = AllocStoredRecord();
      int32_t id = 7;
      std::memcpy(rec + FFieldDefs[0].Offset, &id, 4);
      // Only bit 0 is set, for ID with the value 7; Name and Имя stay null.
      SetNullBit(rec, 0, true);
      AppendStoredRecord(rec);
    }
  };
  struct Case {
    const char* name;
    TFieldType type;
    size_t size;
    bool required;
    std::string error;
  } cases[] = {
      {"id", ftInteger, 0, false, ""},  // integer binds to autoinc, Latin case folds
      {"NAME", ftString, 0, false, ""},  // size 0: no size check
      {"NAME", ftString, 20, false, ""},
      {"NAME", ftInteger, 0, false, "TMemTable.GetFieldOffset(Q): " + Format(res::kColumnTypeMismatch, {"Name"})},
      {"NAME", ftString, 10, false, "TMemTable.GetFieldOffset(Q): " + Format(res::kColumnSizeMismatch, {"Name"})},
      {"NAME", ftString, 20, true,
       "TMemTable.GetFieldOffset(Q): " + Format(res::kColumnRequiredMismatch, {"Name"})},
      {"ИМЯ", ftString, 20, false, "TMemTable.GetFieldOffset(Q): поле ИМЯ не найдено!"},
      {"Имя", ftString, 20, false, ""},
      {"OTHER", ftInteger, 0, false, "TMemTable.GetFieldOffset(Q): поле OTHER не найдено!"},
  };
  for (const auto& c : cases) {
    Loader t("Q");
    t.AddField(c.name, c.type, c.size, fkData, c.required);
    t.Load();
    std::string error;
    try {
      t.Open();
      (void)t.Fields(0).IsNull();
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.name;
  }
  Loader t("Q");
  t.AddField("ID", ftAutoInc);
  t.Load();
  t.Open();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 7);
  // An autoinc field also binds to an integer column.
  EXPECT_TRUE(TQMemTable::FieldTypesMatch(ftAutoInc, ftInteger));
  EXPECT_FALSE(TQMemTable::FieldTypesMatch(ftSmallint, ftInteger));
}

// A lookup field and an unstorable type such as ftBCD both fail in Open. The table stays closed,
// and fields made from definitions are dropped again.
TEST(MemTableFields, LookupAndUnstorableFieldsFailToOpen) {
  TQMemTable t("T");
  t.AddField("A", ftInteger);
  t.AddField("L", ftString, 10, fkLookup);
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "TMemTable.GetFieldOffset(T): Неизвесный тип поля L");
  EXPECT_FALSE(t.Active());
  TQMemTable u("U");
  u.FieldDefs().Add("X", ftBCD);
  EXPECT_EQ(ErrorOf([&] { u.Open(); }), "TMemTable.CalcFieldOffset.GetTypeSize(U): недопустимый тип поля");
  EXPECT_FALSE(u.Active());
  EXPECT_EQ(u.FieldCount(), 0);
}

// Writing "abcde" at position 8 of a 10-byte stream overwrites bytes 8–9 and extends the stream to
// 13 bytes. A new write stream starts empty, so writing at position 3 leaves zeros in bytes 0–2.
// The field shows the content as soon as the stream is destroyed, before Post.
TEST(MemTableBlobs, StreamsWriteReadAndFillGaps) {
  TQMemTable t("T");
  t.FieldDefs().Add("B", ftBlob);
  t.Open();
  t.Append();
  TField& b = t.FieldByName("B");
  {
    auto w = t.CreateBlobStream(b, bmWrite);
    w->Write("0123456789", 10);
    w->SetPosition(8);
    w->Write("abcde", 5);
    EXPECT_EQ(w->Size(), 13u);
  }
  EXPECT_EQ(b.AsString(), "01234567abcde");
  {
    auto w = t.CreateBlobStream(b, bmWrite);  // starts empty
    w->SetPosition(3);
    w->Write("xy", 2);
  }
  EXPECT_EQ(b.AsString(), std::string("\0\0\0xy", 5));  // the gap reads as zeros
  t.Post();
  EXPECT_FALSE(b.IsNull());
  auto r = t.CreateBlobStream(b, bmRead);
  char buf[8] = {};
  // The read asks for 8 bytes but only 5 exist, and it returns the 5.
  EXPECT_EQ(r->Read(buf, sizeof buf), 5u);
  EXPECT_EQ(ErrorOf([&] { r->Write("a", 1); }), "TQMemoryStream.Write: Operation not supported");
  EXPECT_EQ(ErrorOf([&] { t.CreateBlobStream(b, bmReadWrite); }),
            "TQMemoryStream.Create: Mode bmReadWrite not supported");
  // Writing nothing leaves no value.
  t.Edit();
  { auto w = t.CreateBlobStream(b, bmWrite); }
  t.Post();
  // A write stream that writes nothing leaves the field null, even though it held data before.
  EXPECT_TRUE(b.IsNull());
}

TEST(MemTableBlobs, CalculatedBlobUsesItsOwnBitmap) {
  TestTable t("T");
  t.AddField("A", ftInteger);
  TField& memo = t.AddField("CM", ftMemo, 0, fkCalculated);
  t.OnCalcFields = [&](TDataSet&) { memo.SetAsString("calc"); };
  t.Open();
  t.Append();
  t.Post();  // A stays null; the memo's bit must not land on A's bit of the data bitmap
  EXPECT_EQ(memo.AsString(), "calc");
  t.Edit();
  t.Post();  // stores the buffer's data part again
  // Byte 0 is A's data bitmap. Zero here shows the memo's presence bit went to the calculated
  // bitmap and not over A's bit.
  EXPECT_EQ(t.Row(0)[0], 0);
  EXPECT_TRUE(t.FieldByName("A").IsNull());
  EXPECT_FALSE(memo.IsNull());
}

TEST(MemTableBlobs, StreamOutlivingCloseIsHarmless) {
  TQMemTable t("T");
  t.FieldDefs().Add("B", ftBlob);
  t.Open();
  t.Append();
  auto w = t.CreateBlobStream(t.FieldByName("B"), bmWrite);
  w->Write("abc", 3);
  t.Close();
  // Once the table is closed, the stream raises instead of writing. Destroying it afterwards must
  // not throw either.
  EXPECT_EQ(ErrorOf([&] { w->Write("d", 1); }), "TQMemoryStream.Write: the table has been closed");
  w.reset();
}

// --- dataset operations ----------------------------------------------------------------------

TEST(MemTableNavigation, EmptyTable) {
  TestTable t("T");
  Fill(t, {});
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.RecordCount(), 0);
  // RecNo reads 1 even with no rows.
  EXPECT_EQ(t.RecNo(), 1);
  // Navigation on an empty table neither moves nor raises.
  t.Last();
  t.Next();
  t.Prior();
  EXPECT_TRUE(t.Eof() && t.Bof());
  EXPECT_TRUE(t.FieldByName("N").IsNull());
  EXPECT_FALSE(t.GetBookmark().has_value());
  EXPECT_EQ(ErrorOf([&] { t.Delete(); }), "T: Операция невозможна: набор данных пуст");
  // On an empty table Edit has no row to edit, so it switches to insert mode.
  t.Edit();  // on an empty table this inserts
  EXPECT_EQ(t.State(), dsInsert);
  t.FieldByName("N").SetAsInteger(1);
  t.Post();
  EXPECT_EQ(Walk(t), std::vector<int>({1}));
  EXPECT_EQ(t.FRows.size(), 1u);
}

TEST(MemTableNavigation, UnfilteredWalkAndEdges) {
  TestTable t("T");
  Fill(t, {{"a", 10}, {"b", 11}, {"c", 12}});
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.Eof());
  t.Next();
  t.Next();
  EXPECT_FALSE(t.Eof());
  // FCurrentRecord is zero-based and RecNo one-based: after running off the end the index is 2 and
  // RecNo is 3.
  t.Next();  // past the last row: Eof, the record stays on row 2
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 12);
  EXPECT_EQ(t.FCurrentRecord, 2);
  EXPECT_EQ(t.RecNo(), 3);
  t.Last();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "c");
  t.Prior();
  t.Prior();
  EXPECT_EQ(t.RecNo(), 1);
  t.Prior();
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 10);
  t.SetRecNo(2);
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 11);
  // A row number beyond the count is ignored silently, not raised.
  t.SetRecNo(7);  // ignored
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 11);
  EXPECT_EQ(t.RecordCount(), 3);
}

// Insert places the new row before the current one, and after Post the new row is current at the
// old position. With current 1 (N 11) the order becomes 10, 99, 11, 12.
TEST(MemTableEditing, InsertPlacesRowBeforeTheCurrentOne) {
  struct Case {
    int current;
    std::vector<int> after;
  } cases[] = {
      {0, {99, 10, 11, 12}},
      {1, {10, 99, 11, 12}},
      {2, {10, 11, 99, 12}},
  };
  for (const auto& c : cases) {
    TestTable t("T");
    Fill(t, {{"a", 10}, {"b", 11}, {"c", 12}});
    t.SetRecNo(c.current + 1);
    t.Insert();
    t.FieldByName("N").SetAsInteger(99);
    t.Post();
    EXPECT_EQ(t.FieldByName("N").AsInteger(), 99);
    EXPECT_EQ(t.RecNo(), c.current + 1);
    EXPECT_EQ(Walk(t), c.after) << c.current;
  }
}

TEST(MemTableEditing, EditCancelDeleteAndRequired) {
  TestTable t("T");
  Fill(t, {{"a", 10}, {"b", 11}, {"c", 12}});
  t.Next();
  t.Edit();
  t.FieldByName("N").SetAsInteger(50);
  t.Cancel();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 11);
  t.Edit();
  t.FieldByName("N").SetAsInteger(50);
  // Moving the cursor while editing posts the change implicitly, as the later Walk confirms.
  t.Next();  // moving posts the change
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 12);
  EXPECT_EQ(Walk(t), std::vector<int>({10, 50, 12}));

  t.First();
  t.Insert();
  t.Cancel();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 10);
  t.Append();
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 3);

  t.SetRecNo(2);
  // Deleting a middle row makes the following row current; deleting the last makes the previous
  // one current; deleting the only row leaves index -1.
  t.Delete();  // the following row becomes current
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 12);
  t.Delete();  // the last row: the previous one becomes current
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 10);
  t.Delete();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.FCurrentRecord, -1);
  EXPECT_TRUE(t.FRows.empty());

  TQMemTable r("R");
  // The fourth argument marks K as required. Post of a row with K null raises, and the message
  // names the field.
  r.FieldDefs().Add("K", ftInteger, 0, true);
  r.Open();
  r.Append();
  EXPECT_EQ(ErrorOf([&] { r.Post(); }), "R: Поле 'K' должно иметь значение");
  r.FieldByName("K").SetAsInteger(1);
  r.Post();
  EXPECT_EQ(r.RecordCount(), 1);
}

// When filtered, RecordCount and SetRecNo count visible rows, but RecNo reports the stored row
// number. The row with N = 2 is stored third, so RecNo is 3, while SetRecNo(3) goes to the third
// visible row, N = 5.
TEST(MemTableNavigation, FilteredWalkLastRecNoAndCount) {
  TestTable t("T");
  Fill(t, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}});
  t.SetFilter("N = 0 OR N = 2 OR N = 5");
  t.SetFiltered(true);
  EXPECT_EQ(Walk(t), std::vector<int>({0, 2, 5}));
  EXPECT_EQ(t.RecordCount(), 3);
  t.Last();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 5);
  t.Prior();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);
  EXPECT_EQ(t.RecNo(), 3);  // the stored row number, also when filtered
  t.First();
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 5);
  t.SetRecNo(4);  // only three rows pass
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 5);

  // Hidden rows at the end: Last stops on the last visible one.
  t.SetFilter("N < 3");
  t.Last();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);
  EXPECT_TRUE(t.Eof());
  t.Next();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);
  EXPECT_EQ(t.RecNo(), 3);

  // Nothing passes: the table reads as empty.
  t.SetFilter("N > 100");
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.Eof() && t.Bof());
  EXPECT_EQ(t.RecordCount(), 0);

  // A blank filter filters nothing.
  t.SetFilter("   ");
  EXPECT_EQ(t.RecordCount(), 6);
  t.OnFilterRecord = [](TDataSet& ds, bool& accept) { accept = ds.FieldByName("N").AsInteger() % 2 == 1; };
  t.Refresh();
  EXPECT_EQ(Walk(t), std::vector<int>({1, 3, 5}));
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 6);
}

TEST(MemTableNavigation, ReadRowsInPlaceLeavesCursorAndFilterAlone) {
  TestTable t("T");
  t.AddField("NAME", ftString, 10);
  t.AddField("N", ftInteger);
  TField& twice = t.AddField("TWICE", ftInteger, 0, fkCalculated);
  t.OnCalcFields = [&](TDataSet& ds) { twice.SetAsInteger(ds.FieldByName("N").AsInteger() * 2); };
  t.Open();
  for (int n = 0; n < 5; ++n) {
    t.Append();
    t.FieldByName("NAME").SetAsString(std::string(1, static_cast<char>('a' + n)));
    t.FieldByName("N").SetAsInteger(n);
    t.Post();
  }
  t.SetFilter("N > 0");
  t.SetFiltered(true);
  t.First();
  // First skips the hidden row "a" and lands on "b"; Next then moves to "c".
  t.Next();  // on "c"

  std::vector<std::pair<std::string, int>> seen;
  const auto read = [&](int32_t) { seen.push_back({t.FieldByName("NAME").AsString(), twice.AsInteger()}); };
  // Stored row numbers, also of a row the filter hides; rows outside the table are skipped.
  const std::vector<int32_t> rows = {4, 0, -1, 2, 5};
  t.ReadRows(rows, read);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"e", 8}, {"a", 0}, {"c", 4}}));
  // After reading, the cursor and the calculated value are back on "c" with 4, and the filter
  // still hides "a".
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "c");
  EXPECT_EQ(twice.AsInteger(), 4);
  EXPECT_EQ(t.RecordCount(), 4);

  seen.clear();
  t.ReadAllRows(read);
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.front().first, "a");
  EXPECT_EQ(seen.back(), (std::pair<std::string, int>{"e", 8}));
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "c");
  EXPECT_EQ(Walk(t), std::vector<int>({1, 2, 3, 4}));
}

TEST(MemTableNavigation, RecNoAfterAFilteredWalkRanOffEitherEnd) {
  // Hidden rows at both ends: the last Next (or Prior) scans past them and finds nothing, and the
  // table stays on the last visible row.
  TestTable t("T");
  Fill(t, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}});
  t.SetFilter("N = 2 OR N = 3");
  t.SetFiltered(true);
  t.First();
  while (!t.Eof()) t.Next();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 3);
  // RecNo 4 is the stored number of N = 3, the last visible row.
  EXPECT_EQ(t.RecNo(), 4);
  // A bookmark of a hidden row is refused; the table stays where it was.
  t.GotoBookmark(TBookmark(5));
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 3);
  EXPECT_EQ(t.RecNo(), 4);

  t.Last();
  while (!t.Bof()) t.Prior();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);
  EXPECT_EQ(t.RecNo(), 3);
  t.GotoBookmark(TBookmark(0));
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);
  EXPECT_EQ(t.RecNo(), 3);
}

// Locate first posts a pending edit or insert, so it searches the stored rows including that
// change, and leaves the table in browse mode.
TEST(MemTableLocate, APendingEditOrInsertIsPostedBeforeTheSearch) {
  TestTable t("T");
  Fill(t, {{"a", 0}, {"b", 1}, {"c", 2}});
  // An edited value is found where it was written.
  t.SetRecNo(2);
  t.Edit();
  t.FieldByName("N").SetAsInteger(42);
  EXPECT_TRUE(t.Locate("N", Variant::Integer(42), 0));
  EXPECT_EQ(t.State(), dsBrowse);
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "b");
  // An inserted row is stored first, and found.
  t.First();
  t.Insert();
  t.FieldByName("NAME").SetAsString("new");
  t.FieldByName("N").SetAsInteger(77);
  EXPECT_TRUE(t.Locate("N", Variant::Integer(77), 0));
  EXPECT_EQ(t.FieldByName("NAME").AsString(), "new");
  // Insert at the first row stored the new row at index 0, so there are now four rows.
  EXPECT_EQ(t.RecordCount(), 4);
  EXPECT_FALSE(t.Locate("N", Variant::Integer(1), 0));  // the edit replaced it
}

TEST(MemTableBookmarks, FilteredAndOutOfRange) {
  TestTable t("T");
  Fill(t, {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}});
  t.SetRecNo(3);
  TBookmark b2 = t.GetBookmark();
  // A bookmark is the zero-based stored index, so RecNo 3 gives bookmark 2.
  ASSERT_EQ(b2, TBookmark(2));
  t.First();
  t.GotoBookmark(b2);
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);

  t.SetFilter("N <> 2");
  t.SetFiltered(true);
  t.Next();  // on row 1
  // A bookmark to a hidden row is refused without raising, while an index no row has raises, with
  // the number in the message.
  t.GotoBookmark(b2);  // row 2 is hidden: refused, nothing moves
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 1);
  t.GotoBookmark(TBookmark(3));
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 3);
  EXPECT_EQ(ErrorOf([&] { t.GotoBookmark(TBookmark(9)); }),
            "TQMemTable.InternalGotoBookmark(T): BookMark 9 not found");
  EXPECT_EQ(ErrorOf([&] { t.GotoBookmark(TBookmark(-1)); }),
            "TQMemTable.InternalGotoBookmark(T): BookMark -1 not found");

  struct Case {
    TBookmark a, b;
    int result;
  } cases[] = {{{}, {}, 0}, {1, {}, 1}, {{}, 1, -1}, {1, 2, -1}, {2, 2, 0}, {3, 2, 1}};
  // An empty bookmark sorts before any set one, two empties compare equal, and set ones compare by
  // index.
  for (const auto& c : cases) EXPECT_EQ(t.CompareBookmarks(c.a, c.b), c.result);
}

namespace {

// A table of the pass-event shape with the rows given.
struct Pass {
  int day;  // of March 2024
  int hour;
  int employee;
};

// Each pass stores DATA as the day at midnight and TIMEVAL as that day plus the hour, with MODE 1
// and a fixed NAME.
void FillPasses(TQMemTable& t, const std::vector<Pass>& passes) {
  std::vector<testcommon::Row> rows;
  for (const auto& p : passes) {
    rows.push_back({Variant::DateTime(EncodeDate(2024, 3, p.day)),
                    Variant::DateTime(EncodeDateTime(2024, 3, p.day, p.hour, 0, 0, 0)),
                    Variant::Integer(p.employee), Variant::Integer(1), Variant::String("Дверь")});
  }
  testcommon::LoadRows(t,
                       {{"DATA", ftDate}, {"TIMEVAL", ftDateTime}, {"HOZORGAN", ftInteger},
                        {"MODE", ftInteger}, {"NAME", ftString, 20}},
                       rows);
}

// Packs each visible row as employee*100+hour: employee 12 at hour 8 gives 1208, and 70000 at hour
// 9 gives 7000009.
std::vector<int> Hours(TQMemTable& t) {
  std::vector<int> hours;
  for (t.First(); !t.Eof(); t.Next()) {
    int h, m, s, ms;
    DecodeTime(t.FieldByName("TIMEVAL").AsDateTime(), h, m, s, ms);
    hours.push_back(t.FieldByName("HOZORGAN").AsInteger() * 100 + h);
  }
  return hours;
}

// Formats one int into a printf pattern through a 128-byte buffer; snprintf cuts longer results.
std::string Format(const char* pattern, int a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, a);
  return buf;
}

}  // namespace

TEST(MemTableFilter, SystemFilters) {
  TQMemTable t("PassEvents");
  FillPasses(t, {{1, 8, 12}, {1, 9, 13}, {1, 18, 12}, {2, 8, 12}, {2, 9, 70000}, {3, 7, 12}});
  t.SetFiltered(false);
  t.SetFilter(Format("HOZORGAN = %d", 12));
  t.SetFiltered(true);
  EXPECT_EQ(Hours(t), std::vector<int>({1208, 1218, 1208, 1207}));

  t.SetFiltered(false);
  t.SetFilter(Format("HOZORGAN = %d", 70000));
  t.SetFiltered(true);
  EXPECT_EQ(Hours(t), std::vector<int>({7000009}));

  const std::string day = DateToStr(EncodeDate(2024, 3, 1));
  t.SetFiltered(false);
  t.SetFilter("DATA = " + day + Format(" AND HOZORGAN = %d", 12));
  t.SetFiltered(true);
  EXPECT_EQ(Hours(t), std::vector<int>({1208, 1218}));
  // Changing the filter while Filtered is on re-filters at once: only the 2 March pass of employee
  // 12 remains.
  t.SetFilter("DATA = " + DateToStr(EncodeDate(2024, 3, 2)) + Format(" AND HOZORGAN = %d", 12));
  EXPECT_EQ(Hours(t), std::vector<int>({1208}));
}

TEST(MemTableFilter, IdsQuotedIdsAndNullText) {
  TQMemTable t("Reasons");
  t.FieldDefs().Add("ID", ftInteger);
  t.FieldDefs().Add("EmployeeID", ftInteger);
  t.FieldDefs().Add("X", ftString, 10);
  t.Open();
  struct Row {
    int id, employee;
    const char* x;  // nullptr: null
  } rows[] = {{1, 12, ""}, {2, 13, "a"}, {3, 12, nullptr}, {4, 12, "b"}};
  for (const auto& r : rows) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(r.id);
    t.FieldByName("EmployeeID").SetAsInteger(r.employee);
    if (r.x) t.FieldByName("X").SetAsString(r.x);
    t.Post();
  }
  auto ids = [&](const std::string& filter) { return FilteredIds(t, filter); };
  EXPECT_EQ(ids(Format("ID = %d", 2)), std::vector<int>({2}));
  // The quoted "12" compares with the integer column as a number. Rows 1, 3 and 4 have employee
  // 12.
  EXPECT_EQ(ids(Format("EmployeeID = \"%d\"", 12)), std::vector<int>({1, 3, 4}));
  EXPECT_EQ(ids("X = NULL"), std::vector<int>({1, 3}));  // the empty text reads as Null
  EXPECT_EQ(ids("X <> NULL"), std::vector<int>({2, 4}));
  // Field names in a filter match regardless of Latin case, and OR keeps rows 1 and 4.
  EXPECT_EQ(ids("x = 'b' or id = 1"), std::vector<int>({1, 4}));
}

TEST(MemTableFilter, QuotedDatesAndEmptyMemos) {
  TQMemTable t("Reasons");
  testcommon::LoadRows(t, {{"ID", ftInteger}, {"DATESTART", ftDate}, {"COMMENTS", ftMemo}},
                       {{Variant::Integer(1), Variant::DateTime(EncodeDate(2024, 2, 29)), Variant::String("")},
                        {Variant::Integer(2), Variant::DateTime(EncodeDate(2024, 3, 1)), Variant::String("a")},
                        {Variant::Integer(3), Variant::DateTime(EncodeDate(2024, 3, 2)), Variant()}});
  auto ids = [&](const std::string& filter) { return FilteredIds(t, filter); };
  // A quoted date against a date field compares as a date, in either quote.
  EXPECT_EQ(ids("DATESTART = '01.03.2024'"), std::vector<int>({2}));
  EXPECT_EQ(ids("DATESTART >= \"01.03.2024\""), std::vector<int>({2, 3}));
  // The bound is 1 March at noon, so Feb 29 and 1 March at midnight fall below it, and 2 March
  // does not.
  EXPECT_EQ(ids("DATESTART < '1.3.2024 12:00'"), std::vector<int>({1, 2}));
  // An empty memo reads as Null, like an empty text.
  EXPECT_EQ(ids("COMMENTS = NULL"), std::vector<int>({1, 3}));
  EXPECT_EQ(ids("COMMENTS <> NULL"), std::vector<int>({2}));
  // A filter written over several lines.
  EXPECT_EQ(ids("ID >= 2\r\n\tAND\r\n\tCOMMENTS = NULL"), std::vector<int>({3}));
}

// Comparisons of whole-number, date and date-time fields with numbers and dates, the field on
// either side, with a null in each column: the rows every operator keeps.
TEST(MemTableFilter, FieldsAgainstNumbersAndDatesByEveryOperator) {
  TQMemTable t("Passes");
  const TDateTime march1 = EncodeDate(2024, 3, 1), march2 = EncodeDate(2024, 3, 2);
  testcommon::LoadRows(
      t, {{"ID", ftInteger}, {"N", ftInteger}, {"D", ftDate}, {"DT", ftDateTime}},
      {{Variant::Integer(1), Variant::Integer(5), Variant::DateTime(march1),
        Variant::DateTime(march1 + EncodeTime(9, 0, 0, 0))},
       {Variant::Integer(2), Variant::Integer(7), Variant::DateTime(march2),
        Variant::DateTime(march1 + EncodeTime(18, 30, 0, 0))},
       {Variant::Integer(3), Variant(), Variant::DateTime(march1), Variant()},
       {Variant::Integer(4), Variant::Integer(-2), Variant(), Variant::DateTime(march2)}});
  auto ids = [&](const std::string& filter) { return FilteredIds(t, filter); };
  const struct {
    const char* filter;
    std::vector<int> rows;
  } cases[] = {
      {"N = 5", {1}},
      {"5 = N", {1}},
      {"N < 6", {1, 4}},  // a null is neither below nor above a number
      {"6 > N", {1, 4}},
      {"N <= 5", {1, 4}},
      {"5 >= N", {1, 4}},
      {"N > 5", {2}},
      {"5 < N", {2}},
      {"N >= 7", {2}},
      {"7 <= N", {2}},
      {"N <> 5", {2, 3, 4}},  // but it differs from one
      {"5 <> N", {2, 3, 4}},
      {"NOT N = 5", {2, 3, 4}},
      {"N > -3 AND N < 6", {1, 4}},
      {"N = 7 OR D = 01.03.2024", {1, 2, 3}},
      {"D = 01.03.2024", {1, 3}},
      {"D < 02.03.2024", {1, 3}},
      {"D <> 01.03.2024", {2, 4}},
      {"DT > 01.03.2024", {1, 2, 4}},  // a date is its midnight
      {"DT < 02.03.2024", {1, 2}},
      {"02.03.2024 = DT", {4}},
      {"D = 01.03.2024 AND ID >= 3", {3}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.filter), c.rows) << c.filter;
}

// ScopedClock pins today's date, so texts whose reading depends on it give the same value on every
// run. The expected value comes from TryTextToDateTime, and the field setter, Locate, the filter
// and the parameter must all agree with it.
TEST(MemTableDates, EveryTextTakesTheOneDateReading) {
  // A field's text setter, a Locate key, a query parameter and a filter constant read a date text
  // alike; these are texts two readers once disagreed on.
  testcommon::ScopedClock clock(EncodeDate(2026, 6, 15));
  for (const char* text : {"25.12.0004", "9:05 PM", "25.12.2004 10:15 word", "12,5", "01.03.24"}) {
    TDateTime expected = 0;
    ASSERT_TRUE(platform::TryTextToDateTime(text, expected)) << text;
    TQMemTable t("T");
    t.FieldDefs().Add("DT", ftDateTime);
    t.Open();
    t.Append();
    t.FieldByName("DT").SetAsString(text);
    t.Post();
    EXPECT_EQ(t.FieldByName("DT").AsDateTime(), expected) << text;
    EXPECT_TRUE(t.Locate("DT", Variant::String(text), 0)) << text;
    t.SetFilter(std::string("DT = '") + text + "'");
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 1) << text;

    TParams params;
    params.CreateParam(ftDateTime, "P", ptInput).SetValue(Variant::String(text));
    EXPECT_EQ(params.ParamByName("P").AsDateTime(), expected) << text;
  }
}

// OnFilterError is called once per scan that meets failing rows, not once per row, and each
// failing row is rejected. A Null verdict also rejects a row but reports nothing.
TEST(MemTableFilter, FailingRowsAreRejectedAndReportedOncePerScan) {
  TQMemTable t("T");
  t.FieldDefs().Add("NAME", ftString, 10);
  t.FieldDefs().Add("N", ftInteger);
  t.FieldDefs().Add("B", ftBoolean);
  t.Open();
  const char* names[] = {"a", "b", "12", "c"};
  for (int i = 0; i < 4; ++i) {
    t.Append();
    t.FieldByName("NAME").SetAsString(names[i]);
    t.FieldByName("N").SetAsInteger(i);
    if (i != 3) t.FieldByName("B").SetAsBoolean(i % 2 == 0);
    t.Post();
  }
  std::vector<std::string> errors;
  t.OnFilterError = [&](TQMemTable&, const std::string& m) { errors.push_back(m); };
  t.SetFiltered(true);
  // Clears anything reported while filtering was switched on with no filter text yet.
  errors.clear();

  // A field the table lacks: every row fails; one report per scan.
  t.SetFilter("NOSUCH = 1");
  EXPECT_TRUE(t.IsEmpty());
  ASSERT_EQ(errors.size(), 1u);  // setting the filter is one scan, however many rows it reads
  EXPECT_EQ(errors[0], "T: " + Format(res::kFieldNotFound, {"NOSUCH"}));
  errors.clear();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(errors.size(), 1u);

  // Texts that are no numbers cannot be compared with one: those rows fail, "12" passes.
  errors.clear();
  t.SetFilter("NAME = 12");
  errors.clear();
  // Only "12" converts to a number. "a", "b" and "c" fail, and the scan reports that once.
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(errors.size(), 1u);
  t.First();
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 2);

  // A Null verdict rejects the row: B is null in row 3.
  errors.clear();
  t.SetFilter("B");
  EXPECT_EQ(t.RecordCount(), 2);  // rows 0 and 2 hold True
  t.SetFilter("NOT B");
  EXPECT_EQ(t.RecordCount(), 1);  // row 1; NOT Null is Null
  EXPECT_TRUE(errors.empty());
}

TEST(MemTableFilter, SyntaxErrorKeepsThePreviousFilter) {
  TQMemTable t("T");
  Fill(t, {{"a", 1}, {"b", 2}, {"c", 3}});
  t.SetFilter("N >= 2");
  t.SetFiltered(true);
  // The message carries the position, 4, of the second "=". The old text and its rows stay in
  // effect.
  std::string error = ErrorOf([&] { t.SetFilter("N = = 1"); });
  EXPECT_EQ(error, Format(res::kFilterTwoBinary, {4}));
  EXPECT_EQ(t.Filter(), "N >= 2");
  EXPECT_EQ(Walk(t), std::vector<int>({2, 3}));
  // A text ending with an operator gives no tree: nothing is filtered.
  t.SetFilter("N =");
  EXPECT_EQ(Walk(t), std::vector<int>({1, 2, 3}));

  TQMemTable closed("C");
  // Filtering a closed table is refused, and the message is prefixed with the table name.
  EXPECT_EQ(ErrorOf([&] { closed.SetFiltered(true); }),
            "C: " + std::string(res::kDataSetClosed));
}

// Keys are separated by ";", spaces allowed. Case folding covers Cyrillic, so "ёжик" finds "ЁЖИК",
// and a string key "4" finds the integer 4. A partial empty key matches the first row, and
// ftLargeint and calculated fields cannot be keys.
TEST(MemTableLocate, KeysOptionsAndErrors) {
  TestTable t("T");
  t.FieldDefs().Add("LAST", ftString, 20);
  t.FieldDefs().Add("FIRST", ftString, 20);
  t.FieldDefs().Add("N", ftInteger);
  t.FieldDefs().Add("BIG", ftLargeint);
  t.Open();
  struct Row {
    const char* last;
    const char* first;
    int n;  // -1: null
  } rows[] = {{"ПЕТРОВ", "ИВАН", 1}, {"SMITH", "JOHN", -1}, {"Сидоров", "Пётр", 3}, {"ПЕТРОВ", "ЁЖИК", 4}};
  for (const auto& r : rows) {
    t.Append();
    t.FieldByName("LAST").SetAsString(r.last);
    t.FieldByName("FIRST").SetAsString(r.first);
    if (r.n >= 0) t.FieldByName("N").SetAsInteger(r.n);
    t.Post();
  }
  auto found = [&](const std::string& keys, std::vector<Variant> values, TLocateOptions o) {
    t.First();
    // Returns the zero-based index of the row found, or -1. Each search starts from First.
    return t.Locate(keys, values, o) ? static_cast<int>(t.FCurrentRecord) : -1;
  };
  using V = Variant;
  EXPECT_EQ(found("LAST; FIRST", {V::String("петров"), V::String("ёжик")}, loCaseInsensitive), 3);
  EXPECT_EQ(found("LAST; FIRST", {V::String("петров"), V::String("ёжик")}, 0), -1);
  EXPECT_EQ(found("last", {V::String("smith")}, loCaseInsensitive), -1);  // Latin is not folded
  EXPECT_EQ(found("LAST", {V::String("SMITH")}, 0), 1);
  EXPECT_EQ(found("N", {V()}, 0), 1);  // Null finds the first null
  EXPECT_EQ(found("N", {V::Integer(3)}, 0), 2);
  EXPECT_EQ(found("N", {V::String("4")}, 0), 3);
  EXPECT_EQ(found("LAST", {V::String("Си")}, loPartialKey), 2);
  EXPECT_EQ(found("LAST", {V::String("Си")}, 0), -1);
  EXPECT_EQ(found("LAST", {V::String("си")}, loPartialKey | loCaseInsensitive), 2);
  EXPECT_EQ(found("LAST", {V::String("")}, loPartialKey), 0);

  // Not found: the record stays where it was.
  t.SetRecNo(3);
  // A search that finds nothing leaves the record where it was.
  EXPECT_FALSE(t.Locate("N", V::Integer(99), 0));
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 3);

  // With a filter only visible rows take part.
  t.SetFilter("N <> 1");
  t.SetFiltered(true);
  // With the filter, row 0 (N = 1) is hidden, so the first visible ПЕТРОВ is row 3.
  EXPECT_EQ(found("LAST", {V::String("ПЕТРОВ")}, 0), 3);
  t.SetFiltered(false);

  EXPECT_EQ(ErrorOf([&] { t.Locate("BIG", V::Integer(1), 0); }),
            "TQMemTable.Locate.GetFieldSize(T): Неизвесный тип поля");
  EXPECT_EQ(ErrorOf([&] { t.Locate("NOPE", V::Integer(1), 0); }), "T: " + Format(res::kFieldNotFound, {"NOPE"}));
  EXPECT_EQ(ErrorOf([&] { t.Locate("N;LAST", V::Integer(1), 0); }), "Ключевых значений меньше, чем ключевых полей");
}

namespace {
// Logs each notice as text in the order it arrives, so a check can compare the whole sequence.
struct Recorder : IDataSetObserver {
  std::vector<std::string> log;
  void DataSetReset(TDataSet&) override { log.push_back("reset"); }
  void RowAdded(TDataSet&, int32_t r) override { log.push_back("add " + std::to_string(r)); }
  void RowChanged(TDataSet&, int32_t r) override { log.push_back("change " + std::to_string(r)); }
  void RowDeleted(TDataSet&, int32_t r) override { log.push_back("delete " + std::to_string(r)); }
  void ControlsDisabled(TDataSet&) override { log.push_back("disabled"); }
  void ControlsEnabled(TDataSet&) override { log.push_back("enabled"); }
};
}  // namespace

// Loading gives one reset, then an add per row. Inserting at the first row reports index 0.
// DisableControls nests: notices wait until the last EnableControls, which sends enabled and then
// one reset for everything missed. After RemoveObserver, Close reports nothing.
TEST(MemTableObservers, RowNoticesAndDisabledControls) {
  TQMemTable t("T");
  Recorder rec;
  t.AddObserver(&rec);
  Fill(t, {{"a", 1}, {"b", 2}});
  EXPECT_EQ(rec.log, std::vector<std::string>({"reset", "add 0", "add 1"}));
  rec.log.clear();
  t.Insert();
  t.FieldByName("N").SetAsInteger(0);
  t.Post();
  t.Edit();
  t.FieldByName("N").SetAsInteger(5);
  t.Post();
  t.Delete();
  EXPECT_EQ(rec.log, std::vector<std::string>({"add 0", "change 0", "delete 0"}));
  rec.log.clear();
  t.DisableControls();
  t.DisableControls();
  t.Append();
  t.Post();
  t.EnableControls();
  EXPECT_EQ(rec.log, std::vector<std::string>({"disabled"}));
  t.EnableControls();
  EXPECT_EQ(rec.log, std::vector<std::string>({"disabled", "enabled", "reset"}));
  EXPECT_FALSE(t.ControlsDisabled());
  t.RemoveObserver(&rec);
  rec.log.clear();
  t.Close();
  EXPECT_TRUE(rec.log.empty());
}

// Fields added with AddField are persistent: they survive Close with their label and Visible flag,
// and reopening brings back no rows. Integer fields align to the right. Adding a field to an open
// table, or counting rows of a closed one, raises.
TEST(MemTableLifecycle, ReopenStartsEmptyAndPersistentFieldsStay) {
  TQMemTable t("T");
  TField& n = t.AddField("N", ftInteger);
  n.SetDisplayLabel("Номер");
  n.Visible = false;
  t.Open();
  EXPECT_EQ(t.FieldDefs().Count(), 1);
  t.Append();
  n.SetAsInteger(1);
  t.Post();
  t.Close();
  EXPECT_EQ(t.FieldCount(), 1);  // persistent fields outlive closing
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  // FieldByName matches the Latin name regardless of case and returns the same field object after
  // reopening.
  EXPECT_EQ(&t.FieldByName("n"), &n);
  EXPECT_EQ(n.DisplayLabel(), "Номер");
  EXPECT_EQ(n.Alignment, taRightJustify);
  EXPECT_EQ(ErrorOf([&] { t.AddField("M", ftInteger); }), "T: Операция невозможна: набор данных открыт");
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("Z"); }), "T: Поле 'Z' не найдено");
  t.Close();
  EXPECT_EQ(ErrorOf([&] { t.RecordCount(); }), "T: Операция невозможна: набор данных закрыт");
}

TEST(MemTableLocate, CalculatedKeyIsRefused) {
  // A calculated value lives only in record buffers: a stored row has nothing to compare.
  TQMemTable t("T");
  t.AddField("A", ftInteger);
  TField& c = t.AddField("C", ftInteger, 0, fkCalculated);
  t.OnCalcFields = [&](TDataSet&) { c.SetAsInteger(1); };
  t.Open();
  t.Append();
  t.Post();
  // The calculated key fails in the same size lookup as ftLargeint, with the same message.
  EXPECT_EQ(ErrorOf([&] { t.Locate("C", Variant::Integer(1), 0); }),
            "TQMemTable.Locate.GetFieldSize(T): Неизвесный тип поля");
}
