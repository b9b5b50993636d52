/*
 * Runs the desktop program's statements against an SQLite database and answers with wire-form
 * replies. HandleQuery decodes a request, Execute holds mutex_ around Run, and Run records the
 * statement, rewrites it with AdaptSql, prepares it, binds the parameters, settles each result
 * column's type and encodes the rows into a record stream. Replies then turns the outcome into
 * packets. Dates and times are stored as text ("YYYY-MM-DD", "HH:MM:SS.mmm", joined by a space),
 * written by the Stored* functions and read back by the ParseStored* ones. db_, overrides_ and the
 * settings are shared under mutex_, and deadline_ is read by the progress handler while a
 * statement runs.
 */
#include "testserver/SqlEngine.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/Cp1251.h"
#include "platform/DateTime.h"

namespace testserver {

using namespace platform;

// ---------------------------------------------------------------------------------------------
// Declared types

ColumnTypeHint WireTypeOfDeclaredType(std::string_view declared) {
  // Only the first word counts: leading blanks and tabs are skipped, and the word stops at
  // anything but a letter or underscore. So "varchar(30)" gives VARCHAR with size 30, and "INT8"
  // is read as INT.
  const std::string up = UpperAscii(declared);
  size_t i = 0;
  while (i < up.size() && (up[i] == ' ' || up[i] == '\t')) ++i;
  size_t end = i;
  while (end < up.size() && ((up[end] >= 'A' && up[end] <= 'Z') || up[end] == '_')) ++end;
  const std::string word = up.substr(i, end - i);
  // Size in brackets after the name, if any.
  uint32_t size = 0;
  // The first bracket after the word gives the size, with spaces after it skipped. "CHAR( 10)"
  // gives 10, and a bracket without a leading number gives 0. For "NUMERIC(10,2)" the 10 is read
  // but dropped below, because the type is not a string.
  const size_t open = up.find('(', end);
  if (open != std::string::npos) {
    size_t k = open + 1;
    while (k < up.size() && up[k] == ' ') ++k;
    if (std::from_chars(up.data() + k, up.data() + up.size(), size).ec != std::errc()) size = 0;
  }
  struct Entry {
    std::string_view name;
    TFieldType type;
  };
  static constexpr Entry kTypes[] = {
      {"CHAR", ftString},      {"CHARACTER", ftString}, {"VARCHAR", ftString},  {"NCHAR", ftString},
      {"NVARCHAR", ftString},  {"TEXT", ftString},      {"INTEGER", ftInteger}, {"INT", ftInteger},
      {"SMALLINT", ftSmallint}, {"WORD", ftWord},       {"BIGINT", ftLargeint}, {"LARGEINT", ftLargeint},
      {"BOOLEAN", ftBoolean},  {"BOOL", ftBoolean},     {"FLOAT", ftFloat},     {"DOUBLE", ftFloat},
      {"REAL", ftFloat},       {"NUMERIC", ftFloat},    {"DECIMAL", ftFloat},   {"CURRENCY", ftCurrency},
      {"MONEY", ftCurrency},   {"DATE", ftDate},        {"TIME", ftTime},       {"TIMESTAMP", ftDateTime},
      {"DATETIME", ftDateTime}, {"AUTOINC", ftAutoInc}, {"BLOB", ftBlob},       {"MEMO", ftMemo},
      {"GRAPHIC", ftGraphic},
  };
  for (const Entry& e : kTypes) {
    // The size survives only for the string types other than TEXT. TEXT therefore stays a string
    // without a size, which Run later settles from the values. An unknown word falls through to
    // ftUnknown.
    if (word == e.name) return {e.type, e.type == ftString && word != "TEXT" ? size : 0};
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Stored date and time forms

namespace {

// Reads exactly count decimal digits. pos moves only on success, while value may be partly written
// on failure.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int& value) {
  if (pos + count > text.size()) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "HH:MM[:SS[.f...]]" at pos; milliseconds from the first three fraction digits.
bool ParseTimeAt(std::string_view text, size_t& pos, int32_t& msecs) {
  // Seconds and the fraction are optional. Fraction digits beyond the third are consumed but add
  // nothing: ".7891" gives 789 ms and ".7" gives 700. Nothing after the time is checked here.
  int h = 0, m = 0, s = 0, ms = 0;
  if (!ReadDigits(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, m)) return false;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!ReadDigits(text, pos, 2, s)) return false;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      int scale = 100;
      size_t digits = 0;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (scale > 0) ms += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
        ++digits;
      }
      // A dot with no digits after it is rejected.
      if (digits == 0) return false;
    }
  }
  if (h > 23 || m > 59 || s > 59) return false;
  msecs = ((h * 60 + m) * 60 + s) * 1000 + ms;
  return true;
}

// TryEncodeDate rejects impossible months and days. The result is offset by kDateDelta, the same
// offset StoredDate subtracts, so the two functions are inverses.
bool ParseDateAt(std::string_view text, size_t& pos, int32_t& dayNumber) {
  int y = 0, mo = 0, d = 0;
  if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, mo) ||
      !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d)) {
    return false;
  }
  TDateTime value = 0;
  if (!TryEncodeDate(y, mo, d, value)) return false;
  dayNumber = static_cast<int32_t>(std::lround(value)) + kDateDelta;
  return true;
}

// Only spaces count as blanks here, not tabs; the end of the text counts as blank.
bool OnlyBlanks(std::string_view text, size_t pos) {
  for (; pos < text.size(); ++pos) {
    if (text[pos] != ' ') return false;
  }
  return true;
}

}  // namespace

// Returns an empty string outside the range. BindParam treats that as an out-of-range parameter.
std::string StoredDate(int32_t dayNumber) {
  if (dayNumber < 1 || dayNumber > 3652059) return {};  // 0001-01-01 .. 9999-12-31
  int y = 0, m = 0, d = 0;
  DecodeDate(static_cast<TDateTime>(dayNumber - kDateDelta), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Example: 45296789 ms gives 12 h (43200000), 34 min (2040000), 56 s and 789 ms, written as
// "12:34:56.789".
std::string StoredTime(int32_t msecs) {
  if (msecs < 0 || msecs >= kMSecsPerDay) return {};
  const int ms = msecs % 1000;
  const int s = msecs / 1000 % 60;
  const int m = msecs / 60000 % 60;
  const int h = msecs / 3600000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", h, m, s, ms);
  return buf;
}

// Empty when the value is not finite, cannot be split into a time stamp, or has a date or time
// outside the ranges above.
std::string StoredTimeStamp(double msecs) {
  TTimeStamp ts;
  if (!std::isfinite(msecs) || !MSecsToTimeStamp(msecs, ts)) return {};
  const std::string date = StoredDate(ts.Date);
  const std::string time = StoredTime(ts.Time);
  if (date.empty() || time.empty()) return {};
  return date + " " + time;
}

// Accepts a date alone, a date followed by a space or 'T' and then nothing or a valid time, and
// trailing spaces. Any time part is checked but thrown away, so WT_DATEOF and ftDate columns take
// the date of a time stamp.
bool ParseStoredDate(std::string_view text, int32_t& dayNumber) {
  size_t pos = 0;
  int32_t day = 0;
  if (!ParseDateAt(text, pos, day)) return false;
  if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
    ++pos;
    int32_t ignored = 0;
    if (!OnlyBlanks(text, pos) && !ParseTimeAt(text, pos, ignored)) return false;
  }
  if (!OnlyBlanks(text, pos)) return false;
  dayNumber = day;
  return true;
}

// A '-' at index 4 marks a leading date, which must be valid and followed by a separator and a
// time. A date alone is therefore not a time.
bool ParseStoredTime(std::string_view text, int32_t& msecs) {
  size_t pos = 0;
  int32_t day = 0;
  // A time stamp gives its time of day.
  if (text.size() > 4 && text[4] == '-') {
    if (!ParseDateAt(text, pos, day)) return false;
    if (pos >= text.size() || (text[pos] != ' ' && text[pos] != 'T')) return false;
    ++pos;
  }
  int32_t value = 0;
  if (!ParseTimeAt(text, pos, value) || !OnlyBlanks(text, pos)) return false;
  msecs = value;
  return true;
}

// A date with no time part gives midnight, with time left at 0.
bool ParseStoredTimeStamp(std::string_view text, double& msecs) {
  size_t pos = 0;
  int32_t day = 0, time = 0;
  if (!ParseDateAt(text, pos, day)) return false;
  if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T') && !OnlyBlanks(text, pos)) {
    ++pos;
    if (!ParseTimeAt(text, pos, time)) return false;
  }
  if (!OnlyBlanks(text, pos)) return false;
  msecs = TimeStampToMSecs(TTimeStamp{time, day});
  return true;
}

// ---------------------------------------------------------------------------------------------
// Recorder

void StatementRecorder::SetEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

// While recording is disabled, the statement is dropped and waiters are not woken. The
// notification happens after the lock is released, so a woken waiter can take the mutex at once.
void StatementRecorder::Record(RecordedStatement statement) {
  {
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    statements_.push_back(std::move(statement));
  }
  changed_.notify_all();
}

// Returns a copy, so the caller can read it while recording goes on.
std::vector<RecordedStatement> StatementRecorder::Snapshot() const {
  std::lock_guard lock(mutex_);
  return statements_;
}

size_t StatementRecorder::Count() const {
  std::lock_guard lock(mutex_);
  return statements_.size();
}

// Waiters are not notified, and later WaitForCount calls count from the emptied list.
void StatementRecorder::Clear() {
  std::lock_guard lock(mutex_);
  statements_.clear();
}

// True as soon as the count is reached, including when it already has been. False if the timeout
// passes first. The predicate guards against spurious wakeups.
bool StatementRecorder::WaitForCount(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return statements_.size() >= count; });
}

// ---------------------------------------------------------------------------------------------
// Engine

namespace {

// WT_DATEOF(x): the stored date of a stored date or time stamp; NULL for NULL or no date.
void DateOfFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Only TEXT values can hold a stored date, so numbers, blobs and NULL all give NULL.
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  int32_t day = 0;
  // The length comes from sqlite3_value_bytes, so the parse sees exactly the stored text.
  if (text == nullptr || !ParseStoredDate(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[0]))), day)) {
    sqlite3_result_null(ctx);
    return;
  }
  // A valid stored date or time stamp begins with its date, "YYYY-MM-DD".
  sqlite3_result_text(ctx, text, 10, SQLITE_TRANSIENT);
}

// Finalizes on every return path. Finalizing a null statement is a no-op in SQLite, so an
// unprepared guard is harmless.
struct StmtGuard {
  sqlite3_stmt* stmt = nullptr;
  ~StmtGuard() { sqlite3_finalize(stmt); }
};

// One SQLite value as read from a statement: TEXT and BLOB bytes point into the statement's own
// buffer and stay valid until it steps on.
struct Cell {
  // One of SQLite's storage classes; it selects which of the other fields holds the value.
  int storage = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0.0;
  std::string_view bytes;  // TEXT (UTF-8) or BLOB
};

// A value kept beyond its row, for results whose column types depend on all their values.
struct OwnedCell {
  int storage = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0.0;
  std::string bytes;
  // The returned view points into this object's string, so it is valid only while this OwnedCell
  // is alive and unchanged.
  Cell View() const { return {storage, integer, real, bytes}; }
};

// The type is read first, and the value is then fetched in that same type, so SQLite does no
// conversion. For text, the pointer is taken before the byte count, the order SQLite requires for
// a correct length.
Cell ReadCell(sqlite3_stmt* stmt, int col) {
  Cell c;
  c.storage = sqlite3_column_type(stmt, col);
  switch (c.storage) {
    case SQLITE_INTEGER:
      c.integer = sqlite3_column_int64(stmt, col);
      break;
    case SQLITE_FLOAT:
      c.real = sqlite3_column_double(stmt, col);
      break;
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      if (p != nullptr) c.bytes = std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
      break;
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
      if (p != nullptr) c.bytes = std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
      break;
    }
    default:
      break;
  }
  return c;
}

// Copies the bytes, so the cell outlives the next sqlite3_step.
OwnedCell Own(const Cell& c) { return {c.storage, c.integer, c.real, std::string(c.bytes)}; }

bool IsAscii(std::string_view text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

// Integers are printed in decimal. Reals use to_chars' shortest round-trip form, so 0.5 gives
// "0.5".
std::string NumberText(const Cell& c) {
  if (c.storage == SQLITE_INTEGER) return std::to_string(c.integer);
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c.real);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Used only in error messages. Values longer than 40 are cut with Utf8Left(text, 40) and marked
// with "...".
std::string Quoted(const Cell& c) {
  std::string text = c.storage == SQLITE_TEXT ? std::string(c.bytes) : NumberText(c);
  if (text.size() > 40) text = std::string(Utf8Left(text, 40)) + "...";
  return "\"" + text + "\"";
}

// Reals are rounded half away from zero, so 2.5 gives 3; the 9.2e18 bound keeps llround within
// int64. Text may be TRUE or FALSE in any letter case, or must be wholly an integer, so " 5" and
// "5.0" fail. Blobs never convert.
std::optional<int64_t> AsInteger(const Cell& c) {
  switch (c.storage) {
    case SQLITE_INTEGER:
      return c.integer;
    case SQLITE_FLOAT:
      if (!std::isfinite(c.real) || std::fabs(c.real) > 9.2e18) return std::nullopt;
      return static_cast<int64_t>(std::llround(c.real));
    case SQLITE_TEXT: {
      const std::string up = UpperAscii(c.bytes);
      if (up == "TRUE") return 1;
      if (up == "FALSE") return 0;
      int64_t v = 0;
      const auto [ptr, ec] = std::from_chars(c.bytes.data(), c.bytes.data() + c.bytes.size(), v);
      if (ec != std::errc() || ptr != c.bytes.data() + c.bytes.size()) return std::nullopt;
      return v;
    }
    default:
      return std::nullopt;
  }
}

// Text must be wholly a number: "1e3" gives 1000, while "12 kg" fails.
std::optional<double> AsReal(const Cell& c) {
  switch (c.storage) {
    case SQLITE_INTEGER:
      return static_cast<double>(c.integer);
    case SQLITE_FLOAT:
      return c.real;
    case SQLITE_TEXT: {
      double v = 0;
      const auto [ptr, ec] = std::from_chars(c.bytes.data(), c.bytes.data() + c.bytes.size(), v);
      if (ec != std::errc() || ptr != c.bytes.data() + c.bytes.size()) return std::nullopt;
      return v;
    }
    default:
      return std::nullopt;
  }
}

// A number in a date or time column is read as a date-time value (days since 30 December 1899).
std::optional<TTimeStamp> NumberAsTimeStamp(const Cell& c) {
  const auto v = AsReal(c);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > 2958466.0) return std::nullopt;
  return DateTimeToTimeStamp(*v);
}

// Appends one value in the wire form of its column; false with a text when it has none.
bool EncodeCell(RecordStreamEncoder& enc, const ColumnDesc& col, const Cell& c, std::string& error) {
  if (c.storage == SQLITE_NULL) {
    enc.AddNull();
    return true;
  }
  auto bad = [&](const char* what) {
    error = "Column " + col.name + ": the value " + Quoted(c) + " is not " + what;
    return false;
  };
  switch (col.type) {
    case ftString:
    case ftMemo: {
      if (c.storage != SQLITE_TEXT && c.storage != SQLITE_BLOB) {
        enc.AddBytes(NumberText(c));
      } else if (IsAscii(c.bytes)) {
        enc.AddBytes(c.bytes);  // the same bytes in 1251
      } else {
        enc.AddBytes(Utf8ToCp1251(c.bytes));
      }
      return true;
    }
    case ftBlob:
    case ftGraphic:
      if (c.storage == SQLITE_TEXT || c.storage == SQLITE_BLOB) {
        enc.AddBytes(c.bytes);
      } else {
        enc.AddBytes(NumberText(c));
      }
      return true;
    // Every integer width, and booleans, receives the 64-bit value, so "true" in a boolean column
    // is written as 1.
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
    case ftLargeint: {
      const auto v = AsInteger(c);
      if (!v) return bad("an integer");
      enc.AddInteger(*v);
      return true;
    }
    case ftFloat:
    case ftCurrency: {
      const auto v = AsReal(c);
      if (!v) return bad("a number");
      enc.AddReal(*v);
      return true;
    }
    // The wire form of a date is its day number; any time part of a stored time stamp is dropped.
    case ftDate: {
      int32_t day = 0;
      if (c.storage == SQLITE_TEXT) {
        if (!ParseStoredDate(c.bytes, day)) return bad("a date");
      } else {
        const auto ts = NumberAsTimeStamp(c);
        if (!ts) return bad("a date");
        day = ts->Date;
      }
      enc.AddInteger(day);
      return true;
    }
    case ftTime: {
      int32_t ms = 0;
      if (c.storage == SQLITE_TEXT) {
        if (!ParseStoredTime(c.bytes, ms)) return bad("a time");
      } else {
        const auto ts = NumberAsTimeStamp(c);
        if (!ts) return bad("a time");
        ms = ts->Time;
      }
      enc.AddInteger(ms);
      return true;
    }
    // The wire form of a date-time is its milliseconds, as a real.
    case ftDateTime: {
      double ms = 0;
      if (c.storage == SQLITE_TEXT) {
        if (!ParseStoredTimeStamp(c.bytes, ms)) return bad("a date and time");
      } else {
        const auto ts = NumberAsTimeStamp(c);
        if (!ts) return bad("a date and time");
        ms = TimeStampToMSecs(*ts);
      }
      enc.AddReal(ms);
      return true;
    }
    default:
      error = "Column " + col.name + " has a type without wire form";
      return false;
  }
}

// Binds one request parameter; false with a text when its value has no stored form.
bool BindParam(sqlite3_stmt* stmt, int index, const QueryParam& p, std::string& error) {
  auto text = [&](const std::string& s) {
    return sqlite3_bind_text(stmt, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  };
  auto outOfRange = [&](const char* what) {
    error = "Parameter " + std::to_string(index) + ": " + what + " out of range";
    return false;
  };
  int rc = SQLITE_OK;
  if (p.isNull) {
    rc = sqlite3_bind_null(stmt, index);
  } else {
    switch (p.type) {
      case ftString:
      case ftMemo:
        rc = text(p.bytes);
        break;
      case ftBlob:
      case ftGraphic:
        // An empty blob is bound as a zero-length BLOB, not as NULL.
        rc = p.bytes.empty() ? sqlite3_bind_zeroblob(stmt, index, 0)
                             : sqlite3_bind_blob(stmt, index, p.bytes.data(),
                                                 static_cast<int>(p.bytes.size()), SQLITE_TRANSIENT);
        break;
      case ftFloat:
      case ftCurrency:
        rc = sqlite3_bind_double(stmt, index, p.real);
        break;
      case ftDate: {
        const std::string s = StoredDate(static_cast<int32_t>(p.integer));
        if (s.empty()) return outOfRange("date");
        rc = text(s);
        break;
      }
      case ftTime: {
        const std::string s = StoredTime(static_cast<int32_t>(p.integer));
        if (s.empty()) return outOfRange("time");
        rc = text(s);
        break;
      }
      case ftDateTime: {
        const std::string s = StoredTimeStamp(p.real);
        if (s.empty()) return outOfRange("date and time");
        rc = text(s);
        break;
      }
      // Any type not named above is bound from p.integer.
      default:  // the integer types
        rc = sqlite3_bind_int64(stmt, index, p.integer);
        break;
    }
  }
  if (rc != SQLITE_OK) {
    error = "Parameter " + std::to_string(index) + ": " + sqlite3_errstr(rc);
    return false;
  }
  return true;
}

QueryOutcome Failure(std::string text) {
  QueryOutcome out;
  out.kind = QueryOutcome::Kind::Error;
  out.error = std::move(text);
  return out;
}

bool HasColumn(sqlite3* db, const std::string& table, const std::string& column) {
  StmtGuard g;
  std::string quoted = "\"";
  for (char c : table) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  const std::string sql = "PRAGMA table_info(" + quoted + ")";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &g.stmt, nullptr) != SQLITE_OK) return false;
  const std::string want = UpperAscii(column);
  while (sqlite3_step(g.stmt) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, 1));
    if (name != nullptr && UpperAscii(name) == want) return true;
  }
  return false;
}

// Whether text holds nothing but blanks, semicolons and comments (the tail after a statement).
bool OnlyTail(sqlite3* db, const char* tail) {
  while (tail != nullptr && *tail != '\0') {
    StmtGuard g;
    const char* next = nullptr;
    if (sqlite3_prepare_v2(db, tail, -1, &g.stmt, &next) != SQLITE_OK) return false;
    if (g.stmt != nullptr) return false;
    if (next == tail) break;
    tail = next;
  }
  return true;
}

// Caps the rewrite rounds in Prepare, so a statement makes at most 17 prepare attempts.
constexpr int kMaxQualifications = 16;
// The prefix of SQLite's error message for a bare column name found in two tables; the column name
// follows it.
constexpr std::string_view kAmbiguous = "ambiguous column name: ";

}  // namespace

SqlEngine::SqlEngine() = default;

SqlEngine::~SqlEngine() { Close(); }

// Any open database is closed first. SQLITE_OPEN_NOMUTEX is used because mutex_ already serialises
// every use of db_. On a failed open SQLite may still return a handle, which holds the message and
// must be closed.
bool SqlEngine::Open(const std::string& path, std::string& error) {
  std::lock_guard lock(mutex_);
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return false;
  }
  // With extended result codes off, rc values are the primary codes, which Run compares with
  // SQLITE_DONE.
  sqlite3_extended_result_codes(db, 0);
  // Copied into a std::string because SQLite needs a NUL-terminated name, which a string_view does
  // not promise.
  sqlite3_create_function_v2(db, std::string(kDateOfFunction).c_str(), 1,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DateOfFunction, nullptr,
                             nullptr, nullptr);
  // Called every few thousand steps of a statement: non-zero interrupts it.
  sqlite3_progress_handler(
      db, 10000,
      [](void* self) { return std::chrono::steady_clock::now() > static_cast<SqlEngine*>(self)->deadline_ ? 1 : 0; },
      this);
  db_ = db;
  return true;
}

// Statements are finalized by their guards before Run returns, so the close is not left pending.
void SqlEngine::Close() {
  std::lock_guard lock(mutex_);
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqlEngine::IsOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

// Applies to every result column of this name, in any statement, ahead of CAST hints and declared
// types. ftString with size 0 still leaves the size to the values.
void SqlEngine::SetColumnType(std::string_view columnName, TFieldType type, uint32_t size) {
  std::lock_guard lock(mutex_);
  overrides_[UpperAscii(columnName)] = ColumnTypeHint{type, size};
}

// While set, every Run answers DBConnectError, but the statement is still recorded.
void SqlEngine::SetDBConnectFailure(bool fail) {
  std::lock_guard lock(mutex_);
  failConnection_ = fail;
}

void SqlEngine::SetPartOptions(PartOptions options) {
  std::lock_guard lock(mutex_);
  partOptions_ = std::move(options);
}

// Takes effect when the next Run sets deadline_.
void SqlEngine::SetStatementTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  timeout_ = timeout;
}

void SqlEngine::SetMaxResultBytes(size_t bytes) {
  std::lock_guard lock(mutex_);
  maxResultBytes_ = bytes;
}

// Takes mutex_ itself. In HandleQuery, Execute has returned and released the lock before Replies
// calls this.
PartOptions SqlEngine::GetPartOptions() const {
  std::lock_guard lock(mutex_);
  return partOptions_;
}

QueryOutcome SqlEngine::Execute(std::string_view sql, const std::vector<QueryParam>& params) {
  std::lock_guard lock(mutex_);
  return Run(sql, params);
}

namespace {

// The type of a column that its declaration leaves open (ftUnknown, or a string without a size),
// from its values: integers (wide ones as ftLargeint), numbers, text or bytes, text winning over
// numbers; a string's size is its longest value in characters.
void TypeFromValues(ColumnDesc& col, const std::vector<std::vector<OwnedCell>>& rows, size_t i) {
  const bool sizeOnly = col.type == ftString && col.size == 0;
  int storage = SQLITE_NULL;
  size_t longest = 0;
  bool wide = false;
  for (const auto& row : rows) {
    const Cell c = row[i].View();
    if (c.storage == SQLITE_NULL) continue;
    if (c.storage == SQLITE_TEXT || c.storage == SQLITE_BLOB) {
      longest = std::max(longest, c.storage == SQLITE_TEXT ? Utf8Length(c.bytes) : c.bytes.size());
    } else {
      longest = std::max(longest, NumberText(c).size());
    }
    if (c.storage == SQLITE_INTEGER && (c.integer < INT32_MIN || c.integer > INT32_MAX)) wide = true;
    if (storage == SQLITE_NULL || storage == c.storage) {
      storage = c.storage;
    } else if ((storage == SQLITE_INTEGER && c.storage == SQLITE_FLOAT) ||
               (storage == SQLITE_FLOAT && c.storage == SQLITE_INTEGER)) {
      storage = SQLITE_FLOAT;
    } else {
      storage = SQLITE_TEXT;
    }
  }
  if (!sizeOnly) {
    switch (storage) {
      case SQLITE_INTEGER: col.type = wide ? ftLargeint : ftInteger; break;
      case SQLITE_FLOAT: col.type = ftFloat; break;
      case SQLITE_BLOB: col.type = ftBlob; break;
      default: col.type = ftString; break;
    }
  }
  if (col.type == ftString) col.size = static_cast<uint32_t>(std::max<size_t>(longest, 1));
}

// Encodes the rows into out's record stream: nextRow() moves to the next row (false at the end),
// cell(i) reads column i of it. False with error on a value the column's type cannot carry or a
// stream past maxBytes.
template <class NextRow, class CellOf>
bool EncodeRows(QueryOutcome& out, size_t maxBytes, NextRow nextRow, CellOf cell, std::string& error) {
  std::vector<TFieldType> types;
  for (const ColumnDesc& c : out.columns) types.push_back(c.type);
  RecordStreamEncoder enc(types);
  while (nextRow()) {
    enc.BeginRecord();
    for (size_t i = 0; i < out.columns.size(); ++i)
      if (!EncodeCell(enc, out.columns[i], cell(i), error)) return false;
    enc.EndRecord();
    if (enc.Stream().size() > maxBytes) {
      error = "The result exceeds " + std::to_string(maxBytes) + " bytes";
      return false;
    }
  }
  out.rowCount = enc.RecordCount();
  out.stream = enc.TakeStream();
  return true;
}

}  // namespace

// text is in and out: a rewritten statement goes back to Run, which keeps it as the recorded form.
// Example: with Name in both A and B, "SELECT Name FROM A, B" fails as ambiguous, A is the first
// table with Name, and the retry runs "SELECT A.Name FROM A, B". The loop gives up when no table
// has the column or the rewrite changes nothing.
bool SqlEngine::Prepare(std::string& text, sqlite3_stmt*& stmt, std::string& error) const {
  // A bare column name that two tables of the FROM list share is given the first table that has
  // it, as the program's statements mean it.
  const char* tail = nullptr;
  for (int attempt = 0;; ++attempt) {
    if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &stmt, &tail) == SQLITE_OK) break;
    error = sqlite3_errmsg(db_);
    if (attempt >= kMaxQualifications || error.rfind(kAmbiguous, 0) != 0) return false;
    const std::string column = error.substr(kAmbiguous.size());
    std::string qualified;
    for (const FromTable& table : FromTables(text)) {
      if (HasColumn(db_, table.table, column)) {
        qualified = QualifyColumn(text, column, table.qualifier);
        break;
      }
    }
    if (qualified.empty() || qualified == text) return false;
    text = std::move(qualified);
  }
  // A statement that prepares but is empty or only comments gives a null stmt.
  if (stmt == nullptr) {
    error = "The query holds no SQL statement";
    return false;
  }
  if (!OnlyTail(db_, tail)) {
    error = "A query may hold only one SQL statement";
    return false;
  }
  return true;
}

// The column name is the one SQLite reports, which is the alias when AS is used. It is upper-cased
// to match overrides_ and the CAST hints. SQLite gives a declared type only for columns taken
// straight from a table, so other expressions stay ftUnknown.
std::vector<ColumnDesc> SqlEngine::DeclaredColumns(sqlite3_stmt* stmt, const AdaptedSql& adapted) const {
  // An override by name, a CAST of the select list, the declared type; what is still open (an
  // expression, or a string without a size) is left to the values.
  std::vector<ColumnDesc> columns(static_cast<size_t>(sqlite3_column_count(stmt)));
  for (size_t i = 0; i < columns.size(); ++i) {
    ColumnDesc& col = columns[i];
    const char* name = sqlite3_column_name(stmt, static_cast<int>(i));
    col.name = name != nullptr ? name : "";
    const std::string key = UpperAscii(col.name);
    ColumnTypeHint hint;
    if (auto it = overrides_.find(key); it != overrides_.end()) {
      hint = it->second;
    } else if (auto h = adapted.hints.find(key); h != adapted.hints.end()) {
      hint = h->second;
    } else if (const char* decl = sqlite3_column_decltype(stmt, static_cast<int>(i))) {
      hint = WireTypeOfDeclaredType(decl);
    }
    col.type = hint.type;
    col.size = hint.size;
  }
  return columns;
}

// RecordOnExit records the statement on every return, including failures and DBConnectError, where
// adapted stays empty. It is declared first, so it runs last, after the statement has been
// finalized.
QueryOutcome SqlEngine::Run(std::string_view sql, const std::vector<QueryParam>& params) {
  RecordedStatement record{std::string(sql), {}, params};
  struct RecordOnExit {
    StatementRecorder& recorder;
    RecordedStatement& record;
    ~RecordOnExit() { recorder.Record(std::move(record)); }
  } recordOnExit{recorder_, record};

  if (db_ == nullptr || failConnection_) {
    QueryOutcome out;
    out.kind = QueryOutcome::Kind::DBConnectError;
    return out;
  }

  // Every exit resets deadline_ to the maximum through ClearDeadline, so the progress handler
  // never interrupts outside Run. A step interrupted by the deadline makes rc differ from
  // SQLITE_DONE, and that error is returned.
  deadline_ = std::chrono::steady_clock::now() + timeout_;
  struct ClearDeadline {
    std::chrono::steady_clock::time_point& deadline;
    ~ClearDeadline() { deadline = std::chrono::steady_clock::time_point::max(); }
  } clearDeadline{deadline_};
  const AdaptedSql adapted = AdaptSql(sql);
  record.adapted = adapted.sql;

  StmtGuard g;
  std::string error;
  const bool prepared = Prepare(record.adapted, g.stmt, error);
  if (!prepared) return Failure(error);

  // AdaptSql numbers markers by distinct name, so ":A ... :b ... :a" becomes ?1, ?2, ?1, and the
  // request must carry exactly 2 values.
  const int markers = sqlite3_bind_parameter_count(g.stmt);
  if (static_cast<size_t>(markers) != params.size()) {
    return Failure("The statement has " + std::to_string(markers) + " parameters, the query carries " +
                   std::to_string(params.size()));
  }
  for (size_t i = 0; i < params.size(); ++i) {
    if (!BindParam(g.stmt, static_cast<int>(i + 1), params[i], error)) return Failure(error);
  }

  QueryOutcome out;
  int rc = SQLITE_OK;
  const auto step = [&] { return (rc = sqlite3_step(g.stmt)) == SQLITE_ROW; };
  out.columns = DeclaredColumns(g.stmt, adapted);
  // A statement without result columns, such as an INSERT, is stepped to its end and answered
  // Done.
  if (out.columns.empty()) {
    while (step()) {
    }
    if (rc != SQLITE_DONE) return Failure(sqlite3_errmsg(db_));
    out.kind = QueryOutcome::Kind::Done;
    return out;
  }
  out.kind = QueryOutcome::Kind::Rows;
  // A single open column makes the whole result buffered.
  const bool typesFromValues = std::any_of(out.columns.begin(), out.columns.end(), [](const ColumnDesc& c) {
    return c.type == ftUnknown || (c.type == ftString && c.size == 0);
  });

  if (!typesFromValues) {
    // Rows go straight from the statement into the stream.
    const auto cell = [&](size_t i) { return ReadCell(g.stmt, static_cast<int>(i)); };
    if (!EncodeRows(out, maxResultBytes_, step, cell, error)) return Failure(error);
    // EncodeRows stops when step gives false, either at the end or on an error, so rc tells the
    // two apart.
    if (rc != SQLITE_DONE) return Failure(sqlite3_errmsg(db_));
    return out;
  }

  // Open types need every value first: the rows are kept, the types settled, then encoded.
  std::vector<std::vector<OwnedCell>> rows;
  // An estimate of the memory kept: each cell's struct plus its bytes, checked after every row.
  size_t kept = 0;
  while (step()) {
    std::vector<OwnedCell> row;
    row.reserve(out.columns.size());
    for (size_t i = 0; i < out.columns.size(); ++i) {
      row.push_back(Own(ReadCell(g.stmt, static_cast<int>(i))));
      kept += sizeof(OwnedCell) + row.back().bytes.size();
    }
    if (kept > maxResultBytes_)
      return Failure("The result exceeds " + std::to_string(maxResultBytes_) + " bytes");
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return Failure(sqlite3_errmsg(db_));
  // Only the open columns are settled; the others keep the type DeclaredColumns gave them.
  for (size_t i = 0; i < out.columns.size(); ++i) {
    ColumnDesc& col = out.columns[i];
    if (col.type == ftUnknown || (col.type == ftString && col.size == 0)) TypeFromValues(col, rows, i);
  }
  size_t next = 0;
  // next counts the rows handed out, so keptCell reads row next - 1, the one nextKept just moved
  // to.
  const auto nextKept = [&] { return next++ < rows.size(); };
  const auto keptCell = [&](size_t i) { return rows[next - 1][i].View(); };
  if (!EncodeRows(out, maxResultBytes_, nextKept, keptCell, error)) return Failure(error);
  return out;
}

// Error, and any kind the switch does not name, ends in a single error reply carrying
// outcome.error.
std::vector<ReplyPacket> SqlEngine::Replies(const QueryOutcome& outcome) const {
  switch (outcome.kind) {
    case QueryOutcome::Kind::Rows:
      return MakeResultReplies(outcome.columns, outcome.stream, GetPartOptions());
    case QueryOutcome::Kind::Done:
      return {MakeDoneReply()};
    case QueryOutcome::Kind::DBConnectError:
      return {MakeDBConnectErrorReply()};
    case QueryOutcome::Kind::Error:
      break;
  }
  return {MakeErrorReply(outcome.error)};
}

// A request that fails to decode gets one error reply; it never reaches Execute and is not
// recorded.
std::vector<ReplyPacket> SqlEngine::HandleQuery(std::span<const uint8_t> payload) {
  QueryRequest request;
  const DecodeResult decoded = DecodeQueryRequest(payload, request);
  if (!decoded.ok) return {MakeErrorReply(decoded.error)};
  return Replies(Execute(request));
}

}  // namespace testserver
