#pragma once
// The in-memory table: rows kept as compact records (a presence bitmap, then the values), text and
// blob values in shared reference-counted blocks, filters through the filter language and Locate on
// the stored values. The remote table derives from it and loads query results straight into its
// row store.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/FilterDataSet.h"
#include "client/UQMemPool.h"
#include "platform/DataSet.h"

namespace client {

class TQFilterParser;
class TQMemTable;

// A shared text or blob value: reference count, length, then the bytes (no terminator). A record
// slot holds a pointer to one or nullptr (no value, or an empty one loaded from the wire). Blocks
// come from Create or a TValueArena, which keep a word ahead of the header saying where the block
// lives; Release is the only way to free one.
struct TValueBlock {
  uint32_t RefCount;
  uint32_t Length;
  char* Bytes() { return reinterpret_cast<char*>(this + 1); }
  const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }

  // A new block with one reference holding a copy of the bytes (zeros when bytes is nullptr).
  static TValueBlock* Create(const void* bytes, size_t length);
  static void AddRef(TValueBlock* block) {
    if (block) ++block->RefCount;
  }
  // Drops one reference, frees the block at zero and clears the pointer.
  static void Release(TValueBlock*& block);
};

// One entry of the column table.
struct TMemFieldDef {
  platform::TField* Field = nullptr;  // bound dataset field; nullptr until first use
  std::string Name;
  platform::TFieldType DataType = platform::ftUnknown;
  size_t Size = 0;  // declared size (characters for text)
  bool Required = false;
  platform::TFieldKind FieldKind = platform::fkData;
  size_t Offset = 0;    // position of the value within a record buffer
  size_t BitIndex = 0;  // null-bit number among the columns of the same kind

  // The column entry of a dataset field: its name, type, size and required flag, bound to it.
  static TMemFieldDef Of(platform::TField& field, platform::TFieldKind kind);
};

// Blob stream over one field of the active record buffer.
class TQMemoryStream : public platform::TStream {
 public:
  TQMemoryStream(TQMemTable& table, platform::TField& field, uint8_t* slot, uint8_t* nullBits,
                 size_t bitIndex, platform::TBlobStreamMode mode);
  ~TQMemoryStream() override;
  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  size_t Size() const override { return Block ? Block->Length : 0; }

 private:
  friend class TQMemTable;
  void Detach();  // the table closed: forget the record buffer

  TQMemTable* Table;
  platform::TField* Field;
  platform::TBlobStreamMode Mode;
  uint8_t* Slot;      // the field's block pointer in the record buffer
  uint8_t* NullBits;  // the bitmap that holds the field's presence bit
  size_t BitIndex;
  TValueBlock* Block = nullptr;
};

class TQMemTable : public platform::TDataSet, public IFilterDataSet {
 public:
  explicit TQMemTable(std::string name = {});
  ~TQMemTable() override;

  // Errors raised while a filter is evaluated reject the row; the first error of each scan is
  // reported here (the desktop shows it to the user).
  std::function<void(TQMemTable&, const std::string& message)> OnFilterError;

  void SetFilter(const std::string& text) override;
  void SetFiltered(bool value) override;
  using TDataSet::Locate;
  bool Locate(const std::string& keyFields, const std::vector<platform::Variant>& keyValues,
              platform::TLocateOptions options) override;
  int CompareBookmarks(const platform::TBookmark& b1, const platform::TBookmark& b2) const override;
  std::unique_ptr<platform::TStream> CreateBlobStream(platform::TField& field,
                                                      platform::TBlobStreamMode mode) override;

  bool GetFieldData(const platform::TField& field, void* buffer) const override;
  bool GetFieldText(const platform::TField& field, std::string_view& text) const override;
  void SetFieldData(platform::TField& field, const void* buffer) override;
  void SetFieldText(platform::TField& field, std::string_view text) override;

  // The filter's view of this table.
  bool FilterDataSetActive() const override { return Active(); }
  void FilterDataSetRefresh() override { Refresh(); }
  uint64_t FilterFieldsGeneration() const override { return FieldsGeneration(); }
  int FilterFieldIndex(const std::string& name) const override;
  bool FilterFieldIsText(int index) const override;
  platform::Variant FilterFieldValue(int index) const override;
  bool FilterFieldNumber(int index, double& value) const override;

  // Reads stored rows in place, as a filter reads them: for each row number (0-based, in the
  // unfiltered order) read is called while the fields give that row's values. Neither the cursor
  // nor the filter changes; read must not change the table. A row outside the table is skipped.
  void ReadRows(std::span<const int32_t> rows, const std::function<void(int32_t row)>& read);
  // The same for every row in order.
  void ReadAllRows(const std::function<void(int32_t row)>& read);

  // Storage facts.
  // Bytes of a value's slot in a stored record: the native size of a fixed-size type, a block
  // reference for texts and blobs; 0 for a type the table cannot store. Decoded query results
  // use the same layout.
  static size_t TypeValueSize(platform::TFieldType type);
  static bool FieldTypesMatch(platform::TFieldType a, platform::TFieldType b);
  size_t DataSize() const { return FDataSize; }
  size_t RecordSize() const { return FRecordSize; }
  const std::vector<TMemFieldDef>& ColumnTable() const { return FFieldDefs; }
  size_t FieldBitIndex(const platform::TField& field);

 protected:
  // Loading rows from outside (the remote table): fill FFieldDefs (Field nullptr, data columns
  // first, then any calculated ones) and the framework's field definitions, call CalcFieldOffset,
  // then for each row AllocStoredRecord (zeroed), write the present values at their Offset in the
  // native forms of Field.h (text and blobs as a TValueBlock pointer made by TValueBlock::Create or
  // a TValueArena, text in UTF-8; nullptr for an empty one), set their bits with SetNullBit (bit
  // BitIndex of the record's start) and AppendStoredRecord; finally open the table, which keeps the
  // column table.
  // A load that fails before opening calls InternalClose, which frees the rows and the columns.
  void CalcFieldOffset();
  uint8_t* AllocStoredRecord() const;
  void AppendStoredRecord(uint8_t* record);  // the table takes the record over
  // A record from AllocStoredRecord that was not appended, or a row taken out of FRows; records are
  // the table's own and are all released when it closes.
  void FreeStoredRecord(uint8_t* record) const;
  static void SetNullBit(uint8_t* bitmap, size_t bit, bool present);
  static bool GetNullBit(const uint8_t* bitmap, size_t bit);

  mutable std::vector<TMemFieldDef> FFieldDefs;  // bindings are made lazily on first use
  std::vector<uint8_t*> FRows;  // row store: one pointer per stored record, in row order
  int32_t FRecordCount = 0;
  int32_t FCurrentRecord = -1;
  size_t FDataSize = 0;
  size_t FRecordSize = 0;
  bool FIsOpen = false;
  std::unique_ptr<TQFilterParser> FFilterParser;

  // TDataSet hooks.
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override { FCurrentRecord = -1; }
  void InternalLast() override { FCurrentRecord = FRecordCount; }
  platform::TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(platform::TRecordBuffer buffer) override;
  void InternalInitRecord(platform::TRecordBuffer buffer) override;
  platform::TGetResult GetRecord(platform::TRecordBuffer buffer, platform::TGetMode mode,
                                 bool doCheck) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  void SetRecNoInternal(int value) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalGotoBookmark(int32_t bookmark) override;
  void InternalSetToRecord(platform::TRecordBuffer buffer) override;
  int32_t GetBookmarkData(platform::TRecordBuffer buffer) const override;
  void SetBookmarkData(platform::TRecordBuffer buffer, int32_t bookmark) override;
  platform::TBookmarkFlag GetBookmarkFlag(platform::TRecordBuffer buffer) const override;
  void SetBookmarkFlag(platform::TRecordBuffer buffer, platform::TBookmarkFlag flag) override;
  void ClearCalcFields(platform::TRecordBuffer buffer) override;
  void BeginScan() override;
  void EndScan() override;

 private:
  friend class TQMemoryStream;

  // The column entry of a field; the first use binds it (BindColumn), later ones look it up.
  const TMemFieldDef& Column(const platform::TField& field) const;
  const TMemFieldDef& BindColumn(const platform::TField& field) const;
  uint8_t* GetActiveRecBuf() const;
  bool RecordFilter(int32_t row);
  // Makes the fields read a stored row, as a filter reads it (with its calculated fields), and
  // puts back the record and state that were current before.
  void PointFilterRecordAt(int32_t row);
  void RestoreFilterRecord(const uint8_t* previous, platform::TDataSetState old);
  // Reads rows in place (ReadRows), each number given by row(k) for k in [0, count).
  template <class RowAt>
  void ReadStoredRows(size_t count, RowAt row, const std::function<void(int32_t row)>& read);
  void ReportFilterError(const std::string& message);
  void AddRefDataStrings(uint8_t* record) const;
  void ReleaseDataStrings(uint8_t* record) const;
  void ReleaseRecordStrings(uint8_t* buffer) const;
  void CopyRowToBuffer(int32_t row, uint8_t* buffer);
  void InsertRow(int32_t index, uint8_t* record);
  void InternalAddRecord(uint8_t* buffer);
  uint8_t* NewStoredCopy(const uint8_t* buffer) const;
  [[noreturn]] void Fail(const std::string& where, const std::string& detail) const;

  // Locate by steps: the keys with their values in the stored form, then the test of one record.
  struct TLocateKey;
  std::vector<TLocateKey> LocateKeys(const std::string& keyFields,
                                     const std::vector<platform::Variant>& keyValues, bool folded) const;
  bool LocateMatches(const uint8_t* record, const std::vector<TLocateKey>& keys, bool partial,
                     bool folded);

  // Column of each dataset field, by field index (-1 = not bound yet); rebuilt on open.
  mutable std::vector<int> FFieldColumn;
  size_t FCalcCount = 0;
  // Offsets of the block slots of the data columns and of the calculated columns.
  std::vector<size_t> FDataBlockOffsets;
  std::vector<size_t> FCalcBlockOffsets;
  std::string FFoldScratch;
  // The text last written into each column (by FFieldDefs position), one reference each.
  std::vector<TValueBlock*> FLastTexts;
  std::vector<std::string> FLastInputs;  // and the text as it was given, before it was cut

  // Row under filter evaluation, and a buffer for it when calculated fields must be computed.
  const uint8_t* FFilterRecord = nullptr;
  uint8_t* FFilterBuffer = nullptr;
  int FScanDepth = 0;
  bool FScanErrorReported = false;

  std::vector<TQMemoryStream*> FStreams;
  mutable TRecordPool FRecords;  // every stored record of the table
};

}  // namespace client
