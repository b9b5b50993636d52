#pragma once
// Runs the program's statements on a SQLite database and answers in query payloads.
//
// One statement per request. Its parameters are bound in order to the distinct :name markers of
// the text (the request carries no names). Result columns get their wire types from the declared
// column types, from a CAST in the select list, from an override set by name, or, for other
// expressions, from the values themselves. The whole result is read before the header goes out,
// so a failure half-way answers -1 and never a half result.
//
// The engine is safe to share between server threads: statements run one at a time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testserver/QueryPayload.h"
#include "testserver/SqlDialect.h"

struct sqlite3;
struct sqlite3_stmt;

namespace testserver {

struct AdaptedSql;

// Wire type of a declared column type: CHAR(n), VARCHAR(n), CHARACTER(n) -> ftString of size n
// (TEXT, or no n: size 0, which the engine replaces by the longest value); INTEGER, INT ->
// ftInteger; SMALLINT -> ftSmallint; BIGINT -> ftLargeint; BOOLEAN -> ftBoolean; FLOAT, DOUBLE,
// REAL, NUMERIC, DECIMAL -> ftFloat; CURRENCY, MONEY -> ftCurrency; DATE -> ftDate; TIME ->
// ftTime; TIMESTAMP, DATETIME -> ftDateTime; BLOB -> ftBlob; MEMO -> ftMemo; GRAPHIC ->
// ftGraphic. ftUnknown for anything else (the values decide).
ColumnTypeHint WireTypeOfDeclaredType(std::string_view declared);

// Date, time and time-stamp values as the database stores them: ISO 8601 text, which sorts and
// compares in calendar order ("2026-03-01", "08:05:00.000", "2026-03-01 08:05:00.000").
// Day numbers count from 1 January of year 1 (day 1), as on the wire.
std::string StoredDate(int32_t dayNumber);               // "" when outside years 1..9999
std::string StoredTime(int32_t msecs);                    // msecs within a day
std::string StoredTimeStamp(double msecs);                // day number * 86400000 + msecs
bool ParseStoredDate(std::string_view text, int32_t& dayNumber);  // a time of day may follow
bool ParseStoredTime(std::string_view text, int32_t& msecs);      // "HH:MM[:SS[.fff]]"
bool ParseStoredTimeStamp(std::string_view text, double& msecs);  // a date, time optional

// A statement as the engine received it, for tests.
struct RecordedStatement {
  std::string sql;      // as sent (UTF-8)
  std::string adapted;  // as run on SQLite
  std::vector<QueryParam> params;
};

// Every statement the engine was asked to run, in arrival order. Thread-safe.
class StatementRecorder {
 public:
  // On by default; a long-running server turns it off so that it does not grow without end.
  void SetEnabled(bool enabled);
  void Record(RecordedStatement statement);
  std::vector<RecordedStatement> Snapshot() const;
  size_t Count() const;
  void Clear();
  // Waits until at least count statements are recorded; false on timeout.
  bool WaitForCount(size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecordedStatement> statements_;
  bool enabled_ = true;
};

// What a statement produced.
struct QueryOutcome {
  enum class Kind { Rows, Done, Error, DBConnectError };
  Kind kind = Kind::Error;
  std::vector<ColumnDesc> columns;  // Rows
  std::string stream;               // Rows: the record stream
  size_t rowCount = 0;              // Rows
  std::string error;                // Error (UTF-8)
};

// By default, a result whose record stream would grow beyond this answers -1 instead.
inline constexpr size_t kMaxResultBytes = size_t{1} << 30;

class SqlEngine {
 public:
  SqlEngine();
  ~SqlEngine();
  SqlEngine(const SqlEngine&) = delete;
  SqlEngine& operator=(const SqlEngine&) = delete;

  // Opens (creating when missing) a database file; ":memory:" for a private in-memory one.
  // Replaces a database opened before. False with a text when SQLite cannot open it.
  bool Open(const std::string& path, std::string& error);
  void Close();
  bool IsOpen() const;
  // The connection, for setting up schemas and data. Not to be used while queries run.
  sqlite3* Handle() const { return db_; }

  // Runs one statement. Without an open database, or with the connection-failure knob set, the
  // answer is DBConnectError.
  QueryOutcome Execute(std::string_view sql, const std::vector<QueryParam>& params = {});
  QueryOutcome Execute(const QueryRequest& request) { return Execute(request.sql, request.params); }

  // A whole request: decode the kind 5 payload, run it, and build the reply packets (header and
  // row parts, 135, -1 or -3).
  std::vector<ReplyPacket> HandleQuery(std::span<const uint8_t> payload);
  // Reply packets for an outcome, with the engine's part options.
  std::vector<ReplyPacket> Replies(const QueryOutcome& outcome) const;

  // Wire type of every result column of this name (letter case ignored), whatever its source.
  void SetColumnType(std::string_view columnName, TFieldType type, uint32_t size = 0);

  // Knobs.
  void SetDBConnectFailure(bool fail);
  void SetPartOptions(PartOptions options);
  // Bytes a result may hold (the record stream, or the values kept to type its columns).
  void SetMaxResultBytes(size_t bytes);
  // Time a statement may run before it is interrupted and answered with -1 (default 60 s), so
  // that an endless statement cannot hold the engine, and the server's link, for good.
  void SetStatementTimeout(std::chrono::milliseconds timeout);
  PartOptions GetPartOptions() const;

  StatementRecorder& Recorder() { return recorder_; }

 private:
  QueryOutcome Run(std::string_view sql, const std::vector<QueryParam>& params);
  // Steps of Run: preparing the adapted text (qualifying ambiguous columns in it; false with
  // error), and the column types its declarations and the program's hints give.
  bool Prepare(std::string& text, sqlite3_stmt*& stmt, std::string& error) const;
  std::vector<ColumnDesc> DeclaredColumns(sqlite3_stmt* stmt, const AdaptedSql& adapted) const;

  mutable std::mutex mutex_;  // one statement at a time; guards the knobs and overrides too
  sqlite3* db_ = nullptr;
  bool failConnection_ = false;
  PartOptions partOptions_;
  size_t maxResultBytes_ = kMaxResultBytes;
  std::chrono::milliseconds timeout_{60000};
  // Of the running statement; none while the connection is used directly through Handle().
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  std::map<std::string, ColumnTypeHint> overrides_;  // by upper-case name
  StatementRecorder recorder_;
};

}  // namespace testserver
