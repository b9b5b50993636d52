#pragma once
// Turns the statements the desktop program sends into statements SQLite runs with the same
// meaning:
//   - "text" in double quotes is a string literal and becomes 'text'; a double-quoted name stays
//     an identifier where only a name can stand: next to a dot ("AccessZone"."Index",
//     Doors."Index"), after FROM, JOIN, INTO, UPDATE, TABLE or AS, and in a FROM list ("TIME.DB");
//   - CAST(x AS DATE) becomes WT_DATEOF(x), the date of a stored date or time stamp; a parameter
//     compared with such a date is cut to its date as well, so that ":Start" at 00:00:01.001 still
//     matches the whole first day;
//   - CAST(x AS CHAR(n)) (also CHARACTER, VARCHAR) becomes substr(x, 1, n);
//   - parameter markers :name become ?N, N counting the distinct names (letter case ignored) in
//     order of first appearance: the request's parameters carry no names, only that order.
// Comments and single-quoted literals pass through untouched.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Field.h"

namespace testserver {

// A wire type a result column gets from the statement's own text (a CAST in the select list).
struct ColumnTypeHint {
  platform::TFieldType type = platform::ftUnknown;
  uint32_t size = 0;
};

// Upper-case ASCII; names compare this way.
std::string UpperAscii(std::string_view text);

struct AdaptedSql {
  std::string sql;                         // for SQLite
  std::vector<std::string> markers;        // distinct parameter names in order, as first written
  // Types of select-list columns that are a bare CAST, keyed by their alias in upper case.
  std::map<std::string, ColumnTypeHint> hints;
};

// The name of the SQL function that WT_DATEOF calls; the engine registers it.
inline constexpr std::string_view kDateOfFunction = "WT_DATEOF";

AdaptedSql AdaptSql(std::string_view sql);

// Writes qualifier.column for every unqualified use of column (letter case ignored) in sql:
// not after or before a dot, not an alias after AS, not a function name. Used when SQLite finds
// a bare column name in two tables of the FROM list. Literals and comments are left alone.
std::string QualifyColumn(std::string_view sql, std::string_view column, std::string_view qualifier);

// The tables of the outermost FROM list of a SELECT, in order: each as {table name, name to
// qualify with} (the alias when the table has one). Quoted names come back without quotes.
struct FromTable {
  std::string table;
  std::string qualifier;
};
std::vector<FromTable> FromTables(std::string_view sql);

}  // namespace testserver
