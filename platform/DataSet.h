#pragma once
// The dataset base: states, fields and field definitions, navigation and editing as callers see
// them, bookmarks (row indexes), filters and an observer interface for views. A descendant supplies
// the storage through the protected hooks; the base keeps one active record buffer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Field.h"
#include "platform/Variant.h"

namespace platform {

enum TDataSetState : uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsCalcFields,
  dsFilter,
  dsOpening,
};

enum TGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : uint8_t { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : uint8_t { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };
enum TBlobStreamMode : uint8_t { bmRead = 0, bmWrite = 1, bmReadWrite = 2 };

using TLocateOptions = unsigned;
inline constexpr TLocateOptions loCaseInsensitive = 1;
inline constexpr TLocateOptions loPartialKey = 2;

// A bookmark is the row index of a record; no value stands for "no bookmark".
using TBookmark = std::optional<int32_t>;
using TRecordBuffer = uint8_t*;

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  size_t Size = 0;
  bool Required = false;
};

class TFieldDefs {
 public:
  TFieldDef& Add(std::string name, TFieldType type, size_t size = 0, bool required = false);
  void Clear() { defs_.clear(); }
  int Count() const { return static_cast<int>(defs_.size()); }
  const TFieldDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }
  TFieldDef& operator[](int i) { return defs_.at(static_cast<size_t>(i)); }

 private:
  std::vector<TFieldDef> defs_;
};

// A byte stream over a blob value.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual size_t Size() const = 0;
  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }

 protected:
  size_t position_ = 0;
};

// What a view (a grid model) follows. Row numbers are the dataset's row indexes (bookmarks).
// While controls are disabled no row notices are sent; enabling them again sends a reset when
// anything changed meanwhile.
class IDataSetObserver {
 public:
  virtual ~IDataSetObserver() = default;
  virtual void DataSetReset(TDataSet&) {}  // opened, closed, refiltered or changed wholesale
  virtual void RowAdded(TDataSet&, int32_t /*row*/) {}
  virtual void RowChanged(TDataSet&, int32_t /*row*/) {}
  virtual void RowDeleted(TDataSet&, int32_t /*row*/) {}
  virtual void ControlsDisabled(TDataSet&) {}
  virtual void ControlsEnabled(TDataSet&) {}
  // Every row posted, appended or edited, also while controls are disabled: the fields read the
  // values just stored. For what a view gathers from every row as it comes (a column's widest
  // text); nothing may move the cursor, change the table or detach an observer here.
  virtual void RowPosted(TDataSet&) {}
};

class TDataSet {
 public:
  explicit TDataSet(std::string name = {});
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // --- state
  TDataSetState State() const { return state_; }
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  // Virtual so that a dataset that fetches its rows (the remote table) can run its query here.
  virtual void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // --- fields
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  // A persistent field (the dataset then opens with these fields instead of its definitions).
  TField& AddField(std::string fieldName, TFieldType type, size_t size = 0, TFieldKind kind = fkData,
                   bool required = false);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int i) const { return *fields_.at(static_cast<size_t>(i)); }
  TField* FindField(const std::string& fieldName) const;  // case-insensitive
  TField& FieldByName(const std::string& fieldName) const;  // raises when absent
  bool DefaultFields() const { return defaultFields_; }
  // Changes whenever fields are created, destroyed or the dataset opens or closes.
  uint64_t FieldsGeneration() const { return fieldsGeneration_; }

  // --- navigation
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const;
  int RecNo();
  void SetRecNo(int value);
  int RecordCount();
  void Refresh();

  // --- editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();

  // --- bookmarks
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  virtual int CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const;

  // --- filters
  const std::string& Filter() const { return filterText_; }
  virtual void SetFilter(const std::string& text);
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool value);
  std::function<void(TDataSet&, bool& accept)> OnFilterRecord;

  // --- searching: the first row whose key fields (separated by ';') hold the key values
  virtual bool Locate(const std::string& keyFields, const std::vector<Variant>& keyValues,
                      TLocateOptions options) = 0;
  bool Locate(const std::string& keyFields, const Variant& keyValue, TLocateOptions options) {
    return Locate(keyFields, std::vector<Variant>{keyValue}, options);
  }

  // --- blobs
  virtual std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) = 0;

  // --- views
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  void AddObserver(IDataSetObserver* observer);
  void RemoveObserver(IDataSetObserver* observer);

  // --- events
  bool AutoCalcFields = true;
  std::function<void(TDataSet&)> OnCalcFields;
  std::function<void(TDataSet&)> OnNewRecord;
  std::function<void(TDataSet&)> BeforeScroll;
  std::function<void(TDataSet&)> AfterScroll;

  // --- field access, used by TField (native forms, see Field.h)
  virtual bool GetFieldData(const TField& field, void* buffer) const = 0;
  virtual bool GetFieldText(const TField& field, std::string_view& text) const = 0;
  virtual void SetFieldData(TField& field, const void* buffer) = 0;
  virtual void SetFieldText(TField& field, std::string_view text) = 0;
  // Called by the descendant when a field value changed in the record being edited.
  void FieldChanged(TField& field);

  // Raises "Cannot perform this operation on a closed dataset" when closed.
  void CheckActive() const;

 protected:
  // --- hooks for the storage
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer buffer) = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual int GetRecordCount() = 0;
  virtual int GetRecNo() = 0;
  virtual void SetRecNoInternal(int value) = 0;
  virtual void InternalPost() = 0;
  virtual void InternalDelete() = 0;
  virtual void InternalGotoBookmark(int32_t bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual int32_t GetBookmarkData(TRecordBuffer buffer) const = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, int32_t bookmark) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  // Bracket each public operation (which may read many rows), so that a descendant can treat
  // all the reads of one operation as one scan. Calls nest.
  virtual void BeginScan() {}
  virtual void EndScan() {}
  // Clears the calculated part of the buffer (OnCalcFields then fills it).
  virtual void ClearCalcFields(TRecordBuffer buffer) = 0;
  // Field definitions of a dataset that has persistent fields (by default rebuilt from them).
  virtual void InternalInitFieldDefs();

  // --- helpers for descendants
  class ScanScope {
   public:
    explicit ScanScope(TDataSet& ds) : ds_(ds) { ds_.BeginScan(); }
    ~ScanScope() { ds_.EndScan(); }
    ScanScope(const ScanScope&) = delete;
    ScanScope& operator=(const ScanScope&) = delete;

   private:
    TDataSet& ds_;
  };
  TRecordBuffer ActiveBuffer() const { return hasActive_ ? activeBuffer_ : (IsEditing() ? activeBuffer_ : nullptr); }
  bool IsEditing() const { return state_ == dsEdit || state_ == dsInsert; }
  TDataSetState SetTempState(TDataSetState state);
  void RestoreState(TDataSetState state) { state_ = state; }
  // Computes the calculated fields of a buffer (state dsCalcFields while OnCalcFields runs).
  void GetCalcFields(TRecordBuffer buffer);
  bool HasCalcFields() const;
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  // Re-reads the active record at the cursor: the current row, else the next, else the prior.
  void Resync();
  // Moves the cursor to the active record when it is a stored one.
  void UpdateCursorPos();
  void CreateFields();
  void DestroyFields();
  void DoBeforeScroll();
  void DoAfterScroll();
  [[noreturn]] void DatabaseError(const std::string& message) const;

  void NotifyReset();
  void NotifyRowAdded(int32_t row);
  void NotifyRowChanged(int32_t row);
  void NotifyRowDeleted(int32_t row);
  void NotifyRowPosted();

  std::string filterText_;
  bool filtered_ = false;

 private:
  void OpenCursor();
  void CloseCursor();
  void FetchActive(TGetMode mode);
  void CheckRequiredFields();
  template <typename F>
  void ForObservers(F&& f);

  std::string name_;
  TDataSetState state_ = dsInactive;
  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  bool defaultFields_ = false;
  uint64_t fieldsGeneration_ = 1;

  TRecordBuffer activeBuffer_ = nullptr;
  TRecordBuffer calcBuffer_ = nullptr;
  bool hasActive_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;

  int disableCount_ = 0;
  bool changedWhileDisabled_ = false;
  std::vector<IDataSetObserver*> observers_;
};

// Field and parameter names match without regard to the case of Latin and Cyrillic letters.
bool SameFieldName(std::string_view a, std::string_view b);

}  // namespace platform
