#pragma once
// Fills an in-memory table from rows written in a test: the columns, then one value per column and
// row (a default Variant for a null).
#include <string>
#include <vector>

#include "client/UQMemTable.h"
#include "platform/Field.h"
#include "platform/Variant.h"

namespace testcommon {

struct ColumnDef {
  std::string Name;
  platform::TFieldType Type = platform::ftInteger;
  size_t Size = 0;  // characters of a string column
};

using Row = std::vector<platform::Variant>;

// Opens the table with the columns and appends the rows in order.
inline void LoadRows(client::TQMemTable& table, const std::vector<ColumnDef>& columns,
                     const std::vector<Row>& rows) {
  table.Close();
  table.FieldDefs().Clear();
  for (const ColumnDef& c : columns) table.FieldDefs().Add(c.Name, c.Type, c.Size);
  table.Open();
  for (const Row& row : rows) {
    table.Append();
    for (size_t i = 0; i < row.size() && i < columns.size(); ++i)
      table.Fields(static_cast<int>(i)).SetValue(row[i]);
    table.Post();
  }
}

}  // namespace testcommon
