#pragma once
// The stand-in server's database: the tables and columns of the security server that the program
// reads and writes, created in SQLite.
//
// Declared column types are chosen so that the engine gives each column the wire type the program
// expects (see WireTypeOfDeclaredType): INTEGER -> ftInteger, VARCHAR(n) and CHARACTER(n) ->
// ftString of size n, DATE -> ftDate, TIME -> ftTime, TIMESTAMP -> ftDateTime, BOOLEAN ->
// ftBoolean, BLOB -> ftBlob.
//
// How values are stored, so that SQLite compares them in calendar order:
//   DATE       text 'YYYY-MM-DD'                 ('2026-03-01')
//   TIME       text 'HH:MM:SS.mmm'               ('08:05:00.000'; 'HH:MM:SS' is read as well,
//                                                 as the program's own UPDATE writes it)
//   TIMESTAMP  text 'YYYY-MM-DD HH:MM:SS.mmm'    ('2026-03-01 08:05:00.000')
//   BOOLEAN    the text 'True' or 'False', as the program writes GOODTIME; 1 and 0 read as well
//   BLOB       the bytes (CALENDAR 192 bytes, two day types per byte: the low four bits are the
//              even slot, the high four bits the odd one; a slot holds the day type minus one;
//              slot s is month s / 32 + 1, day s % 32 + 1)
// A null is a missing value (an empty PMARK.START, a SCHEDULE not set).
#include <string>
#include <vector>

struct sqlite3;

namespace testserver {

struct SchemaOptions {
  // REASON as older databases have it: no TIMESTART, TIMEEND and BUTNOTCALC, and OPERATOR of
  // another size; the program's connect sequence upgrades such a table.
  bool LegacyReason = false;
};

// The CREATE TABLE statements, one per table, in creation order.
std::vector<std::string> SchemaStatements(const SchemaOptions& options = {});

// Creates every table in an empty database. False with the SQLite message on failure (a table
// that already exists is a failure: nothing is replaced).
bool CreateSchema(sqlite3* db, std::string& error, const SchemaOptions& options = {});

// Indexes that keep the program's pass-log queries fast on large logs. Created apart from the
// tables so that bulk loads can add them at the end.
bool CreateIndexes(sqlite3* db, std::string& error);

}  // namespace testserver
