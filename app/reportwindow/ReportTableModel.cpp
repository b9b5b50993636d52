/*
 * Presents a platform data set as a Qt table model without copying it. Rows are read on demand
 * through the table's cursor, a block at a time, into a cache keyed by table row, and the cursor
 * is put back afterwards. When the table is filtered, rows_ maps model rows to table rows;
 * otherwise the two are the same. The table's notices keep the count, the map and the cache in
 * step, and a change that cannot be applied in place becomes a queued Rebuild. The widest texts of
 * each column are gathered once per field generation, then taken from each posted row, for the
 * grid's column fitting.
 */
#include "app/reportwindow/ReportTableModel.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

#include "platform/Field.h"

namespace app {

QColor ToQColor(reports::TColor color) { return QColor(color.R, color.G, color.B); }

TReportTableModel::TReportTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TReportTableModel::~TReportTableModel() {
  if (dataSet_) dataSet_->RemoveObserver(this);
}

void TReportTableModel::SetDataSet(std::shared_ptr<platform::TDataSet> dataSet) {
  // The same table again changes nothing, so the view is not reset.
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->RemoveObserver(this);
  dataSet_ = std::move(dataSet);
  if (dataSet_) dataSet_->AddObserver(this);
  fieldsGeneration_ = 0;  // the columns are taken anew
  widestGeneration_ = 0;  // and their texts
  Rebuild();
}

void TReportTableModel::SetColumnLooks(const reports::TReportColumnVisualInfoList& looks) {
  looks_ = looks;
  ResolveLooks();
  DropCache();
  // Colours are cached with each cell, so the cache is dropped and every cell repainted.
  if (count_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, columns_ - 1));
  if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void TReportTableModel::SetSortKeys(bool on) {
  if (sortKeys_ == on) return;
  sortKeys_ = on;
  // Cached cells carry a Key or not by the old setting; dropping them makes the next reads follow
  // the new one.
  DropCache();
}

QVariant TReportTableModel::SortKey(const platform::TField& field) {
  // A null field gives an invalid QVariant.
  if (field.IsNull()) return {};
  if (platform::IsNumericType(field.DataType()) || field.DataType() == platform::ftDate ||
      field.DataType() == platform::ftTime || field.DataType() == platform::ftDateTime)
    return field.AsFloat();
  const std::string text = field.AsString();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void TReportTableModel::SetCellColorHandler(reports::TGetCellColor handler) {
  cellColor_ = handler;
  DropCache();
  if (count_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, columns_ - 1));
}

void TReportTableModel::ResolveLooks() {
  // Every column starts unset. A look naming no current field is skipped, and a later look for the
  // same field replaces an earlier one.
  columnLooks_.assign(static_cast<size_t>(columns_), ColumnLook{});
  for (const reports::TReportColumnVisualInfo& look : looks_) {
    const int column = ColumnOfField(look.FieldName);
    if (column < 0) continue;
    columnLooks_[static_cast<size_t>(column)] = {true, look.Color, look.FontColor};
  }
}

int TReportTableModel::ColumnOfField(const std::string& fieldName) const {
  // columns_ is 0 whenever no table is set, so this loop never reads through a null dataSet_.
  for (int c = 0; c < columns_; ++c)
    if (dataSet_->Fields(c).FieldName() == fieldName) return c;
  return -1;
}

platform::TField* TReportTableModel::FieldOfColumn(int column) const {
  if (!dataSet_ || column < 0 || column >= columns_ || column >= dataSet_->FieldCount())
    return nullptr;
  return &dataSet_->Fields(column);
}

int32_t TReportTableModel::TableRow(int row) const {
  // rows_ is indexed only when mapped_; callers keep row within 0..count_-1.
  return mapped_ ? rows_[static_cast<size_t>(row)] : row;
}

// ---------------------------------------------------------------------------------------------
// Reading the table

bool TReportTableModel::Readable() const {
  // Reads happen only in browse state with the controls on. During an edit or a DisableControls
  // block, rows not yet cached show nothing.
  return dataSet_ && dataSet_->Active() && dataSet_->State() == platform::dsBrowse &&
         !dataSet_->ControlsDisabled();
}

void TReportTableModel::ReadRows(int& count, std::vector<int32_t>& rows) const {
  rows.clear();
  if (!dataSet_->Filtered()) {
    // Unfiltered, the table rows are the model rows.
    count = dataSet_->RecordCount();
    return;
  }
  platform::TDataSet& table = *dataSet_;
  const platform::TBookmark current = table.GetBookmark();
  // Filtered, the walk visits only the rows that pass, storing each one's table row in walk order.
  // RowDeleted's lower_bound search relies on that order being ascending.
  for (table.First(); !table.Eof(); table.Next()) rows.push_back(*table.GetBookmark());
  // With no current row, the cursor stays where the walk ended.
  if (current) table.GotoBookmark(current);
  count = static_cast<int>(rows.size());
}

void TReportTableModel::Rebuild() {
  rebuildPending_ = false;
  const bool active = dataSet_ && dataSet_->Active();
  const int fields = active ? dataSet_->FieldCount() : 0;
  const uint64_t generation = active ? dataSet_->FieldsGeneration() : 0;
  // The same field count and generation mean the header and the column looks need no reset.
  const bool sameColumns = fields == columns_ && generation == fieldsGeneration_;

  int count = 0;
  std::vector<int32_t> rows;
  if (active) {
    if (dataSet_->State() == platform::dsBrowse) {
      try {
        ReadRows(count, rows);
      } catch (const std::exception&) {
        // A table that cannot be walked now shows nothing until its next change.
        count = 0;
        rows.clear();
      }
    } else {
      // A row is being edited: the rows are taken once the edit is over.
      rebuildPending_ = true;
      // With new columns the reset still happens, with zero rows, so views never index past the
      // new field list.
      if (sameColumns) return;
    }
  }
  const bool mapped = active && dataSet_->Filtered();

  // For example, refreshing 100 unfiltered rows into 100 keeps the view's position and selection;
  // a filter, or 101 rows, resets the model.
  if (sameColumns && !mapped && !mapped_ && count == count_) {
    // The same rows in place (a refresh): only their contents may differ.
    DropCache();
    if (count_ > 0 && columns_ > 0)
      emit dataChanged(index(0, 0), index(count_ - 1, columns_ - 1));
    return;
  }
  beginResetModel();
  columns_ = fields;
  fieldsGeneration_ = generation;
  count_ = count;
  mapped_ = mapped;
  rows_ = std::move(rows);
  ResolveLooks();
  DropCache();
  endResetModel();
  // Runs after the reset, so the texts come from the new columns; it returns at once when this
  // field generation was already gathered.
  GatherWidestTexts();
}

void TReportTableModel::ScheduleRebuild() {
  // Several notices before the event loop runs give one queued Rebuild. Because a Rebuild clears
  // rebuildPending_, a rebuild that ran meanwhile cancels the queued one.
  rebuildPending_ = true;
  DropCache();
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        rebuildQueued_ = false;
        if (rebuildPending_) Rebuild();
      },
      Qt::QueuedConnection);
}

void TReportTableModel::ReadRow(int32_t tableRow, Row& cells) const {
  platform::TDataSet& table = *dataSet_;
  // This moves the table's cursor; CachedRow puts it back.
  table.GotoBookmark(tableRow);
  cells.resize(static_cast<size_t>(columns_));
  for (int c = 0; c < columns_; ++c) {
    const platform::TField& field = table.Fields(c);
    Cell& cell = cells[static_cast<size_t>(c)];
    const std::string text = field.DisplayText();
    cell.Text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (sortKeys_) cell.Key = SortKey(field);
    const ColumnLook& look = columnLooks_[static_cast<size_t>(c)];
    reports::TColor font = look.Set ? look.FontColor : reports::clBlack;
    // Without a look the defaults are black on white.
    reports::TColor background = look.Set ? look.Color : reports::TColor{255, 255, 255};
    const reports::TColor font0 = font, background0 = background;
    // The table stands on the drawn row, so the rule may read the row's other fields.
    if (cellColor_) cellColor_(field, font, background, false);
    // A cell keeps an invalid colour, so the view uses its own palette, unless a look or the
    // handler set one.
    cell.Font = look.Set || font != font0 ? ToQColor(font) : QColor();
    cell.Background = look.Set || background != background0 ? ToQColor(background) : QColor();
  }
}

int32_t TReportTableModel::ReadableTableRow(int row) const {
  const int32_t tableRow = TableRow(row);
  // While a row is being removed, views may still ask for old model rows. Table rows past the
  // removed one are read one place up, and the removed row itself gives -1. For example, with
  // table row 5 being removed, old row 7 is read at 6.
  if (removing_ < 0 || tableRow < removing_) return tableRow;
  return tableRow == removing_ ? -1 : tableRow - 1;
}

const TReportTableModel::Row* TReportTableModel::CachedRow(int row) const {
  if (const auto it = cache_.find(TableRow(row)); it != cache_.end()) return &it->second;
  if (!Readable()) return nullptr;
  // When one more block would pass kCachedRows, the whole cache is dropped rather than trimmed.
  if (cache_.size() + kBlockRows > kCachedRows) DropCache();
  // The rows around it are read as well: a view asks for its neighbours next.
  const int first = row - row % kBlockRows;
  const int last = std::min(count_, first + kBlockRows);
  platform::TDataSet& table = *dataSet_;
  try {
    // Reading moves the table's cursor; it goes back where its user left it.
    const platform::TBookmark current = table.GetBookmark();
    for (int r = first; r < last; ++r) {
      const int32_t key = TableRow(r);
      const int32_t tableRow = ReadableTableRow(r);
      // A row is cached under its old table row even when it is read one place up during a
      // removal. Rows already cached, and the removed row, are skipped.
      if (tableRow < 0 || cache_.count(key)) continue;
      ReadRow(tableRow, cache_[key]);
      maxCachedRow_ = std::max(maxCachedRow_, key);
    }
    if (current) table.GotoBookmark(current);
  } catch (const std::exception&) {
    // Out of step with the table: its next notice puts the model right.
    DropCache();
    return nullptr;
  }
  const auto it = cache_.find(TableRow(row));
  return it != cache_.end() ? &it->second : nullptr;
}

void TReportTableModel::ShiftCache(int32_t tableRow, int delta) {
  if (delta < 0) cache_.erase(tableRow);
  // Otherwise the keys at or past the row move. For example, with keys 1, 3 and 5, an insert at 3
  // makes them 1, 4 and 6; a delete of 3 erases 3 and turns 5 into 4.
  if (tableRow > maxCachedRow_) return;  // rows appended after every kept one
  std::unordered_map<int32_t, Row> shifted;
  shifted.reserve(cache_.size());
  const int32_t from = delta < 0 ? tableRow + 1 : tableRow;
  for (auto& [key, cells] : cache_) shifted.emplace(key >= from ? key + delta : key, std::move(cells));
  cache_.swap(shifted);
  maxCachedRow_ += delta;
}

void TReportTableModel::DropCache() const {
  cache_.clear();
  // At -1, ShiftCache returns early for any row of 0 or more.
  maxCachedRow_ = -1;
}

// ---------------------------------------------------------------------------------------------
// The widest texts

const std::vector<TWidestText>& TReportTableModel::WidestTexts(int column) const {
  return widest_.Of(column);
}

void TReportTableModel::SetMeasureFont(const QFont& font) { advances_ = TCharAdvances(font); }

void TReportTableModel::TakeWidestTexts(platform::TDataSet& table) {
  // Only columns present both in the table and in widest_ are taken, so a changed field list is
  // never indexed past its Reset size.
  for (int c = 0; c < table.FieldCount() && c < widest_.Columns(); ++c) {
    const platform::TField& field = table.Fields(c);
    // A report hides its columns before it writes its rows; the grid never shows them.
    if (!field.Visible) continue;
    std::string_view text;
    // Fields with an OnGetText handler are measured through DisplayText, which is the text the
    // grid shows.
    if (platform::IsStringType(field.DataType()) && !field.OnGetText) {
      // In place: the few bytes of a text are not copied for each cell.
      if (!field.GetText(text)) continue;
      widest_.Take(c, text, advances_);
    } else {
      widest_.Take(c, field.DisplayText(), advances_);
    }
  }
}

void TReportTableModel::GatherWidestTexts() {
  if (!dataSet_ || !dataSet_->Active()) return;
  // Gathered once per field generation: a later Rebuild with the same columns keeps what was
  // gathered, including texts from RowPosted.
  if (widestGeneration_ == dataSet_->FieldsGeneration()) return;
  widestGeneration_ = dataSet_->FieldsGeneration();
  widest_.Reset(dataSet_->FieldCount());
  // The reset comes first, so an unreadable table still leaves lists of the right size for
  // RowPosted.
  if (!Readable()) return;
  platform::TDataSet& table = *dataSet_;
  try {
    const platform::TBookmark current = table.GetBookmark();
    for (table.First(); !table.Eof(); table.Next()) TakeWidestTexts(table);
    if (current) table.GotoBookmark(current);
  } catch (const std::exception&) {
    // A table that cannot be walked now: its posted rows still come in.
  }
}

void TReportTableModel::RowPosted(platform::TDataSet& table) {
  // The posted row of a new field generation starts a fresh gathering instead of mixing with the
  // old columns' texts.
  if (widestGeneration_ != table.FieldsGeneration()) {
    widestGeneration_ = table.FieldsGeneration();
    widest_.Reset(table.FieldCount());
  }
  TakeWidestTexts(table);
}

// ---------------------------------------------------------------------------------------------
// The model

int TReportTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : count_;
}

int TReportTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant TReportTableModel::data(const QModelIndex& index, int role) const {
  // An invalid or out-of-range index gives an empty QVariant.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const int column = index.column();
  if (role == Qt::TextAlignmentRole) {
    const platform::TField* field = FieldOfColumn(column);
    if (!field) return {};
    switch (field->Alignment) {
      case platform::taRightJustify:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      case platform::taCenter:
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
      default:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
  // Other roles never cause a row read; kSortKeyRole counts only while sort keys are cached.
  if (role != Qt::DisplayRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole &&
      !(role == kSortKeyRole && sortKeys_))
    return {};
  const Row* cells = CachedRow(index.row());
  if (!cells) return {};
  const Cell& cell = (*cells)[static_cast<size_t>(column)];
  switch (role) {
    case Qt::DisplayRole:
      return cell.Text;
    case kSortKeyRole:
      return cell.Key;
    case Qt::ForegroundRole:
      return cell.Font.isValid() ? QVariant(cell.Font) : QVariant();
    default:
      // The remaining role here is Qt::BackgroundRole.
      return cell.Background.isValid() ? QVariant(cell.Background) : QVariant();
  }
}

QVariant TReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Rows are numbered from 1.
    if (role == Qt::DisplayRole && section >= 0 && section < count_) return section + 1;
    return {};
  }
  const platform::TField* field = FieldOfColumn(section);
  if (!field) return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(field->DisplayLabel());
  if (role == Qt::TextAlignmentRole) {
    // A column with a look gets a centred title.
    const bool looked = columnLooks_[static_cast<size_t>(section)].Set;
    return QVariant::fromValue(looked ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
  }
  return {};
}

Qt::ItemFlags TReportTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---------------------------------------------------------------------------------------------
// The table's notices

void TReportTableModel::DataSetReset(platform::TDataSet&) { Rebuild(); }

void TReportTableModel::RowAdded(platform::TDataSet&, int32_t row) {
  // The table is still posting the row: nothing of it may be read now.
  if (mapped_) {
    // Whether the row passes the filter is known only once it is posted. Rows after it moved
    // down by one meanwhile.
    for (int32_t& r : rows_)
      if (r >= row) ++r;
    // No model row is inserted now; the queued Rebuild resets the model with the new map.
    ScheduleRebuild();
    return;
  }
  // A row outside 0..count_ means the model is out of step, so it is rebuilt instead.
  if (row < 0 || row > count_) {
    ScheduleRebuild();
    return;
  }
  beginInsertRows(QModelIndex(), row, row);
  ++count_;
  // The cached rows at and after the insertion move down by one before views are told the insert
  // is done.
  ShiftCache(row, 1);
  endInsertRows();
}

void TReportTableModel::RowChanged(platform::TDataSet&, int32_t row) {
  if (mapped_) {
    ScheduleRebuild();  // the row may have entered or left the filter
    return;
  }
  // Only the changed row is read again; unfiltered, the table row is the model row.
  cache_.erase(row);
  if (row >= 0 && row < count_ && columns_ > 0)
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void TReportTableModel::RowDeleted(platform::TDataSet&, int32_t row) {
  // Stays -1 when the deleted row was filtered out: no model row is removed, but the map and the
  // cache still shift.
  int position = -1;
  if (!mapped_) {
    if (row < 0 || row >= count_) {
      ScheduleRebuild();
      return;
    }
    position = row;
  } else if (const auto it = std::lower_bound(rows_.begin(), rows_.end(), row);
             it != rows_.end() && *it == row) {
    position = static_cast<int>(it - rows_.begin());
  }
  // Views still see the old rows while they are told; the table reads them one place up.
  if (position >= 0) {
    // removing_ is set only while beginRemoveRows notifies the views, which may read rows through
    // ReadableTableRow.
    removing_ = row;
    beginRemoveRows(QModelIndex(), position, position);
    removing_ = -1;
    --count_;
  }
  if (mapped_) {
    if (position >= 0) rows_.erase(rows_.begin() + position);
    // Table rows after the deleted one move up by one in the map.
    for (int32_t& r : rows_)
      if (r > row) --r;
  }
  ShiftCache(row, -1);
  // The shift comes before endRemoveRows, so views reading after the removal find rows under their
  // new keys.
  if (position >= 0) endRemoveRows();
}

// Nothing to do here: Readable already stops reads while the controls are off.
void TReportTableModel::ControlsDisabled(platform::TDataSet&) {}

void TReportTableModel::ControlsEnabled(platform::TDataSet&) {
  // A rebuild held back during the disabled block or an edit is queued now.
  if (rebuildPending_) ScheduleRebuild();
}

}  // namespace app
