#include "reports/RowIndex.h"

#include <algorithm>
#include <numeric>

#include "client/UQMemTable.h"

namespace reports {

void TRowIndex::Clear() {
  rows_.clear();
  keys_.clear();
  groups_.clear();
  current_ = nullptr;
  contiguous_ = true;
  built_ = false;
}

void TRowIndex::Add(uint64_t key, int32_t row) {
  if (current_ && key == lastKey_) {
    ++current_->second;  // the run of the key goes on: no look-up
  } else {
    const auto position = static_cast<uint32_t>(rows_.size());
    const auto [it, inserted] = groups_.try_emplace(key, position, position + 1);
    if (!inserted) contiguous_ = false;  // the key comes back after other keys: Finish sorts
    current_ = &it->second;
    lastKey_ = key;
  }
  rows_.push_back(row);
  keys_.push_back(key);
}

void TRowIndex::Finish() {
  if (!contiguous_) {
    // Group the entries by key; a stable sort keeps each group in table order.
    std::vector<uint32_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
    std::vector<int32_t> rows(rows_.size());
    groups_.clear();
    for (uint32_t i = 0; i < order.size(); ++i) {
      rows[i] = rows_[order[i]];
      const auto [it, inserted] = groups_.try_emplace(keys_[order[i]], i, i + 1);
      if (!inserted) it->second.second = i + 1;
    }
    rows_ = std::move(rows);
    contiguous_ = true;
  }
  keys_.clear();
  keys_.shrink_to_fit();
  current_ = nullptr;
  built_ = true;
}

std::span<const int32_t> TRowIndex::Rows(uint64_t key) const {
  const auto it = groups_.find(key);
  if (it == groups_.end()) return {};
  return std::span<const int32_t>(rows_).subspan(it->second.first,
                                                 it->second.second - it->second.first);
}

uint64_t EmployeeKey(int32_t employeeId) { return static_cast<uint32_t>(employeeId); }

uint64_t EmployeeDayKey(int32_t employeeId, int32_t day) {
  return (uint64_t{static_cast<uint32_t>(employeeId)} << 32) | static_cast<uint32_t>(day);
}

namespace {

// Walks the unfiltered table once, giving add the row number of every row. The rows of an
// in-memory table are read where they are stored, which costs a fraction of a walk of the cursor;
// its cursor then goes to the last row, where a walk would leave it.
template <class AddRow>
void WalkRows(platform::TDataSet& table, TRowIndex& index, AddRow add) {
  table.CheckActive();
  if (table.Filtered()) table.SetFiltered(false);
  index.Clear();
  if (auto* memory = dynamic_cast<client::TQMemTable*>(&table)) {
    memory->ReadAllRows([&](int32_t row) { add(row); });
    table.Last();
  } else {
    int32_t row = 0;
    for (table.First(); !table.Eof(); table.Next(), ++row) add(row);
  }
  index.Finish();
}

// The employee id of the current row; false for a null.
bool ReadId(const platform::TField& field, int32_t& id) {
  if (field.DataType() == platform::ftInteger) return field.GetData(&id);  // the stored value
  if (field.IsNull()) return false;
  id = field.AsInteger();
  return true;
}

// The current row's date as whole days since 30 December 1899; false for a null or for a value
// with a time of day, which never equals the whole date a filter compares with.
bool ReadDay(const platform::TField& field, int32_t& day) {
  if (field.DataType() == platform::ftDate) {
    int32_t dayNumber = 0;  // stored as the time stamp's day number
    if (!field.GetData(&dayNumber)) return false;
    day = dayNumber - platform::kDateDelta;
    return true;
  }
  if (field.IsNull()) return false;
  const platform::TDateTime value = field.AsDateTime();
  if (value != platform::DateOf(value)) return false;
  day = static_cast<int32_t>(value);
  return true;
}

}  // namespace

void BuildEmployeeIndex(platform::TDataSet& table, std::string_view personColumn,
                        TRowIndex& index) {
  const platform::TField& person = table.FieldByName(std::string(personColumn));
  WalkRows(table, index, [&](int32_t row) {
    int32_t id;
    if (ReadId(person, id)) index.Add(EmployeeKey(id), row);
  });
}

void BuildEmployeeDayIndex(platform::TDataSet& table, std::string_view personColumn,
                           std::string_view dateColumn, TRowIndex& index) {
  const platform::TField& person = table.FieldByName(std::string(personColumn));
  const platform::TField& date = table.FieldByName(std::string(dateColumn));
  WalkRows(table, index, [&](int32_t row) {
    int32_t id, day;
    if (ReadId(person, id) && ReadDay(date, day)) index.Add(EmployeeDayKey(id, day), row);
  });
}

// ---------------------------------------------------------------------------------------------

void TRowSelection::SelectByFilter(platform::TDataSet& table, const std::string& filter) {
  table_ = &table;
  byFilter_ = true;
  rows_ = {};
  table.SetFiltered(false);
  table.SetFilter(filter);
  table.SetFiltered(true);
  First();
}

void TRowSelection::SelectRows(platform::TDataSet& table, std::span<const int32_t> rows) {
  table_ = &table;
  byFilter_ = false;
  rows_ = rows;
  table.CheckActive();
  if (table.Filtered()) table.SetFiltered(false);
  First();
}

void TRowSelection::GoTo(size_t position) {
  position_ = position;
  table_->GotoBookmark(rows_[position]);
}

void TRowSelection::First() {
  if (!table_) return;
  if (byFilter_) {
    table_->First();
    return;
  }
  eof_ = rows_.empty();
  if (!eof_) GoTo(0);
}

void TRowSelection::Next() {
  if (!table_) return;
  if (byFilter_) {
    table_->Next();
    return;
  }
  if (eof_) return;
  if (position_ + 1 < rows_.size()) {
    // The next row of the table follows by a step when nothing moved the cursor meanwhile.
    if (rows_[position_ + 1] == rows_[position_] + 1 && table_->GetBookmark() == rows_[position_]) {
      ++position_;
      table_->Next();
    } else {
      GoTo(position_ + 1);
    }
  } else {
    eof_ = true;  // stays on the last row, as a dataset does
  }
}

void TRowSelection::Last() {
  if (!table_) return;
  if (byFilter_) {
    table_->Last();
    return;
  }
  if (!rows_.empty()) GoTo(rows_.size() - 1);
  eof_ = true;
}

bool TRowSelection::Eof() const {
  if (!table_) return true;
  return byFilter_ ? table_->Eof() : eof_;
}

bool TRowSelection::IsEmpty() const {
  if (!table_) return true;
  return byFilter_ ? table_->IsEmpty() : rows_.empty();
}

}  // namespace reports
