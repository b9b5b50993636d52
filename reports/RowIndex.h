#pragma once
// Selections of rows of a query table. The reports walk the passes of one employee and day, the
// last pass of an employee before the period and the reasons of an employee. Filtering the whole
// table for each of them costs a scan per selection; an index built in one walk of the table serves
// the same rows in the same order. Both ways stay available: the filter way is the reference that
// tests compare the index with.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/DataSet.h"

namespace reports {

// Row numbers (bookmarks of the unfiltered table) grouped by a key, each group in table order.
class TRowIndex {
 public:
  // Forgets every group.
  void Clear();
  // Adds the next row; rows come in ascending order.
  void Add(uint64_t key, int32_t row);
  // Ends the adding; the groups can be read from now on.
  void Finish();
  bool Built() const { return built_; }

  // The rows of a key in table order; empty when no row has it.
  std::span<const int32_t> Rows(uint64_t key) const;
  size_t GroupCount() const { return groups_.size(); }

 private:
  std::vector<int32_t> rows_;   // grouped: the rows of one key are consecutive
  std::vector<uint64_t> keys_;  // key of each entry of rows_ while adding
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> groups_;  // key -> [begin, end)
  std::pair<uint32_t, uint32_t>* current_ = nullptr;  // the group of lastKey_ (nodes stay put)
  uint64_t lastKey_ = 0;
  bool contiguous_ = true;  // every key's rows came in one run
  bool built_ = false;
};

// Index keys: an employee's id alone, or with a calendar day (whole days since 30 December 1899).
uint64_t EmployeeKey(int32_t employeeId);
uint64_t EmployeeDayKey(int32_t employeeId, int32_t day);

// Indexes the rows of a table by the employee id in personColumn, and by that id with the calendar
// day in dateColumn, as the filters "<personColumn> = <id>" and "<dateColumn> = <date> AND
// <personColumn> = <id>" select them. The table ends up unfiltered and after its last row.
void BuildEmployeeIndex(platform::TDataSet& table, std::string_view personColumn, TRowIndex& index);
void BuildEmployeeDayIndex(platform::TDataSet& table, std::string_view personColumn,
                           std::string_view dateColumn, TRowIndex& index);

// The selected rows of one table, walked in table order; the table's current record is the row
// the walk stands on. A selection by filter sets the table's filter (Filtered off, Filter,
// Filtered on) and walks the filtered table; a selection of rows walks the unfiltered table
// through their bookmarks.
class TRowSelection {
 public:
  void SelectByFilter(platform::TDataSet& table, const std::string& filter);
  // The rows must stay alive while the selection is walked (they belong to a TRowIndex).
  void SelectRows(platform::TDataSet& table, std::span<const int32_t> rows);

  // As the dataset operations of the same names, over the selected rows only.
  void First();
  void Next();
  void Last();
  bool Eof() const;
  bool IsEmpty() const;

  // A selection of rows (not by filter) and its row numbers, for reading them in place.
  bool ByRows() const { return table_ != nullptr && !byFilter_; }
  std::span<const int32_t> Rows() const { return rows_; }

 private:
  void GoTo(size_t position);

  platform::TDataSet* table_ = nullptr;
  bool byFilter_ = false;
  std::span<const int32_t> rows_;
  size_t position_ = 0;
  bool eof_ = true;
};

}  // namespace reports
