/*
 * Keeps a table's rows in memory as fixed-size records from a TRecordPool, with texts and blobs
 * held as shared, reference-counted TValueBlocks that records point to. CalcFieldOffset lays out
 * each record on open: a presence bitmap and the data values, which stored rows hold, then a
 * second bitmap and the calculated values, which only record buffers hold, followed by a 4-byte
 * bookmark and a 1-byte flag. Navigation, counting and Locate walk FRows by index through
 * FCurrentRecord. To filter, RecordFilter switches to dsFilter and points FFilterRecord at a row,
 * so field reads through GetActiveRecBuf see that row. Every copy of a record adds references to
 * its blocks, and every release drops them.
 */
#include "client/UQMemTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "client/UQFilterParser.h"
#include "platform/Cp1251.h"
#include "platform/DateText.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace client {

using namespace platform;

// --- value blocks ----------------------------------------------------------------------------

TValueBlock* TValueBlock::Create(const void* bytes, size_t length) {
  // The block header keeps the length in 32 bits, so a longer value is refused here rather than
  // cut short.
  if (length > std::numeric_limits<uint32_t>::max())
    throw EDatabaseError(platform::Format(res::kValueTooLong, {std::to_string(length)}));
  // A heap block: a null owner ahead of the header tells Release to free it alone.
  void* mem = std::malloc(TValueArena::kPrefix + sizeof(TValueBlock) + length);
  if (!mem) throw std::bad_alloc();
  // The prefix ahead of the header is the owner slot; zeroing it records a null owner, which
  // Release takes as a heap block and frees with std::free.
  std::memset(mem, 0, TValueArena::kPrefix);
  auto* block = reinterpret_cast<TValueBlock*>(static_cast<char*>(mem) + TValueArena::kPrefix);
  block->RefCount = 1;
  block->Length = static_cast<uint32_t>(length);
  // With no source bytes the value is zero-filled, which the blob stream relies on to read a gap
  // left by a write past the end as zeros.
  if (length) {
    if (bytes) std::memcpy(block->Bytes(), bytes, length);
    else std::memset(block->Bytes(), 0, length);
  }
  return block;
}

// Drops one reference, and on the last one reads the owner from the prefix: a chunk gets
// FreeBlock, which counts the chunk down, and a null owner means a heap block. The caller's
// pointer is nulled in every case, also when other holders still keep the block alive.
void TValueBlock::Release(TValueBlock*& block) {
  if (block && --block->RefCount == 0) {
    char* start = reinterpret_cast<char*>(block) - TValueArena::kPrefix;
    void* chunk;
    std::memcpy(&chunk, start, sizeof chunk);
    if (chunk) TValueArena::FreeBlock(chunk, block);
    else std::free(start);
  }
  block = nullptr;
}

namespace {

// Slots are read and written through memcpy because value offsets follow a bitmap of any byte
// count, so a pointer slot can sit at an odd offset such as 1.
TValueBlock* LoadBlock(const uint8_t* slot) {
  TValueBlock* b;
  std::memcpy(&b, slot, sizeof b);
  return b;
}

void StoreBlock(uint8_t* slot, TValueBlock* b) { std::memcpy(slot, &b, sizeof b); }

// Texts and blobs: a record holds a reference to a shared TValueBlock.
bool IsBlockType(TFieldType t) { return IsStringType(t) || IsBlobType(t); }

// Upper case of the Cyrillic lower-case letters (а..я, ё) in UTF-8; every other byte stays.
// Both forms take two bytes, so the length never changes.
void FoldCyrillic(std::string& s) {
  // Lower-case а..п are D0 B0..BF and lose 0x20 from the second byte (D0 B0 "а" becomes D0 90
  // "А"); р..я are D1 80..8F and become D0 A0..AF; ё (D1 91) becomes Ё (D0 81). After a match the
  // second byte is skipped.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b0 == 0xD0 && b1 >= 0xB0 && b1 <= 0xBF) {
      s[i + 1] = static_cast<char>(b1 - 0x20);
      ++i;
    } else if (b0 == 0xD1 && b1 >= 0x80 && b1 <= 0x8F) {
      s[i] = static_cast<char>(0xD0);
      s[i + 1] = static_cast<char>(b1 + 0x20);
      ++i;
    } else if (b0 == 0xD1 && b1 == 0x91) {
      s[i] = static_cast<char>(0xD0);
      s[i + 1] = static_cast<char>(0x81);
      ++i;
    }
  }
}

// Only ASCII letters are raised; every other byte, Cyrillic included, stays, so name lookups
// through it ignore Latin case only.
std::string UpperLatin(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A date is stored as a 4-byte day number and turned into a date-time through a timestamp whose
// time part is 0.
TDateTime StoredDate(const uint8_t* p) {
  int32_t day;
  std::memcpy(&day, p, 4);
  return TimeStampToDateTime(TTimeStamp{0, day});
}

// A time is stored as milliseconds since midnight; dividing by the milliseconds of a day gives the
// fraction of a day, so half a day's milliseconds gives 0.5.
TDateTime StoredTime(const uint8_t* p) {
  int32_t ms;
  std::memcpy(&ms, p, 4);
  return static_cast<double>(ms) / kMSecsPerDay;
}

// A date-time is stored as a double count of milliseconds; a count that MSecsToTimeStamp rejects
// raises rather than giving a date.
TDateTime StoredDateTime(const uint8_t* p) {
  double msecs;
  std::memcpy(&msecs, p, 8);
  TTimeStamp ts;
  if (!MSecsToTimeStamp(msecs, ts)) throw EVariantError(std::string(res::kBadStoredDateTime));
  return TimeStampToDateTime(ts);
}

}  // namespace

// --- blob stream -----------------------------------------------------------------------------

TQMemoryStream::TQMemoryStream(TQMemTable& table, TField& field, uint8_t* slot, uint8_t* nullBits,
                               size_t bitIndex, TBlobStreamMode mode)
    : Table(&table), Field(&field), Mode(mode), Slot(slot), NullBits(nullBits), BitIndex(bitIndex) {
  // A null slot gives a stream bound to no record: reading it gives nothing, and Write refuses it.
  if (mode == bmReadWrite) throw EDatabaseError("TQMemoryStream.Create: Mode bmReadWrite not supported");
  if (!slot) return;
  TValueBlock* current = LoadBlock(slot);
  // A read stream takes its own reference, so its bytes stay valid while the field is changed or
  // the row released.
  if (mode == bmRead) {
    Block = current;
    TValueBlock::AddRef(Block);
  } else {
    // The stream starts empty; the slot is cleared at once so nothing reads the dropped block.
    TValueBlock::Release(current);
    StoreBlock(slot, nullptr);
  }
}

// A write stream commits on destruction: its block's reference moves into the slot, and the
// presence bit follows the block, so a write stream that wrote nothing leaves the field null. A
// detached stream (Slot cleared by InternalClose) writes nothing and only releases its block.
TQMemoryStream::~TQMemoryStream() {
  if (Mode == bmWrite && Slot) {
    StoreBlock(Slot, Block);
    TQMemTable::SetNullBit(NullBits, BitIndex, Block != nullptr);
    auto& streams = Table->FStreams;
    // The stream leaves the table's list before FieldChanged, so a close inside that notification
    // does not detach a stream that is being destroyed.
    streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
    Table->FieldChanged(*Field);
  } else {
    TValueBlock::Release(Block);
  }
}

// Called when the table closes, so the destructor does not write into buffers that no longer
// exist.
void TQMemoryStream::Detach() {
  Slot = nullptr;
  NullBits = nullptr;
}

size_t TQMemoryStream::Read(void* buffer, size_t count) {
  size_t size = Size();
  if (position_ >= size || count == 0) return 0;
  size_t n = std::min(count, size - position_);
  std::memcpy(buffer, Block->Bytes() + position_, n);
  position_ += n;
  return n;
}

// Each write builds a new block and drops the old one, so a reader still holding the old block
// keeps its bytes. For example, length 10, position 12 and 3 bytes give a block of 15 whose bytes
// 10 and 11 are zero, and the position becomes 15.
size_t TQMemoryStream::Write(const void* buffer, size_t count) {
  if (Mode != bmWrite) throw EDatabaseError("TQMemoryStream.Write: Operation not supported");
  if (!Slot) throw EDatabaseError("TQMemoryStream.Write: the table has been closed");
  if (count == 0) return 0;
  size_t oldLength = Size();
  // Rejects a position and count whose sum would overflow size_t.
  if (position_ > std::numeric_limits<size_t>::max() - count)
    throw EDatabaseError("TQMemoryStream.Write: Operation not supported");
  size_t newLength = std::max(oldLength, position_ + count);
  // A fresh zero-filled block, so a gap left by a write past the end reads as zeros.
  TValueBlock* fresh = TValueBlock::Create(nullptr, newLength);
  if (oldLength) std::memcpy(fresh->Bytes(), Block->Bytes(), oldLength);
  std::memcpy(fresh->Bytes() + position_, buffer, count);
  TValueBlock::Release(Block);
  Block = fresh;
  position_ += count;
  return count;
}

// --- table -----------------------------------------------------------------------------------

// One filter error report per scan: a public operation, however many rows it reads.
void TQMemTable::BeginScan() {
  // Scans nest; only the outermost one clears the flag, so an inner public call made during a scan
  // does not bring a second report.
  if (FScanDepth++ == 0) FScanErrorReported = false;
}

void TQMemTable::EndScan() { --FScanDepth; }

TQMemTable::TQMemTable(std::string name)
    : TDataSet(std::move(name)), FFilterParser(std::make_unique<TQFilterParser>(this)) {}

TQMemTable::~TQMemTable() {
  // Close goes through the dataset's own closing path when the table is open; otherwise
  // InternalClose alone still frees the records and blocks.
  if (Active()) Close();
  else InternalClose();  // rows a loader stored without opening
}

// Messages read as where(table name): detail.
void TQMemTable::Fail(const std::string& where, const std::string& detail) const {
  throw EDatabaseError(where + "(" + Name() + "): " + detail);
}

size_t TQMemTable::TypeValueSize(TFieldType type) {
  // Texts and blobs take a pointer-sized slot; other types take their native size, and 0 marks a
  // type the layout cannot store.
  return IsBlockType(type) ? sizeof(TValueBlock*) : NativeDataSize(type);
}

bool TQMemTable::FieldTypesMatch(TFieldType a, TFieldType b) {
  // Integer and auto-increment columns have the same stored form, so either binds to the other.
  auto intLike = [](TFieldType t) { return t == ftInteger || t == ftAutoInc; };
  return a == b || (intLike(a) && intLike(b));
}

// A set bit means the value is present; bit n lives in byte n/8 at bit n%8, so bit 10 is mask 0x04
// of byte 1.
void TQMemTable::SetNullBit(uint8_t* bitmap, size_t bit, bool present) {
  uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
  if (present) bitmap[bit / 8] |= mask;
  else bitmap[bit / 8] &= static_cast<uint8_t>(~mask);
}

bool TQMemTable::GetNullBit(const uint8_t* bitmap, size_t bit) {
  return (bitmap[bit / 8] >> (bit % 8)) & 1u;
}

// --- layout and binding

TMemFieldDef TMemFieldDef::Of(TField& field, TFieldKind kind) {
  TMemFieldDef d;
  d.Field = &field;
  d.Name = field.FieldName();
  d.DataType = field.DataType();
  d.Size = field.Size();
  d.Required = field.Required();
  d.FieldKind = kind;
  return d;
}

// When no column definitions were given, one is made for each field of the dataset. The data and
// calculated columns each number their own presence bits, then take offsets one after another
// behind their own bitmap: ten data columns give a 2-byte bitmap and the first value at offset 2,
// and the calculated part starts at FDataSize with its own (ncalc+7)/8-byte bitmap.
void TQMemTable::CalcFieldOffset() {
  if (FFieldDefs.empty()) {
    for (int i = 0; i < FieldCount(); ++i) FFieldDefs.push_back(TMemFieldDef::Of(Fields(i), Fields(i).FieldKind()));
  }
  size_t ndata = 0, ncalc = 0;
  for (auto& d : FFieldDefs) {
    // A column that is neither data nor calculated stops the layout with an error.
    if (d.FieldKind == fkData) d.BitIndex = ndata++;
    else if (d.FieldKind == fkCalculated) d.BitIndex = ncalc++;
    else Fail("TMemTable.GetFieldOffset", platform::Format(res::kUnknownColumnType, {d.Name}));
  }
  auto typeSize = [&](const TMemFieldDef& d) {
    size_t s = TypeValueSize(d.DataType);
    if (s == 0) Fail("TMemTable.CalcFieldOffset.GetTypeSize", std::string(res::kBadFieldType));
    return s;
  };
  FDataBlockOffsets.clear();
  FCalcBlockOffsets.clear();
  size_t pos = (ndata + 7) / 8;
  for (auto& d : FFieldDefs) {
    if (d.FieldKind != fkData) continue;
    d.Offset = pos;
    if (IsBlockType(d.DataType)) FDataBlockOffsets.push_back(pos);
    pos += typeSize(d);
  }
  // Stored rows hold only the bytes up to here; the calculated part exists in record buffers only.
  FDataSize = pos;
  pos += (ncalc + 7) / 8;
  for (auto& d : FFieldDefs) {
    if (d.FieldKind != fkCalculated) continue;
    d.Offset = pos;
    if (IsBlockType(d.DataType)) FCalcBlockOffsets.push_back(pos);
    pos += typeSize(d);
  }
  FRecordSize = pos;
  FCalcCount = ncalc;
  // Maps a field's index to its column, with -1 for fields that no column is bound to yet.
  FFieldColumn.assign(static_cast<size_t>(FieldCount()), -1);
  for (size_t i = 0; i < FFieldDefs.size(); ++i)
    if (FFieldDefs[i].Field) FFieldColumn[static_cast<size_t>(FFieldDefs[i].Field->Index())] = static_cast<int>(i);
}

// The bound column when there is one; otherwise BindColumn looks for it by name and binds it, or
// raises.
const TMemFieldDef& TQMemTable::Column(const TField& field) const {
  const auto idx = static_cast<size_t>(field.Index());
  if (idx < FFieldColumn.size() && FFieldColumn[idx] >= 0) return FFieldDefs[static_cast<size_t>(FFieldColumn[idx])];
  return BindColumn(field);
}

// Binds the first unbound column whose name equals the field's, ignoring Latin case. The types
// must match up to integer and auto-increment, the size must match unless the field's size is 0,
// and Required must agree; any mismatch, or no such column, raises.
const TMemFieldDef& TQMemTable::BindColumn(const TField& field) const {
  const auto idx = static_cast<size_t>(field.Index());
  const std::string wanted = UpperLatin(field.FieldName());
  for (size_t i = 0; i < FFieldDefs.size(); ++i) {
    TMemFieldDef& d = FFieldDefs[i];
    if (d.Field || UpperLatin(d.Name) != wanted) continue;
    if (!FieldTypesMatch(d.DataType, field.DataType()))
      Fail("TMemTable.GetFieldOffset", platform::Format(res::kColumnTypeMismatch, {d.Name}));
    if (field.Size() != 0 && field.Size() != d.Size)
      Fail("TMemTable.GetFieldOffset", platform::Format(res::kColumnSizeMismatch, {d.Name}));
    if (field.Required() != d.Required)
      Fail("TMemTable.GetFieldOffset", platform::Format(res::kColumnRequiredMismatch, {d.Name}));
    d.Field = const_cast<TField*>(&field);
    if (idx >= FFieldColumn.size()) FFieldColumn.resize(idx + 1, -1);
    FFieldColumn[idx] = static_cast<int>(i);
    return d;
  }
  Fail("TMemTable.GetFieldOffset", platform::Format(res::kColumnNotFound, {field.FieldName()}));
}

size_t TQMemTable::FieldBitIndex(const TField& field) { return Column(field).BitIndex; }

// Field reads and writes go to the calculated-fields buffer while calculating, to the filter
// record during a filter pass or row read, and to the active buffer otherwise. The filter record
// may be a stored row, which has no calculated part.
uint8_t* TQMemTable::GetActiveRecBuf() const {
  switch (State()) {
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return const_cast<uint8_t*>(FFilterRecord);
    default: return ActiveBuffer();
  }
}

// --- reference counting: walks the columns, so unbound columns are counted too

void TQMemTable::AddRefDataStrings(uint8_t* record) const {
  // A copy of a record shares its blocks, so each copy takes its own reference on every data
  // block.
  for (size_t off : FDataBlockOffsets) TValueBlock::AddRef(LoadBlock(record + off));
}

void TQMemTable::ReleaseDataStrings(uint8_t* record) const {
  for (size_t off : FDataBlockOffsets) {
    TValueBlock* b = LoadBlock(record + off);
    TValueBlock::Release(b);
    StoreBlock(record + off, nullptr);
  }
}

// A record buffer also owns the blocks of its calculated fields, which stored rows never have.
void TQMemTable::ReleaseRecordStrings(uint8_t* buffer) const {
  ReleaseDataStrings(buffer);
  for (size_t off : FCalcBlockOffsets) {
    TValueBlock* b = LoadBlock(buffer + off);
    TValueBlock::Release(b);
    StoreBlock(buffer + off, nullptr);
  }
}

// --- stored records

uint8_t* TQMemTable::AllocStoredRecord() const { return FRecords.Allocate(FDataSize); }

// The table takes ownership of the record; its blocks must already hold the references the row
// keeps.
void TQMemTable::AppendStoredRecord(uint8_t* record) {
  FRows.push_back(record);
  ++FRecordCount;
}

void TQMemTable::FreeStoredRecord(uint8_t* record) const {
  if (!record) return;
  ReleaseDataStrings(record);
  FRecords.Free(record);
}

// After the byte copy both the buffer and the new row point to the same blocks, so each data block
// gains one reference.
uint8_t* TQMemTable::NewStoredCopy(const uint8_t* buffer) const {
  uint8_t* rec = AllocStoredRecord();
  std::memcpy(rec, buffer, FDataSize);
  AddRefDataStrings(rec);
  return rec;
}

void TQMemTable::InsertRow(int32_t index, uint8_t* record) {
  FRows.insert(FRows.begin() + index, record);
  ++FRecordCount;
}

// --- record buffers

TRecordBuffer TQMemTable::AllocRecordBuffer() {
  // 5 bytes past the record: the 4-byte bookmark (the row index) and the 1-byte bookmark flag.
  // calloc makes every field start absent.
  auto* buf = static_cast<uint8_t*>(std::calloc(1, FRecordSize + 5));
  if (!buf) throw std::bad_alloc();
  return buf;
}

void TQMemTable::FreeRecordBuffer(TRecordBuffer buffer) {
  if (!buffer) return;
  ReleaseRecordStrings(buffer);
  std::free(buffer);
}

void TQMemTable::InternalInitRecord(TRecordBuffer buffer) {
  // The blocks are released before the bytes are zeroed; zeroing first would lose the pointers and
  // leak the blocks.
  ReleaseRecordStrings(buffer);
  std::memset(buffer, 0, FRecordSize + 5);
}

// Releases the calculated blocks, then zeroes the whole calculated part, bitmap included, which
// also clears the released pointers.
void TQMemTable::ClearCalcFields(TRecordBuffer buffer) {
  for (size_t off : FCalcBlockOffsets) {
    TValueBlock* b = LoadBlock(buffer + off);
    TValueBlock::Release(b);
  }
  std::memset(buffer + FDataSize, 0, FRecordSize - FDataSize);
}

int32_t TQMemTable::GetBookmarkData(TRecordBuffer buffer) const {
  int32_t b;
  std::memcpy(&b, buffer + FRecordSize, 4);
  return b;
}

void TQMemTable::SetBookmarkData(TRecordBuffer buffer, int32_t bookmark) {
  std::memcpy(buffer + FRecordSize, &bookmark, 4);
}

TBookmarkFlag TQMemTable::GetBookmarkFlag(TRecordBuffer buffer) const {
  return static_cast<TBookmarkFlag>(buffer[FRecordSize + 4]);
}

void TQMemTable::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  buffer[FRecordSize + 4] = flag;
}

void TQMemTable::CopyRowToBuffer(int32_t row, uint8_t* buffer) {
  // Drops what the buffer held before, copies the row's data part, takes references for the copy,
  // stamps the row index as bookmark, then computes the calculated fields into the buffer's
  // calculated part.
  ReleaseRecordStrings(buffer);
  std::memset(buffer, 0, FRecordSize + 5);
  std::memcpy(buffer, FRows[static_cast<size_t>(row)], FDataSize);
  AddRefDataStrings(buffer);
  SetBookmarkData(buffer, row);
  SetBookmarkFlag(buffer, bfCurrent);
  GetCalcFields(buffer);
}

// --- open and close

void TQMemTable::InternalInitFieldDefs() { TDataSet::InternalInitFieldDefs(); }

void TQMemTable::InternalOpen() {
  // With persistent fields the definitions are read for them; otherwise the default fields are
  // made from the definitions. Either way the layout is built from the fields afterwards.
  if (!DefaultFields()) InternalInitFieldDefs();
  else CreateFields();
  CalcFieldOffset();
  FCurrentRecord = -1;
  FIsOpen = true;
}

void TQMemTable::InternalClose() {
  // Open blob streams are detached first, so their destructors later neither write into freed
  // records nor touch the cleared stream list.
  for (TQMemoryStream* s : FStreams) s->Detach();
  FStreams.clear();
  for (uint8_t* rec : FRows) ReleaseDataStrings(rec);
  // When every live record is in FRows, the pool is released at once; otherwise only the rows are
  // freed, and the record a loader still holds survives.
  if (FRecords.LiveCount() == FRows.size()) {
    FRecords.Clear();
  } else {
    // A loader still holds a record it has not appended; it frees that one itself later.
    for (uint8_t* rec : FRows) FRecords.Free(rec);
  }
  FRows.clear();
  FRows.shrink_to_fit();
  if (FFilterBuffer) {
    FreeRecordBuffer(FFilterBuffer);
    FFilterBuffer = nullptr;
  }
  // Each cached text holds one reference of its own, dropped here with the cache.
  for (TValueBlock*& block : FLastTexts) TValueBlock::Release(block);
  FLastTexts.clear();
  FLastInputs.clear();
  FFieldDefs.clear();
  FDataBlockOffsets.clear();
  FCalcBlockOffsets.clear();
  FFieldColumn.clear();
  FCalcCount = 0;
  FRecordCount = 0;
  FCurrentRecord = -1;
  FDataSize = FRecordSize = 0;
  FIsOpen = false;
}

// --- filtering

void TQMemTable::ReportFilterError(const std::string& message) {
  // Only the first error of a scan reaches OnFilterError; later ones are dropped until the
  // outermost scan begins again.
  if (FScanErrorReported) return;
  FScanErrorReported = true;
  if (OnFilterError) OnFilterError(*this, message);
}

// Rows out of range are rejected. The filter is evaluated in dsFilter with FFilterRecord pointed
// at the row, so the parser's field reads see that row. OnFilterRecord runs only for rows the tree
// accepts and may still reject them. Any exception rejects the row. The error is reported after
// the previous record and state are back, so the handler sees the table as the caller left it.
bool TQMemTable::RecordFilter(int32_t row) {
  if (row < 0 || row >= FRecordCount) return false;
  bool accept = true;
  std::string error;
  const uint8_t* previous = FFilterRecord;
  TDataSetState old = SetTempState(dsFilter);
  try {
    PointFilterRecordAt(row);
    if (FFilterParser->HasTree()) {
      // The verdict starts as true; the parser replaces it with the filter's value for this row.
      Variant verdict = Variant::Boolean(true);
      FFilterParser->Evalute(verdict);
      // A Null verdict (a comparison with a missing value) rejects the row.
      accept = !verdict.IsNull() && verdict.AsBoolean();
    }
    if (accept && OnFilterRecord) OnFilterRecord(*this, accept);
  } catch (const std::exception& e) {
    accept = false;
    error = e.what();
    if (error.empty()) error = "Filter evaluation failed";
  }
  RestoreFilterRecord(previous, old);
  if (!error.empty()) ReportFilterError(error);
  return accept;
}

// With calculated fields the row is copied into a reusable buffer, so those fields get computed;
// otherwise field reads go straight to the stored row, with no copy and no reference counting.
void TQMemTable::PointFilterRecordAt(int32_t row) {
  if (FCalcCount > 0) {
    // Calculated fields need a whole record buffer; plain tables are read in place.
    if (!FFilterBuffer) FFilterBuffer = AllocRecordBuffer();
    CopyRowToBuffer(row, FFilterBuffer);
    FFilterRecord = FFilterBuffer;
  } else {
    FFilterRecord = FRows[static_cast<size_t>(row)];
  }
}

void TQMemTable::RestoreFilterRecord(const uint8_t* previous, TDataSetState old) {
  // The filter buffer's references are dropped and its bytes zeroed, so it keeps no row's blocks
  // alive between passes. The previous filter record comes back, which lets filter passes nest.
  if (FFilterBuffer && FFilterRecord == FFilterBuffer) {
    ReleaseRecordStrings(FFilterBuffer);
    std::memset(FFilterBuffer, 0, FRecordSize + 5);
  }
  FFilterRecord = previous;
  RestoreState(old);
}

// Points the filter record at each row in turn and calls read, which reads fields through the
// table as for a filter. Rows out of range are skipped silently, and no filter is applied.
template <class RowAt>
void TQMemTable::ReadStoredRows(size_t count, RowAt row, const std::function<void(int32_t row)>& read) {
  CheckActive();
  const uint8_t* previous = FFilterRecord;
  const TDataSetState old = SetTempState(dsFilter);
  // Restored also when read throws.
  struct Restore {
    TQMemTable& table;
    const uint8_t* previous;
    TDataSetState old;
    ~Restore() { table.RestoreFilterRecord(previous, old); }
  } restore{*this, previous, old};
  for (size_t k = 0; k < count; ++k) {
    const int32_t r = row(k);
    if (r < 0 || r >= FRecordCount) continue;
    PointFilterRecordAt(r);
    read(r);
  }
}

void TQMemTable::ReadRows(std::span<const int32_t> rows, const std::function<void(int32_t row)>& read) {
  // The rows are visited in the order given, repeats included.
  ReadStoredRows(rows.size(), [&](size_t k) { return rows[k]; }, read);
}

void TQMemTable::ReadAllRows(const std::function<void(int32_t row)>& read) {
  // Every stored row, in order, filtered or not.
  ReadStoredRows(static_cast<size_t>(FRecordCount), [](size_t k) { return static_cast<int32_t>(k); }, read);
}

void TQMemTable::SetFilter(const std::string& text) {
  // One scan covers the refresh that follows, so a filter that fails on many rows is reported
  // once.
  ScanScope scan(*this);
  // The parser keeps the previous filter when the new text fails to parse.
  FFilterParser->SetFilter(text);
  TDataSet::SetFilter(text);
  First();
  Refresh();
}

void TQMemTable::SetFiltered(bool value) {
  // The refresh re-reads rows through RecordFilter, inside one scan.
  ScanScope scan(*this);
  TDataSet::SetFiltered(value);
  First();
  Refresh();
}

// FieldByName raises for an unknown name, which surfaces as a filter error.
int TQMemTable::FilterFieldIndex(const std::string& name) const { return FieldByName(name).Index(); }

// Only ftString and ftMemo count as text; blob and graphic fields are still read as strings by
// FilterFieldValue.
bool TQMemTable::FilterFieldIsText(int index) const {
  const TFieldType type = Fields(index).DataType();
  return type == ftString || type == ftMemo;
}

// Absent values read as Null. Each stored form is decoded into the variant kind the filter
// compares with: a 64-bit integer becomes a double, and a Boolean is a 2-byte word where any
// non-zero value is true. A type without a case raises.
Variant TQMemTable::FilterFieldValue(int index) const {
  const TField& field = Fields(index);
  const uint8_t* rec = GetActiveRecBuf();
  if (!rec) return Variant();
  const TMemFieldDef& col = Column(field);
  const uint8_t* bits = col.FieldKind == fkCalculated ? rec + FDataSize : rec;
  if (!GetNullBit(bits, col.BitIndex)) return Variant();
  const uint8_t* p = rec + col.Offset;
  switch (field.DataType()) {
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftGraphic: {
      const TValueBlock* b = LoadBlock(p);
      return Variant::String(b ? std::string(b->Bytes(), b->Length) : std::string());
    }
    case ftSmallint: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return Variant::Integer(v);
    }
    case ftWord: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return Variant::Word(v);
    }
    case ftBoolean: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return Variant::Boolean(v != 0);
    }
    case ftInteger:
    case ftAutoInc: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return Variant::Integer(v);
    }
    case ftFloat:
    case ftCurrency: {
      double v;
      std::memcpy(&v, p, 8);
      return Variant::Double(v);
    }
    case ftLargeint: {
      int64_t v;
      std::memcpy(&v, p, 8);
      return Variant::Double(static_cast<double>(v));
    }
    case ftDate: return Variant::DateTime(StoredDate(p));
    case ftTime: return Variant::DateTime(StoredTime(p));
    case ftDateTime: return Variant::DateTime(StoredDateTime(p));
    default: throw EVariantError(platform::Format(res::kFieldNotForFilter, {field.FieldName()}));
  }
}

// The variant-free path of the common "field against a number" filter: integers and dates read
// straight into a double, decoded as in FilterFieldValue. Any other type, or an absent value,
// gives false, so the general path decides.
bool TQMemTable::FilterFieldNumber(int index, double& value) const {
  const TField& field = Fields(index);
  const uint8_t* rec = GetActiveRecBuf();
  if (!rec) return false;
  const TMemFieldDef& col = Column(field);
  const uint8_t* bits = col.FieldKind == fkCalculated ? rec + FDataSize : rec;
  if (!GetNullBit(bits, col.BitIndex)) return false;
  const uint8_t* p = rec + col.Offset;
  // The types of the report's filters, read as FilterFieldValue reads them.
  switch (field.DataType()) {
    case ftInteger:
    case ftAutoInc: {
      int32_t v;
      std::memcpy(&v, p, 4);
      value = v;
      return true;
    }
    case ftDate: value = StoredDate(p); return true;
    case ftDateTime: value = StoredDateTime(p); return true;
    default: return false;
  }
}

// --- field values

bool TQMemTable::GetFieldData(const TField& field, void* buffer) const {
  // Returns whether the value is present. A fixed-size value is copied when a buffer is given; a
  // text or blob copies nothing here (GetFieldText gives its bytes), and a type of neither kind
  // raises.
  uint8_t* rec = GetActiveRecBuf();
  if (!rec) return false;
  const TMemFieldDef& col = Column(field);
  TFieldType type = field.DataType();
  size_t size = NativeDataSize(type);
  if (size) {
    if (buffer) std::memcpy(buffer, rec + col.Offset, size);
  } else if (!IsBlockType(type)) {
    Fail("TQMemTable.GetFieldData", std::string(res::kUnknownFieldType));
  }
  return GetNullBit(col.FieldKind == fkCalculated ? rec + FDataSize : rec, col.BitIndex);
}

// The view points into the block the record holds; it stays valid only while the record keeps that
// block.
bool TQMemTable::GetFieldText(const TField& field, std::string_view& text) const {
  text = {};
  uint8_t* rec = GetActiveRecBuf();
  if (!rec) return false;
  const TMemFieldDef& col = Column(field);
  if (!IsBlockType(field.DataType())) Fail("TQMemTable.GetFieldData", std::string(res::kUnknownFieldType));
  const TValueBlock* b = LoadBlock(rec + col.Offset);
  if (b) text = std::string_view(b->Bytes(), b->Length);
  return GetNullBit(col.FieldKind == fkCalculated ? rec + FDataSize : rec, col.BitIndex);
}

// For a text column a non-null buffer is a zero-terminated string and goes through SetFieldText. A
// null buffer marks the field absent, and for a text also releases its block.
void TQMemTable::SetFieldData(TField& field, const void* buffer) {
  uint8_t* rec = GetActiveRecBuf();
  if (!rec) return;
  TFieldType type = field.DataType();
  if (type == ftString && buffer) {
    SetFieldText(field, static_cast<const char*>(buffer));
    return;
  }
  const TMemFieldDef& col = Column(field);
  uint8_t* p = rec + col.Offset;
  size_t size = NativeDataSize(type);
  if (type == ftString) {
    TValueBlock* b = LoadBlock(p);
    TValueBlock::Release(b);
    StoreBlock(p, nullptr);
  } else if (size) {
    if (buffer) std::memcpy(p, buffer, size);
  } else if (!IsBlobType(type)) {
    Fail("TQMemTable.SetFieldData", std::string(res::kUnknownFieldType));
  }
  SetNullBit(col.FieldKind == fkCalculated ? rec + FDataSize : rec, col.BitIndex, buffer != nullptr);
  FieldChanged(field);
}

// Stores the text as a reference to a block shared through a one-entry cache per column. The slot
// takes its own reference, and the block it held before is released.
void TQMemTable::SetFieldText(TField& field, std::string_view text) {
  uint8_t* rec = GetActiveRecBuf();
  if (!rec) return;
  if (field.DataType() != ftString) Fail("TQMemTable.SetFieldData", std::string(res::kUnknownFieldType));
  const TMemFieldDef& col = Column(field);
  uint8_t* p = rec + col.Offset;
  // A text the column was last given is shared: a table filled row by row repeats most of its
  // texts (a name on each of its days, "0:00"), and each copy would take a heap block. The same
  // text given again is stored as it was, without being measured again.
  const auto column = static_cast<size_t>(&col - FFieldDefs.data());
  // The caches grow to the column count the first time a column past their end is set.
  if (FLastTexts.size() <= column) {
    FLastTexts.resize(FFieldDefs.size(), nullptr);
    FLastInputs.resize(FFieldDefs.size());
  }
  TValueBlock*& last = FLastTexts[column];
  std::string& lastInput = FLastInputs[column];
  // The raw input is compared before trimming, so a repeated text skips the cut. Different inputs
  // that trim to the same bytes still share the block: "ab\0x" and then "ab\0y" both store "ab".
  if (!last || lastInput != text) {
    lastInput.assign(text);
    // Text ends at a zero byte, and is cut at the field's size in characters (0: no limit).
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    // The limit counts UTF-8 characters: a size of 3 cuts "Привет" to "При", six bytes.
    if (field.Size() > 0) text = Utf8Left(text, field.Size());
    if (!last || last->Length != text.size() || std::memcmp(last->Bytes(), text.data(), text.size()) != 0) {
      TValueBlock::Release(last);
      last = TValueBlock::Create(text.data(), text.size());
    }
  }
  TValueBlock* fresh = last;
  // The cache keeps its own reference; this one belongs to the slot.
  TValueBlock::AddRef(fresh);
  TValueBlock* old = LoadBlock(p);
  TValueBlock::Release(old);
  StoreBlock(p, fresh);  // an empty text is a present value with a block of length 0
  SetNullBit(col.FieldKind == fkCalculated ? rec + FDataSize : rec, col.BitIndex, true);
  FieldChanged(field);
}

std::unique_ptr<TStream> TQMemTable::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  if (mode == bmReadWrite) throw EDatabaseError("TQMemoryStream.Create: Mode bmReadWrite not supported");
  if (!IsBlobType(field.DataType()))
    throw EDatabaseError(platform::Format(res::kNotABlobField, {field.FieldName()}));
  uint8_t* rec = GetActiveRecBuf();
  if (mode == bmWrite) {
    TDataSetState st = State();
    // Data fields take a write stream only while editing or inserting, and calculated fields only
    // while their values are being calculated.
    bool writable = field.Calculated() ? st == dsCalcFields : (st == dsEdit || st == dsInsert);
    if (!writable || !rec) throw EDatabaseError(std::string(res::kDataSetNotEditing));
  }
  // With no active record a read stream is empty.
  if (!rec) return std::make_unique<TQMemoryStream>(*this, field, nullptr, nullptr, 0, mode);
  const TMemFieldDef& col = Column(field);
  // A calculated field's presence bit lives in the calculated bitmap, not in the data one.
  uint8_t* bits = col.FieldKind == fkCalculated ? rec + FDataSize : rec;
  auto stream = std::make_unique<TQMemoryStream>(*this, field, rec + col.Offset, bits, col.BitIndex, mode);
  // Write streams are listed so that closing the table can detach them; read streams hold their
  // own reference and need no list.
  if (mode == bmWrite) FStreams.push_back(stream.get());
  return stream;
}

// --- navigation

TGetResult TQMemTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  // One scan covers all the filter checks of a single move.
  ScanScope scan(*this);
  // An empty table answers grBOF whatever the mode.
  if (FRecordCount == 0) return grBOF;
  TGetResult result = grOK;
  const bool filtered = Filtered();
  switch (mode) {
    case gmCurrent:
      // The current row is refused when it is out of range or the filter hides it.
      if (FCurrentRecord < 0 || FCurrentRecord >= FRecordCount || (filtered && !RecordFilter(FCurrentRecord)))
        result = grError;
      break;
    case gmNext:
      // At or past the last row there is no next one.
      if (FCurrentRecord >= FRecordCount - 1) {
        result = grEOF;
      } else if (!filtered) {
        ++FCurrentRecord;
      } else {
        result = grEOF;
        // Steps forward until a row passes the filter; when none does, the position stays on the
        // last row and the answer is grEOF.
        while (FCurrentRecord < FRecordCount - 1) {
          ++FCurrentRecord;
          if (RecordFilter(FCurrentRecord)) {
            result = grOK;
            break;
          }
        }
      }
      break;
    case gmPrior:
      // A position past the end (after EOF) is clamped, so from 5 rows at position 5 the prior row
      // is 4.
      if (FCurrentRecord > FRecordCount) FCurrentRecord = FRecordCount;
      if (FCurrentRecord <= 0) {
        result = grBOF;
      } else if (!filtered) {
        --FCurrentRecord;
      } else {
        result = grBOF;
        while (FCurrentRecord > 0) {
          --FCurrentRecord;
          if (RecordFilter(FCurrentRecord)) {
            result = grOK;
            break;
          }
        }
        // With no accepted row before it, the position goes before the first row.
        if (result != grOK) FCurrentRecord = -1;
      }
      break;
  }
  // The check turns grError into an exception only for callers that ask for it.
  if (result == grError && doCheck) Fail("TQMemTable.GetRecord", std::string(res::kInvalidRecord));
  // Only a found row is copied into the buffer; on BOF or EOF the buffer keeps its previous
  // contents.
  if (result == grOK) CopyRowToBuffer(FCurrentRecord, buffer);
  return result;
}

int TQMemTable::GetRecordCount() {
  if (!Filtered()) return FRecordCount;
  // A filtered count evaluates the filter on every row at every call.
  ScanScope scan(*this);
  int count = 0;
  for (int32_t row = 0; row < FRecordCount; ++row)
    if (RecordFilter(row)) ++count;
  return count;
}

// Record numbers count from 1; before the first row it reports 1. With a filter on, the number is
// still the position among all rows.
int TQMemTable::GetRecNo() { return FCurrentRecord < 0 ? 1 : FCurrentRecord + 1; }

void TQMemTable::SetRecNoInternal(int value) {
  if (!Filtered()) {
    // Numbers out of range leave the position unchanged.
    if (value < 1 || value > FRecordCount) return;
    FCurrentRecord = value - 1;
    Resync();
    return;
  }
  ScanScope scan(*this);
  // With a filter on, the number counts accepted rows only; the value-th accepted row becomes
  // current, and a number past the last one changes nothing.
  int passed = 0;
  for (int32_t row = 0; row < FRecordCount; ++row) {
    if (!RecordFilter(row)) continue;
    if (++passed == value) {
      FCurrentRecord = row;
      Resync();
      return;
    }
  }
}

// --- editing

void TQMemTable::InternalPost() {
  CheckActive();
  uint8_t* buffer = ActiveBuffer();
  // An edit overwrites the stored row: its old blocks are released before the copy and the
  // buffer's blocks gain references after it, so the row ends up owning its own references.
  if (State() == dsEdit) {
    if (FCurrentRecord < 0 || FCurrentRecord >= FRecordCount) Fail("TQMemTable.GetRecord", std::string(res::kInvalidRecord));
    uint8_t* rec = FRows[static_cast<size_t>(FCurrentRecord)];
    ReleaseDataStrings(rec);
    std::memcpy(rec, buffer, FDataSize);
    AddRefDataStrings(rec);
    NotifyRowChanged(FCurrentRecord);
  } else if (State() == dsInsert && FCurrentRecord >= 0) {
    // The new row takes the place of the row that was current when the insert began.
    if (FCurrentRecord > FRecordCount) FCurrentRecord = FRecordCount;
    InsertRow(FCurrentRecord, NewStoredCopy(buffer));
    NotifyRowAdded(FCurrentRecord);
  } else {
    // An insert with no current row, or any other state, appends.
    InternalAddRecord(buffer);
  }
}

void TQMemTable::InternalAddRecord(uint8_t* buffer) {
  // The new row's index is the old count, so it becomes current.
  FCurrentRecord = FRecordCount;
  AppendStoredRecord(NewStoredCopy(buffer));
  NotifyRowAdded(FCurrentRecord);
}

void TQMemTable::InternalDelete() {
  // The stored record's blocks are released with it; the row after it takes its index, and a
  // deleted last row moves the position to the new last row, or to -1 when the table is left
  // empty.
  if (FCurrentRecord < 0 || FCurrentRecord >= FRecordCount) Fail("TQMemTable.GetRecord", std::string(res::kInvalidRecord));
  int32_t row = FCurrentRecord;
  FreeStoredRecord(FRows[static_cast<size_t>(row)]);
  FRows.erase(FRows.begin() + row);
  --FRecordCount;
  if (FCurrentRecord >= FRecordCount) FCurrentRecord = FRecordCount - 1;
  NotifyRowDeleted(row);
}

// --- bookmarks

void TQMemTable::InternalGotoBookmark(int32_t bookmark) {
  // A bookmark is a row index, so one outside the rows raises.
  if (bookmark < 0 || bookmark >= FRecordCount)
    Fail("TQMemTable.InternalGotoBookmark", platform::Format(res::kBookmarkNotFound, {bookmark}));
  ScanScope scan(*this);
  int32_t old = FCurrentRecord;
  FCurrentRecord = bookmark;
  // The position moves only when the filter accepts the row; otherwise it stays where it was and
  // no error is raised.
  if (Filtered() && !RecordFilter(bookmark)) FCurrentRecord = old;  // hidden rows are refused
}

void TQMemTable::InternalSetToRecord(TRecordBuffer buffer) {
  int32_t b = GetBookmarkData(buffer);
  // A buffer that already holds the current row needs no move.
  if (b != FCurrentRecord) InternalGotoBookmark(b);
}

int TQMemTable::CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const {
  return TDataSet::CompareBookmarks(b1, b2);
}

// --- Locate

// --- Locate

// One key of a Locate: its column and its value in the stored form, compared byte for byte with
// the stored values (a text: its bytes, folded when the search ignores case).
struct TQMemTable::TLocateKey {
  // The column that was bound to the key's field.
  const TMemFieldDef* Column = nullptr;
  size_t Size = 0;  // bytes of a fixed-size value; 0 for a text
  // False for a Null key value, which matches absent values only.
  bool HasValue = false;
  // A text key's bytes, already folded when the search ignores case.
  std::string Text;
  // A fixed-size key's stored bytes; Size of them are compared.
  unsigned char Bytes[8] = {};
};

namespace {

// The names of a key-field list ("ID;NAME"), blanks removed.
std::vector<std::string> KeyFieldNames(const std::string& keyFields) {
  // Splits at each ';' and removes every space, so "ID; NAME" gives "ID" and "NAME", an empty list
  // gives one empty name, and a trailing ';' adds an empty name.
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    const size_t sep = keyFields.find(';', start);
    std::string name;
    for (char c : keyFields.substr(start, sep == std::string::npos ? std::string::npos : sep - start))
      if (c != ' ') name += c;
    names.push_back(std::move(name));
    if (sep == std::string::npos) return names;
    start = sep + 1;
  }
}

// A key value in the stored form of the field's type (kept in key.Bytes, key.Size of them).
template <class T>
void PutKey(unsigned char (&bytes)[8], T value) {
  static_assert(sizeof(T) <= 8);
  std::memcpy(bytes, &value, sizeof(T));
}

void StoredKeyValue(const TField& field, const Variant& v, unsigned char (&bytes)[8]) {
  // Rounds to the nearest whole number and checks it against the column's range; a value outside
  // it, or NaN, raises.
  auto whole = [&](double lo, double hi) {
    const double d = std::nearbyint(v.AsDouble());
    if (!(d >= lo && d <= hi))
      throw EVariantError(platform::Format(res::kKeyOutOfRange, {field.FieldName()}));
    return d;
  };
  auto dateTime = [&]() {
    // A string key is first read as date-time text; anything else, or text that does not parse, is
    // taken as a number.
    TDateTime dt;
    if (v.Type() == VarType::String && platform::TryTextToDateTime(v.StrValue(), dt)) return dt;
    return v.AsDouble();
  };
  switch (field.DataType()) {
    case ftSmallint: PutKey(bytes, static_cast<int16_t>(whole(-32768, 32767))); break;
    case ftWord: PutKey(bytes, static_cast<uint16_t>(whole(0, 65535))); break;
    // A Boolean key is stored as the word 0 or 1, the form the table stores.
    case ftBoolean: PutKey(bytes, static_cast<uint16_t>(v.AsBoolean() ? 1 : 0)); break;
    case ftInteger:
    case ftAutoInc: PutKey(bytes, static_cast<int32_t>(whole(-2147483648.0, 2147483647.0))); break;
    case ftFloat:
    case ftCurrency: PutKey(bytes, v.AsDouble()); break;
    case ftDate: PutKey(bytes, DateTimeToTimeStamp(dateTime()).Date); break;
    case ftTime: PutKey(bytes, DateTimeToTimeStamp(dateTime()).Time); break;
    // A date-time key is the double count of milliseconds that StoredDateTime reads back.
    default: PutKey(bytes, TimeStampToMSecs(DateTimeToTimeStamp(dateTime()))); break;  // ftDateTime
  }
}

}  // namespace

// Builds one key per listed name, matched to fields ignoring Latin case. An unknown name raises,
// so does a list with more names than values, while extra values are ignored. A key on a
// calculated column is refused, but only after every key has been bound.
std::vector<TQMemTable::TLocateKey> TQMemTable::LocateKeys(const std::string& keyFields,
                                                           const std::vector<Variant>& keyValues,
                                                           bool folded) const {
  std::vector<TLocateKey> keys;
  const std::vector<std::string> names = KeyFieldNames(keyFields);
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string upper = UpperLatin(names[k]);
    const TField* field = nullptr;
    for (int i = 0; i < FieldCount() && !field; ++i)
      if (UpperLatin(Fields(i).FieldName()) == upper) field = &Fields(i);
    // FieldByName is reached only when the name matched no field, and it raises.
    if (!field) FieldByName(names[k]);  // raises the field-not-found error

    // Texts and the fixed-size types but the 64-bit integer; calculated values live in record
    // buffers only, so a stored row has nothing to compare them with.
    const TFieldType type = field->DataType();
    // Texts compare by their bytes; fixed-size types, except the 64-bit integer, by their stored
    // bytes. Every other type is refused.
    const bool fixed = FieldTypeInfo(type).Form == TValueForm::Fixed && type != ftLargeint;
    if (!IsStringType(type) && !fixed) Fail("TQMemTable.Locate.GetFieldSize", std::string(res::kUnknownFieldType));
    TLocateKey key;
    key.Size = fixed ? NativeDataSize(type) : 0;
    key.Column = &Column(*field);
    if (k >= keyValues.size()) throw EVariantError(std::string(res::kTooFewKeyValues));
    const Variant& v = keyValues[k];
    key.HasValue = !v.IsNull();
    if (key.HasValue && fixed) {
      StoredKeyValue(*field, v, key.Bytes);
    } else if (key.HasValue) {
      key.Text = v.AsString();
      if (folded) FoldCyrillic(key.Text);
    }
    keys.push_back(std::move(key));
  }
  // Stored rows have no calculated part, so a calculated key could never be read from them.
  for (const TLocateKey& key : keys)
    if (key.Column->FieldKind != fkData) Fail("TQMemTable.Locate.GetFieldSize", std::string(res::kUnknownFieldType));
  return keys;
}

// A row matches only when every key matches. Null matches only an absent value. Fixed-size keys
// compare their stored bytes. A partial key matches by byte prefix, so an empty partial key
// matches any present text. When folding, the stored text is cut before it is folded, which is
// sound because folding keeps the length; FFoldScratch is reused so each row costs no new string.
bool TQMemTable::LocateMatches(const uint8_t* record, const std::vector<TLocateKey>& keys, bool partial,
                               bool folded) {
  for (const TLocateKey& key : keys) {
    const bool present = GetNullBit(record, key.Column->BitIndex);
    if (!present || !key.HasValue) {
      if (present || key.HasValue) return false;  // null matches null only
      continue;
    }
    const uint8_t* p = record + key.Column->Offset;
    if (key.Size) {
      if (std::memcmp(p, key.Bytes, key.Size) != 0) return false;
      continue;
    }
    const TValueBlock* b = LoadBlock(p);
    std::string_view stored = b ? std::string_view(b->Bytes(), b->Length) : std::string_view();
    if (partial) {
      if (key.Text.empty()) continue;
      if (stored.size() < key.Text.size()) return false;
      stored = stored.substr(0, key.Text.size());
    } else if (stored.size() != key.Text.size()) {
      return false;
    }
    if (folded) {
      FFoldScratch.assign(stored);
      FoldCyrillic(FFoldScratch);
      stored = FFoldScratch;
    }
    if (stored != key.Text) return false;
  }
  return true;
}

// Posts or cancels pending edits, fires BeforeScroll, then walks the rows in order, skipping those
// the filter hides. The first match becomes current, followed by a resync and AfterScroll. Without
// a match the position stays and AfterScroll is not fired.
bool TQMemTable::Locate(const std::string& keyFields, const std::vector<Variant>& keyValues,
                        TLocateOptions options) {
  CheckActive();
  // Pending edits are posted before the scan, so the row found is still that row afterwards.
  CheckBrowseMode();
  DoBeforeScroll();
  ScanScope scan(*this);
  const bool folded = options & loCaseInsensitive;
  const bool partial = options & loPartialKey;
  // Keys are built once per call, before the scan, so each row compares only bytes.
  const std::vector<TLocateKey> keys = LocateKeys(keyFields, keyValues, folded);
  for (int32_t row = 0; row < FRecordCount; ++row) {
    if (Filtered() && !RecordFilter(row)) continue;
    if (!LocateMatches(FRows[static_cast<size_t>(row)], keys, partial, folded)) continue;
    FCurrentRecord = row;
    Resync();
    DoAfterScroll();
    return true;
  }
  return false;
}

}  // namespace client
