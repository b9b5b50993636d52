/*
 * Implements the dataset base: a record cursor driven through abstract storage hooks, with one
 * active record buffer, browse/edit/insert states, field lists, bookmarks, calculated fields and
 * view notifications. Public operations wrap their work in a ScanScope so that a descendant's
 * BeginScan/EndScan brackets every row read they cause. Navigation and editing keep hasActive_,
 * bof_, eof_ and modified_ in step with what GetRecord returns into activeBuffer_. Any move or
 * filter change first goes through CheckBrowseMode, so a pending edit is posted or dropped before
 * the cursor leaves it. Observer notices are held back while controls are disabled and are
 * replaced by one reset when controls are enabled again.
 */
#include "platform/DataSet.h"

#include <algorithm>

#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace platform {

namespace {
// Upper case of a code point for name comparisons: Latin and Cyrillic letters.
char32_t FoldName(char32_t c) {
  // Only ASCII a..z, Cyrillic а..я and ё are raised; every other code point, including the other
  // letters of the U+0450 block, passes through unchanged. For example, 'b' becomes 'B' and U+0451
  // becomes U+0401.
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c == 0x451) return 0x401;
  return c;
}
}  // namespace

// Two names are equal only when they fold to the same characters and both run out together, so
// "id" and "ID" match but "id" and "ids" do not.
bool SameFieldName(std::string_view a, std::string_view b) {
  // Names of ASCII letters, the common case, compare a byte at a time; from the first byte of
  // another character on, both are read as characters.
  size_t i = 0;
  const size_t common = std::min(a.size(), b.size());
  for (; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // A byte of 0x80 or more in either name ends the fast path. Both names resume at the same
    // index, because the ASCII bytes before it matched one for one.
    if ((x | y) >= 0x80) break;
    if (x != y && FoldName(x) != FoldName(y)) return false;
  }
  size_t j = i;
  while (i < a.size() && j < b.size()) {
    // Utf8Next reads one character and moves the index past it. The indexes can drift apart here,
    // because a character's byte length may differ between the two names.
    if (FoldName(Utf8Next(a, i)) != FoldName(Utf8Next(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

TFieldDef& TFieldDefs::Add(std::string name, TFieldType type, size_t size, bool required) {
  // The returned reference points into the vector, so a later Add may invalidate it.
  defs_.push_back(TFieldDef{std::move(name), type, size, required});
  return defs_.back();
}

// ---------------------------------------------------------------------------------------------

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}

TDataSet::~TDataSet() = default;

void TDataSet::DatabaseError(const std::string& message) const {
  // The dataset name, when set, prefixes the message: "Orders: message" rather than "message".
  throw EDatabaseError(name_.empty() ? message : name_ + ": " + message);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(std::string(res::kDataSetClosed));
}

TField& TDataSet::AddField(std::string fieldName, TFieldType type, size_t size, TFieldKind kind,
                           bool required) {
  // Persistent fields may only be added while closed, including during dsOpening, when Active() is
  // false. A name that matches an existing one under SameFieldName raises.
  if (Active()) DatabaseError(std::string(res::kDataSetOpen));
  if (FindField(fieldName)) DatabaseError(Format(res::kDuplicateFieldName, {fieldName}));
  fields_.push_back(std::make_unique<TField>(*this, std::move(fieldName), type, size, kind, required));
  // index_ records the field's position in fields_, which Fields(i) relies on.
  fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
  ++fieldsGeneration_;
  return *fields_.back();
}

TField* TDataSet::FindField(const std::string& fieldName) const {
  for (const auto& f : fields_)
    if (SameFieldName(f->FieldName(), fieldName)) return f.get();
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& fieldName) const {
  TField* f = FindField(fieldName);
  if (!f) DatabaseError(Format(res::kFieldNotFound, {fieldName}));
  return *f;
}

void TDataSet::CreateFields() {
  // Appends one data field per definition after any existing fields. Unlike AddField, it does not
  // check for duplicate names.
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    const TFieldDef& d = fieldDefs_[i];
    fields_.push_back(std::make_unique<TField>(*this, d.Name, d.DataType, d.Size, fkData, d.Required));
    fields_.back()->index_ = static_cast<int>(fields_.size()) - 1;
  }
  ++fieldsGeneration_;
}

void TDataSet::DestroyFields() {
  fields_.clear();
  ++fieldsGeneration_;
}

bool TDataSet::HasCalcFields() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const auto& f) { return f->Calculated(); });
}

void TDataSet::InternalInitFieldDefs() {
  // Rebuilds the definitions from the current fields, in their order.
  fieldDefs_.Clear();
  for (const auto& f : fields_) fieldDefs_.Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
}

// --- open and close

void TDataSet::SetActive(bool value) {
  // Opening an open dataset or closing a closed one does nothing and sends no reset.
  if (value == Active()) return;
  if (value) {
    OpenCursor();
  } else {
    CloseCursor();
  }
  // Observers get a reset after both opening and closing.
  NotifyReset();
}

void TDataSet::OpenCursor() {
  ScanScope scan(*this);
  // dsOpening keeps Active() false while InternalOpen runs, so AddField and CreateFields still
  // work there.
  state_ = dsOpening;
  // Remembers whether this open started without persistent fields; only then are the fields
  // destroyed on failure and on close.
  defaultFields_ = fields_.empty();
  try {
    InternalOpen();
    activeBuffer_ = AllocRecordBuffer();
  } catch (...) {
    state_ = dsInactive;
    try {
      // An error from closing is swallowed so that the original open failure is the one rethrown.
      InternalClose();
    } catch (...) {
    }
    if (defaultFields_) DestroyFields();
    throw;
  }
  ++fieldsGeneration_;
  state_ = dsBrowse;
  hasActive_ = false;
  modified_ = false;
  InternalFirst();
  // Reads the first row; with no rows, hasActive_ stays false and eof_ becomes true.
  FetchActive(gmNext);
  bof_ = true;
  eof_ = !hasActive_;
}

void TDataSet::CloseCursor() {
  // Unposted changes are dropped, as closing always did.
  state_ = dsInactive;
  hasActive_ = false;
  modified_ = false;
  if (activeBuffer_) {
    FreeRecordBuffer(activeBuffer_);
    activeBuffer_ = nullptr;
  }
  InternalClose();
  if (defaultFields_) DestroyFields();
  ++fieldsGeneration_;
  bof_ = eof_ = true;
}

// --- navigation

void TDataSet::FetchActive(TGetMode mode) {
  // Only grOK counts as having an active record; grBOF, grEOF and grError all leave the dataset
  // with none.
  hasActive_ = GetRecord(activeBuffer_, mode, true) == grOK;
}

void TDataSet::UpdateCursorPos() {
  // Only a buffer flagged bfCurrent names a stored row. Inserted or appended buffers leave the
  // cursor where it is.
  if (hasActive_ && GetBookmarkFlag(activeBuffer_) == bfCurrent) InternalSetToRecord(activeBuffer_);
}

void TDataSet::DoBeforeScroll() {
  if (BeforeScroll) BeforeScroll(*this);
}

void TDataSet::DoAfterScroll() {
  if (AfterScroll) AfterScroll(*this);
}

void TDataSet::First() {
  ScanScope scan(*this);
  // Any pending edit is posted or cancelled before the move, so a failed Post aborts the
  // navigation.
  CheckBrowseMode();
  DoBeforeScroll();
  InternalFirst();
  FetchActive(gmNext);
  bof_ = true;
  // After First, Bof is always true, and Eof is true only for an empty result.
  eof_ = !hasActive_;
  DoAfterScroll();
}

void TDataSet::Last() {
  ScanScope scan(*this);
  CheckBrowseMode();
  DoBeforeScroll();
  InternalLast();
  FetchActive(gmPrior);
  eof_ = true;
  // Mirrors First: Eof is always true, and Bof is true only when there is no row.
  bof_ = !hasActive_;
  DoAfterScroll();
}

void TDataSet::Next() {
  ScanScope scan(*this);
  CheckBrowseMode();
  // At the end, Next returns without firing the scroll events.
  if (eof_) return;
  DoBeforeScroll();
  bof_ = false;
  if (!hasActive_) {
    eof_ = true;
  } else {
    UpdateCursorPos();
    // A failed read sets eof_ but leaves hasActive_ as it was.
    if (GetRecord(activeBuffer_, gmNext, true) != grOK) eof_ = true;
  }
  DoAfterScroll();
}

void TDataSet::Prior() {
  ScanScope scan(*this);
  CheckBrowseMode();
  if (bof_) return;
  DoBeforeScroll();
  eof_ = false;
  if (!hasActive_) {
    bof_ = true;
  } else {
    UpdateCursorPos();
    if (GetRecord(activeBuffer_, gmPrior, true) != grOK) bof_ = true;
  }
  DoAfterScroll();
}

// A row being inserted counts as content, so an empty dataset in dsInsert is not empty.
bool TDataSet::IsEmpty() const { return !hasActive_ && state_ != dsInsert; }

int TDataSet::RecNo() {
  ScanScope scan(*this);
  CheckActive();
  // While inserting, the cursor is not moved to the unsaved buffer.
  if (state_ != dsInsert) UpdateCursorPos();
  return GetRecNo();
}

void TDataSet::SetRecNo(int value) {
  ScanScope scan(*this);
  CheckActive();
  CheckBrowseMode();
  DoBeforeScroll();
  SetRecNoInternal(value);
  DoAfterScroll();
}

int TDataSet::RecordCount() {
  ScanScope scan(*this);
  CheckActive();
  return GetRecordCount();
}

void TDataSet::Resync() {
  ScanScope scan(*this);
  // The first read that succeeds wins. For example, after deleting the last row, gmCurrent and
  // gmNext fail and gmPrior lands on the new last row.
  hasActive_ = GetRecord(activeBuffer_, gmCurrent, false) == grOK ||
               GetRecord(activeBuffer_, gmNext, false) == grOK ||
               GetRecord(activeBuffer_, gmPrior, false) == grOK;
  // Both flags become true only when none of the three reads found a row.
  bof_ = eof_ = !hasActive_;
}

void TDataSet::Refresh() {
  ScanScope scan(*this);
  CheckActive();
  CheckBrowseMode();
  UpdateCursorPos();
  Resync();
  NotifyReset();
}

// --- editing

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    // A modified record is posted, which may raise for a missing required field; an unmodified one
    // is dropped.
    if (modified_) Post();
    else Cancel();
  }
}

void TDataSet::Edit() {
  ScanScope scan(*this);
  CheckActive();
  // Calling Edit again while editing or inserting keeps the current changes.
  if (state_ == dsEdit || state_ == dsInsert) return;
  // Editing an empty dataset starts an insert instead.
  if (!hasActive_) {
    Insert();
    return;
  }
  UpdateCursorPos();
  state_ = dsEdit;
  modified_ = false;
}

void TDataSet::Insert() {
  ScanScope scan(*this);
  CheckBrowseMode();
  DoBeforeScroll();
  // The new row goes before the active one; with none it is appended.
  if (hasActive_) UpdateCursorPos();
  else InternalFirst();
  InternalInitRecord(activeBuffer_);
  // bfInserted marks a row placed before the active one. Append uses bfEOF for a row added after
  // the last.
  SetBookmarkFlag(activeBuffer_, bfInserted);
  state_ = dsInsert;
  modified_ = false;
  bof_ = eof_ = false;
  // OnNewRecord runs in dsInsert, so defaults it assigns through FieldChanged set modified_. The
  // new row is then posted rather than dropped on the next move.
  if (OnNewRecord) OnNewRecord(*this);
  DoAfterScroll();
}

void TDataSet::Append() {
  ScanScope scan(*this);
  CheckBrowseMode();
  DoBeforeScroll();
  InternalLast();
  InternalInitRecord(activeBuffer_);
  SetBookmarkFlag(activeBuffer_, bfEOF);
  state_ = dsInsert;
  modified_ = false;
  bof_ = eof_ = false;
  if (OnNewRecord) OnNewRecord(*this);
  DoAfterScroll();
}

void TDataSet::CheckRequiredFields() {
  for (const auto& f : fields_)
    if (f->Required() && !f->Calculated() && f->IsNull())
      DatabaseError(Format(res::kFieldRequired, {f->FieldName()}));
}

void TDataSet::Post() {
  ScanScope scan(*this);
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  CheckRequiredFields();
  // An edited row's cursor is repositioned so that InternalPost writes over that row; an inserted
  // row keeps its own placement.
  if (state_ == dsEdit) UpdateCursorPos();
  InternalPost();
  // Observers are told while the state is still dsEdit or dsInsert and the buffer holds the stored
  // values.
  NotifyRowPosted();
  state_ = dsBrowse;
  modified_ = false;
  // Re-reads the active record after the write, so the buffer shows what the storage now holds.
  Resync();
}

void TDataSet::Cancel() {
  ScanScope scan(*this);
  if (state_ != dsEdit && state_ != dsInsert) return;
  state_ = dsBrowse;
  modified_ = false;
  // Re-reading the record discards the unposted values in the buffer.
  Resync();
}

void TDataSet::Delete() {
  ScanScope scan(*this);
  CheckActive();
  // Deleting an unsaved insert only cancels it, with no scroll events.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (!hasActive_) DatabaseError(std::string(res::kDataSetEmpty));
  // An edit in progress is posted or cancelled before the row is removed.
  CheckBrowseMode();
  DoBeforeScroll();
  UpdateCursorPos();
  InternalDelete();
  Resync();
  DoAfterScroll();
}

void TDataSet::FieldChanged(TField& /*field*/) {
  // Changes outside editing, for example in dsCalcFields, do not mark the record modified.
  if (state_ == dsEdit || state_ == dsInsert) modified_ = true;
}

// --- calculated fields

TDataSetState TDataSet::SetTempState(TDataSetState state) {
  TDataSetState old = state_;
  state_ = state;
  return old;
}

// The old state and calcBuffer_ are saved and put back, including when OnCalcFields throws, so
// nested calls for other buffers restore the outer buffer.
void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (!HasCalcFields()) return;
  TDataSetState old = SetTempState(dsCalcFields);
  TRecordBuffer oldCalc = calcBuffer_;
  calcBuffer_ = buffer;
  try {
    ClearCalcFields(buffer);
    // With AutoCalcFields off or no handler, the calculated part is only cleared.
    if (AutoCalcFields && OnCalcFields) OnCalcFields(*this);
  } catch (...) {
    calcBuffer_ = oldCalc;
    RestoreState(old);
    throw;
  }
  calcBuffer_ = oldCalc;
  RestoreState(old);
}

// --- bookmarks

TBookmark TDataSet::GetBookmark() {
  CheckActive();
  // An empty dataset or an unsaved insert has no row index to return.
  if (!hasActive_ || state_ == dsInsert) return std::nullopt;
  return GetBookmarkData(activeBuffer_);
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  ScanScope scan(*this);
  // An empty bookmark is ignored before any edit is posted or any event fires.
  if (!bookmark) return;
  CheckBrowseMode();
  DoBeforeScroll();
  UpdateCursorPos();  // a refused bookmark leaves the cursor on the active record
  InternalGotoBookmark(*bookmark);
  Resync();
  DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark& b1, const TBookmark& b2) const {
  // An empty bookmark orders before any row index: (none, 5) gives -1, (5, none) gives 1 and (3,
  // 7) gives -1.
  if (!b1 && !b2) return 0;
  if (!b2) return 1;
  if (!b1) return -1;
  return *b1 < *b2 ? -1 : (*b1 > *b2 ? 1 : 0);
}

// --- filters

void TDataSet::SetFilter(const std::string& text) {
  // A pending edit is settled before the filter text changes. Only the text is stored here.
  if (Active()) CheckBrowseMode();
  filterText_ = text;
}

void TDataSet::SetFiltered(bool value) {
  if (Active()) CheckBrowseMode();
  filtered_ = value;
}

// --- observers

template <typename F>
void TDataSet::ForObservers(F&& f) {
  // Observers may detach themselves while notified: walk a copy.
  std::vector<IDataSetObserver*> list = observers_;
  // Each observer present at the start is called, even if an earlier one removed it from
  // observers_.
  for (IDataSetObserver* o : list) f(*o);
}

void TDataSet::AddObserver(IDataSetObserver* observer) {
  // Null pointers and observers already registered are ignored.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void TDataSet::RemoveObserver(IDataSetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TDataSet::DisableControls() {
  // Only the first of nested disables notifies. For example, after two DisableControls, the first
  // EnableControls only lowers the count.
  if (disableCount_++ == 0) {
    changedWhileDisabled_ = false;
    ForObservers([&](IDataSetObserver& o) { o.ControlsDisabled(*this); });
  }
}

void TDataSet::EnableControls() {
  // Surplus EnableControls calls are ignored, so the count never goes negative.
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0) {
    ForObservers([&](IDataSetObserver& o) { o.ControlsEnabled(*this); });
    if (changedWhileDisabled_) {
      changedWhileDisabled_ = false;
      // All notices held back while disabled collapse into this one reset.
      ForObservers([&](IDataSetObserver& o) { o.DataSetReset(*this); });
    }
  }
}

void TDataSet::NotifyReset() {
  // With no observers, nothing is recorded, so a later enable sends no reset for this change.
  if (observers_.empty()) return;
  if (disableCount_ > 0) {
    changedWhileDisabled_ = true;
    return;
  }
  ForObservers([&](IDataSetObserver& o) { o.DataSetReset(*this); });
}

// Like NotifyReset: while controls are disabled, a row notice only marks that a reset is due.
void TDataSet::NotifyRowAdded(int32_t row) {
  if (observers_.empty()) return;
  if (disableCount_ > 0) {
    changedWhileDisabled_ = true;
    return;
  }
  ForObservers([&](IDataSetObserver& o) { o.RowAdded(*this, row); });
}

void TDataSet::NotifyRowChanged(int32_t row) {
  if (observers_.empty()) return;
  if (disableCount_ > 0) {
    changedWhileDisabled_ = true;
    return;
  }
  ForObservers([&](IDataSetObserver& o) { o.RowChanged(*this, row); });
}

void TDataSet::NotifyRowPosted() {
  // Once per row written: no copy of the list, since nothing may detach here.
  for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->RowPosted(*this);
}

void TDataSet::NotifyRowDeleted(int32_t row) {
  if (observers_.empty()) return;
  if (disableCount_ > 0) {
    changedWhileDisabled_ = true;
    return;
  }
  ForObservers([&](IDataSetObserver& o) { o.RowDeleted(*this, row); });
}

}  // namespace platform
