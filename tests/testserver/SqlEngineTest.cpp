// The stand-in server's SQL engine on a small database shaped like the security server's.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <random>
#include <thread>
#include <variant>

#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "tests/common/ProgramSql.h"
#include "testserver/SqlEngine.h"

namespace testserver {
namespace {

using namespace platform;
using Value = std::variant<std::monostate, int64_t, double, std::string>;
using Row = std::vector<Value>;

// Turns a calendar date into the int32 day number the engine uses on the wire for ftDate, by
// adding kDateDelta to EncodeDate's value; the tests compare decoded dates against it.
int32_t Day(int y, int m, int d) { return static_cast<int32_t>(EncodeDate(y, m, d)) + kDateDelta; }
// Builds the wire form of a date-time in milliseconds: the day number times kMSecsPerDay plus the
// time of day, so Stamp(2026, 3, 1, 0, 0, 1, 1) is Day(2026, 3, 1) * kMSecsPerDay + 1001.
double Stamp(int y, int m, int d, int h, int mi, int s, int ms) {
  return static_cast<double>(Day(y, m, d)) * kMSecsPerDay + ((h * 60 + mi) * 60 + s) * 1000 + ms;
}

// Each of these helpers builds a non-null parameter and fills only the member its type reads:
// integer for integers, dates and times, real for date-times, bytes for text.
QueryParam IntParam(int64_t v, TFieldType type = ftInteger) {
  QueryParam p;
  p.type = type;
  p.isNull = false;
  p.integer = v;
  return p;
}
QueryParam RealParam(double v, TFieldType type) {
  QueryParam p;
  p.type = type;
  p.isNull = false;
  p.real = v;
  return p;
}
QueryParam TextParam(std::string v) {
  QueryParam p;
  p.type = ftString;
  p.isNull = false;
  p.bytes = std::move(v);
  return p;
}

// Reads a record stream back (test side, trusting its input).
std::vector<Row> DecodeRows(const std::vector<ColumnDesc>& cols, const std::string& stream) {
  std::vector<Row> rows;
  size_t pos = 0;
  // Copies n raw bytes at pos into out and advances pos; values land in the host's byte order,
  // matching the little-endian layouts the expected streams below spell out.
  auto take = [&](void* out, size_t n) {
    std::memcpy(out, stream.data() + pos, n);
    pos += n;
  };
  // Each record opens with a presence bitmap of one bit per column, bit k % 8 of byte k / 8, so
  // nine columns take two bytes; a clear bit means null and no value bytes follow.
  const size_t bitmap = (cols.size() + 7) / 8;
  while (pos < stream.size()) {
    const std::string bits = stream.substr(pos, bitmap);
    pos += bitmap;
    Row row;
    for (size_t k = 0; k < cols.size(); ++k) {
      // A null column becomes monostate, so a test compares it with Value().
      if (!(static_cast<uint8_t>(bits[k / 8]) & (1u << (k % 8)))) {
        row.emplace_back();
        continue;
      }
      switch (cols[k].type) {
        case ftSmallint: {
          int16_t v;
          take(&v, 2);
          row.emplace_back(int64_t{v});
          break;
        }
        // Booleans share the unsigned two-byte form with ftWord; only ftSmallint is read as
        // signed.
        case ftBoolean:
        case ftWord: {
          uint16_t v;
          take(&v, 2);
          row.emplace_back(int64_t{v});
          break;
        }
        // Dates and times are four bytes: the day number from Day() and the milliseconds of the
        // day.
        case ftInteger:
        case ftAutoInc:
        case ftDate:
        case ftTime: {
          int32_t v;
          take(&v, 4);
          row.emplace_back(int64_t{v});
          break;
        }
        case ftLargeint: {
          int64_t v;
          take(&v, 8);
          row.emplace_back(v);
          break;
        }
        // Currency and date-time values are eight-byte doubles; a date-time is the millisecond
        // count that Stamp() builds.
        case ftFloat:
        case ftCurrency:
        case ftDateTime: {
          double v;
          take(&v, 8);
          row.emplace_back(v);
          break;
        }
        // Every other type, strings, blobs and memos among them, is a four-byte length followed by
        // that many bytes, kept without conversion, so Cyrillic text shows up in its Cp1251 bytes.
        default: {
          uint32_t n;
          take(&n, 4);
          row.emplace_back(stream.substr(pos, n));
          pos += n;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

class SqlEngineTest : public ::testing::Test {
 protected:
  // Each test gets a fresh in-memory database, so inserts and deletes in one test never reach
  // another.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(engine.Open(":memory:", error)) << error;
    // The pLogData rows sit on the edges of March 2026: one millisecond before it, midnight of the
    // first day, half a second before the end of the last day, midnight after it, and one row
    // inside it with AccessZoneIndex -1, which the events test does not get back.
    Exec(R"sql(
      CREATE TABLE pLogData (TimeVal TIMESTAMP, HozOrgan INTEGER, DoorIndex INTEGER,
        AccessZoneIndex INTEGER, Event INTEGER, Mode SMALLINT, Sign INTEGER, Remark VARCHAR(90));
      CREATE TABLE Doors ("Index" INTEGER, Name VARCHAR(25));
      CREATE TABLE PDIVISION (ID INTEGER, NAME VARCHAR(40), GROUPID INTEGER);
      CREATE TABLE PLIST (ID INTEGER, TABNUMBER VARCHAR(10), NAME VARCHAR(30), FIRSTNAME VARCHAR(20),
        MIDNAME VARCHAR(20), SECTION INTEGER, SCHEDULE INTEGER, SPACK INTEGER, COMPANY VARCHAR(40));
      CREATE TABLE "TIME.DB" (ID INTEGER, NAME VARCHAR(30), CALENDAR BLOB);
      CREATE TABLE REASON (ID INTEGER PRIMARY KEY AUTOINCREMENT, EMPLOYEEID INTEGER, REASON VARCHAR(40),
        DATESTART DATE, DATEEND DATE, TIMESTART TIME, TIMEEND TIME, COMMENTS VARCHAR(200),
        GOODTIME VARCHAR(5), BUTNOTCALC INTEGER, OPERATOR CHARACTER(32));
      INSERT INTO Doors VALUES (1, 'Проходная'), (2, 'Склад');
      INSERT INTO PDIVISION VALUES (7, 'Бухгалтерия', 3), (8, 'Склад', 4);
      INSERT INTO PLIST VALUES (5, '0005', 'Иванов', 'Пётр', 'Сергеевич', 7, 1, 0, 'Фирма'),
                               (9, '0009', 'Ли', 'Ан', 'Бо', 8, 1, 128, 'Фирма');
      INSERT INTO pLogData VALUES
        ('2026-02-28 23:59:59.999', 5, 1, 1, 32, 1, 0, 'before the period'),
        ('2026-03-01 00:00:00.000', 5, 1, 1, 32, 1, 0, 'first day, midnight'),
        ('2026-03-01 08:05:00.000', 5, 1, 1, 32, 1, 0, NULL),
        ('2026-03-31 23:59:59.500', 9, 2, 0, 32, 2, 0, 'last day, late'),
        ('2026-04-01 00:00:00.000', 9, 2, 0, 32, 2, 0, 'after the period'),
        ('2026-03-05 09:00:00.000', 9, 2, -1, 32, 1, 0, 'no zone');
      INSERT INTO "TIME.DB" VALUES (1, 'Пятидневка', zeroblob(192));
    )sql");
  }

  // Runs SQL straight on the engine's SQLite handle with sqlite3_exec, past Execute, so the text
  // is not adapted and the statement timeout does not apply; the endless-statement test relies on
  // the latter.
  void Exec(const char* sql) {
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(engine.Handle(), sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  }

  SqlEngine engine;
};

TEST(SqlEngineTypes, DeclaredTypes) {
  struct Case {
    const char* declared;
    TFieldType type;
    uint32_t size;
  };
  // Letter case and spaces inside the parentheses do not matter; only string types carry a size, a
  // string type without a length gets 0, NUMERIC maps to ftFloat, and an empty or unknown
  // declaration gives ftUnknown.
  const Case cases[] = {
      {"CHAR(1)", ftString, 1},        {"VARCHAR(90)", ftString, 90},   {"character(32)", ftString, 32},
      {"VARCHAR ( 25 )", ftString, 25}, {"VARCHAR", ftString, 0},       {"TEXT", ftString, 0},
      {"INTEGER", ftInteger, 0},       {"int", ftInteger, 0},           {"SMALLINT", ftSmallint, 0},
      {"BIGINT", ftLargeint, 0},       {"BOOLEAN", ftBoolean, 0},       {"FLOAT", ftFloat, 0},
      {"DOUBLE PRECISION", ftFloat, 0}, {"REAL", ftFloat, 0},           {"NUMERIC(10,2)", ftFloat, 0},
      {"DATE", ftDate, 0},             {"TIME", ftTime, 0},             {"TIMESTAMP", ftDateTime, 0},
      {"BLOB", ftBlob, 0},             {"MEMO", ftMemo, 0},             {"", ftUnknown, 0},
      {"GEOMETRY", ftUnknown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    const ColumnTypeHint hint = WireTypeOfDeclaredType(c.declared);
    EXPECT_EQ(hint.type, c.type);
    EXPECT_EQ(hint.size, c.size);
  }
}

TEST(SqlEngineTypes, StoredDateAndTimeForms) {
  EXPECT_EQ(StoredDate(1), "0001-01-01");
  EXPECT_EQ(StoredDate(Day(1900, 1, 1)), "1900-01-01");
  EXPECT_EQ(StoredDate(693594), "1899-12-30");
  EXPECT_EQ(StoredDate(Day(9999, 12, 31)), "9999-12-31");
  // Day 0, the day after 9999-12-31, a negative time and 86400000 ms (a full day) have no stored
  // form and give an empty string.
  EXPECT_EQ(StoredDate(0), "");
  EXPECT_EQ(StoredDate(Day(9999, 12, 31) + 1), "");
  EXPECT_EQ(StoredTime(0), "00:00:00.000");
  EXPECT_EQ(StoredTime(86399059), "23:59:59.059");
  EXPECT_EQ(StoredTime(86400000), "");
  EXPECT_EQ(StoredTime(-1), "");
  EXPECT_EQ(StoredTimeStamp(Stamp(2026, 3, 1, 0, 0, 1, 1)), "2026-03-01 00:00:01.001");

  int32_t day = 0, ms = 0;
  double stamp = 0;
  ASSERT_TRUE(ParseStoredDate("2026-03-01", day));
  EXPECT_EQ(day, Day(2026, 3, 1));
  // The date parser accepts a time-stamp text and keeps only its date.
  ASSERT_TRUE(ParseStoredDate("2026-03-01 08:05:00.000", day));
  EXPECT_EQ(day, Day(2026, 3, 1));
  ASSERT_TRUE(ParseStoredTime("00:00:00", ms));  // as the program's upgrade writes it
  EXPECT_EQ(ms, 0);
  ASSERT_TRUE(ParseStoredTime("23:59:59.059", ms));
  EXPECT_EQ(ms, 86399059);
  // The time parser accepts a leading date and keeps only the time: 08:30 is 8 * 3600000 + 30 *
  // 60000 = 30600000 ms.
  ASSERT_TRUE(ParseStoredTime("1899-12-30 08:30", ms));
  EXPECT_EQ(ms, 8 * 3600000 + 30 * 60000);
  // A one-digit fraction counts as tenths, so ".5" is 500 ms; a time-stamp text without a time
  // means midnight.
  ASSERT_TRUE(ParseStoredTimeStamp("2026-03-31 23:59:59.5", stamp));
  EXPECT_EQ(stamp, Stamp(2026, 3, 31, 23, 59, 59, 500));
  ASSERT_TRUE(ParseStoredTimeStamp("2026-03-31", stamp));
  EXPECT_EQ(stamp, Stamp(2026, 3, 31, 0, 0, 0, 0));

  // The texts are an empty string, an impossible day, single-digit month and day, a two-digit
  // year, trailing characters, hours 24 and 25, minute 60, a dot with no digits, and no number at
  // all.
  for (const char* bad : {"", "2026-02-30", "2026-3-1", "26-03-01", "2026-03-01x", "24:00:00", "12:60",
                          "12:00:00.", "abc", "2026-03-01 25:00"}) {
    SCOPED_TRACE(bad);
    // For each text the loop expects at least one of the three parsers to refuse it; the checks
    // after the loop name the parser for three of the cases.
    EXPECT_FALSE(ParseStoredDate(bad, day) && ParseStoredTime(bad, ms) && ParseStoredTimeStamp(bad, stamp));
  }
  EXPECT_FALSE(ParseStoredDate("2026-02-30", day));
  EXPECT_FALSE(ParseStoredTime("24:00:00", ms));
  EXPECT_FALSE(ParseStoredTimeStamp("2026-03-01 25:00", stamp));
}

TEST_F(SqlEngineTest, PassEventsOfAPeriodIncludeItsFirstAndLastDay) {
  // The report's period runs from the first day at 00:00:01.001 to the last at 23:59:59.059:
  // passes at midnight of the first day and after 23:59:59.059 of the last still belong to it.
  const std::string sql = testcommon::Sent(testcommon::EventsSql());
  const QueryOutcome out = engine.Execute(
      sql, {RealParam(testcommon::SentPeriodFrom(EncodeDate(2026, 3, 1)), ftDateTime),
            RealParam(testcommon::SentPeriodTo(EncodeDate(2026, 3, 31)), ftDateTime)});
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;

  const std::vector<std::pair<std::string, TFieldType>> expectedColumns = {
      {"Data", ftDate},        {"TimeVal", ftDateTime},       {"HozOrgan", ftInteger},
      {"Mode", ftSmallint},    {"Sign", ftInteger},           {"AccessZoneIndex", ftInteger},
      {"Event", ftInteger},    {"Remark", ftString},          {"Name", ftString}};
  ASSERT_EQ(out.columns.size(), expectedColumns.size());
  for (size_t i = 0; i < expectedColumns.size(); ++i) {
    EXPECT_EQ(out.columns[i].name, expectedColumns[i].first);
    EXPECT_EQ(out.columns[i].type, expectedColumns[i].second) << out.columns[i].name;
  }
  // The text sizes come from the declared lengths VARCHAR(90) of pLogData.Remark and VARCHAR(25)
  // of Doors.Name.
  EXPECT_EQ(out.columns[7].size, 90u);
  EXPECT_EQ(out.columns[8].size, 25u);

  const std::vector<Row> rows = DecodeRows(out.columns, out.stream);
  // Of the six pLogData rows, three fall in the period: midnight and 08:05 of 1 March and
  // 23:59:59.500 of 31 March.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(out.rowCount, 3u);
  // Data holds only the day number and TimeVal the full millisecond stamp; texts arrive in Cp1251.
  EXPECT_EQ(rows[0][0], Value(int64_t{Day(2026, 3, 1)}));
  EXPECT_EQ(rows[0][1], Value(Stamp(2026, 3, 1, 0, 0, 0, 0)));
  EXPECT_EQ(rows[0][7], Value(Utf8ToCp1251("first day, midnight")));
  EXPECT_EQ(rows[0][8], Value(Utf8ToCp1251("Проходная")));
  EXPECT_EQ(rows[1][7], Value());  // a null remark stays null
  EXPECT_EQ(rows[2][0], Value(int64_t{Day(2026, 3, 31)}));
  EXPECT_EQ(rows[2][1], Value(Stamp(2026, 3, 31, 23, 59, 59, 500)));
  EXPECT_EQ(rows[2][2], Value(int64_t{9}));
}

TEST_F(SqlEngineTest, DepartmentsWithColumnsOfTwoTables) {
  // NAME and ID stand in PDIVISION and PLIST alike: the first table of the list is meant.
  const QueryOutcome out = engine.Execute(testcommon::DepartmentsSent(true), {TextParam("Фирма")});
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  ASSERT_EQ(out.columns.size(), 3u);
  EXPECT_EQ(out.columns[0].name, "NAME");
  EXPECT_EQ(out.columns[0].type, ftString);
  EXPECT_EQ(out.columns[0].size, 40u);
  EXPECT_EQ(out.columns[1].name, "ID");
  const auto rows = DecodeRows(out.columns, out.stream);
  // Both employees belong to 'Фирма', so both departments are listed; the first is 'Бухгалтерия'
  // with ID 7 and GROUPID 3.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], Value(Utf8ToCp1251("Бухгалтерия")));
  EXPECT_EQ(rows[0][1], Value(int64_t{7}));
  EXPECT_EQ(rows[0][2], Value(int64_t{3}));
  // The recorder keeps the adapted text that actually ran, in which the NAME shared by both tables
  // is qualified with PDIVISION.
  EXPECT_NE(engine.Recorder().Snapshot().back().adapted.find("PDIVISION.NAME"), std::string::npos);
}

TEST_F(SqlEngineTest, EmployeesWithExpressionColumns) {
  const std::string sql = testcommon::EmployeesSql();
  QueryOutcome out = engine.Execute(sql);
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  ASSERT_EQ(out.columns.size(), 9u);
  EXPECT_EQ(out.columns[1].name, "FIO");
  EXPECT_EQ(out.columns[1].type, ftString);
  EXPECT_EQ(out.columns[1].size, 12u);  // "Иванов П. С." is the longest, in characters
  EXPECT_EQ(out.columns[2].size, 21u);  // "Иванов Пётр Сергеевич"
  EXPECT_EQ(out.columns[8].name, "DEPNAME");
  // DEPNAME's size of 40 equals the declared VARCHAR(40) of PDIVISION.NAME.
  EXPECT_EQ(out.columns[8].size, 40u);
  auto rows = DecodeRows(out.columns, out.stream);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], Value(Utf8ToCp1251("Иванов П. С.")));
  EXPECT_EQ(rows[1][1], Value(Utf8ToCp1251("Ли А. Б.")));

  // An override fixes the type of a column by name.
  engine.SetColumnType("fio", ftString, 60);
  out = engine.Execute(sql);
  EXPECT_EQ(out.columns[1].size, 60u);
}

TEST_F(SqlEngineTest, ExpressionColumnsTakeTheTypeOfTheirValues) {
  // With no declared types, each column takes the type of its values: COUNT(*) gives ftInteger
  // (2), 1.5 * 2 gives ftFloat (3.0), 5000000000 lies beyond the int32 range and gives ftLargeint,
  // a blob literal gives ftBlob, and an all-null column falls back to a one-character string.
  const QueryOutcome out = engine.Execute(
      "SELECT COUNT(*) AS N, 1.5 * 2 AS F, 5000000000 AS BIG, x'00FF' AS B, NULL AS EMPTY_ FROM PLIST");
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  EXPECT_EQ(out.columns[0].type, ftInteger);
  EXPECT_EQ(out.columns[1].type, ftFloat);
  EXPECT_EQ(out.columns[2].type, ftLargeint);
  EXPECT_EQ(out.columns[3].type, ftBlob);
  EXPECT_EQ(out.columns[4].type, ftString);
  EXPECT_EQ(out.columns[4].size, 1u);
  const auto rows = DecodeRows(out.columns, out.stream);
  ASSERT_EQ(rows.size(), 1u);
  // The blob is the two bytes 00 and FF; its length is given explicitly so that the leading zero
  // byte is kept.
  EXPECT_EQ(rows[0], (Row{int64_t{2}, 3.0, int64_t{5000000000}, std::string("\0\xFF", 2), {}}));
}

TEST_F(SqlEngineTest, TimeWindowsFromTheQuotedTable) {
  // The table name "TIME.DB" holds a dot and was created quoted; its zeroblob(192) calendar comes
  // back as 192 zero bytes.
  const QueryOutcome out = engine.Execute(res::kSqlTimeWindows);
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  EXPECT_EQ(out.columns[2].type, ftBlob);
  const auto rows = DecodeRows(out.columns, out.stream);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2], Value(std::string(192, '\0')));
}

TEST_F(SqlEngineTest, ReasonsLifecycle) {
  // The probe opens with its columns and no rows.
  QueryOutcome out = engine.Execute(res::kSqlReasonsProbe);
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  EXPECT_EQ(out.rowCount, 0u);
  EXPECT_TRUE(out.stream.empty());
  ASSERT_EQ(out.columns.size(), 11u);
  EXPECT_EQ(out.columns[3].type, ftDate);
  EXPECT_EQ(out.columns[5].type, ftTime);
  EXPECT_EQ(out.columns[10].type, ftString);
  EXPECT_EQ(out.columns[10].size, 32u);
  // A result without rows still answers with its header and then one data packet, empty and
  // carrying the final mark, which ends the stream.
  auto replies = engine.Replies(out);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[1].kind, pkQueryData);
  EXPECT_EQ(replies[1].final, kFinalMark);
  EXPECT_TRUE(replies[1].payload.empty());

  // The upgrade statements.
  for (std::string_view sql : {res::kSqlReasonsDropOperator, res::kSqlReasonsAddOperator, res::kSqlReasonsFillTimes}) {
    SCOPED_TRACE(sql);
    // The streamed message is evaluated only when the expectation fails, so the statement runs a
    // second time only to fetch its error text.
    EXPECT_EQ(engine.Execute(sql).kind, QueryOutcome::Kind::Done) << engine.Execute(sql).error;
  }

  // Texts in double quotes (one holding a doubled quote), dates and times as parameters.
  out = engine.Execute(
      "INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, "
      "GOODTIME, BUTNOTCALC, OPERATOR) VALUES( 5, \"Больничный\",  :FromDate, :ToDate, :FromTime, "
      ":ToTime, \"it's \"\"quoted\"\"\", \"True\", 0, \"Петров А. Б.\")\r\n",
      {IntParam(Day(2026, 3, 2), ftDate), IntParam(Day(2026, 3, 3), ftDate), IntParam(9 * 3600000, ftTime),
       IntParam(86399059, ftTime)});
  // The inserted reason spans 2 to 3 March, 09:00 to 23:59:59.059; an INSERT answers Done, whose
  // reply is one pkQueryDone packet.
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Done) << out.error;
  const auto done = engine.Replies(out);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].kind, pkQueryDone);

  // The reports' reasons statement finds it by date.
  out = engine.Execute(
      testcommon::ReasonsSql(),
      {RealParam(testcommon::SentPeriodTo(EncodeDate(2026, 3, 2)), ftDateTime),
       RealParam(testcommon::SentPeriodFrom(EncodeDate(2026, 3, 2)), ftDateTime)});
  // Both period bounds lie on 2 March and are passed end first, then start; the reason beginning
  // on 2 March is found.
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  auto rows = DecodeRows(out.columns, out.stream);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], Value(int64_t{5}));
  EXPECT_EQ(rows[0][2], Value(Utf8ToCp1251("Больничный")));
  EXPECT_EQ(rows[0][3], Value(int64_t{Day(2026, 3, 2)}));
  EXPECT_EQ(rows[0][4], Value(int64_t{Day(2026, 3, 3)}));
  EXPECT_EQ(rows[0][5], Value(int64_t{9 * 3600000}));
  EXPECT_EQ(rows[0][6], Value(int64_t{86399059}));
  // The doubled quote inside the double-quoted text reads back as a single quote; ASCII text needs
  // no Cp1251 conversion.
  EXPECT_EQ(rows[0][7], Value(std::string("it's \"quoted\"")));
  EXPECT_EQ(rows[0][8], Value(std::string("True")));
  EXPECT_EQ(rows[0][10], Value(Utf8ToCp1251("Петров А. Б.")));

  // Deleting by the generated ID through the program's own delete statement leaves the table
  // empty.
  out = engine.Execute("SELECT ID FROM REASON");
  rows = DecodeRows(out.columns, out.stream);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(engine.Execute(platform::Format(res::kDeleteReasonSQL, {std::get<int64_t>(rows[0][0])})).kind,
            QueryOutcome::Kind::Done);
  EXPECT_EQ(engine.Execute("SELECT ID FROM REASON").rowCount, 0u);
}

TEST_F(SqlEngineTest, ErrorsAnswerMinusOneWithTheirText) {
  struct Case {
    std::string sql;
    std::vector<QueryParam> params;
    std::string error;
  };
  // Execute refuses a second statement, an empty text and a parameter count that differs from the
  // statement's; a date parameter of 0 fails its range check; SQLite's own texts pass through
  // unchanged.
  const std::vector<Case> cases = {
      {"SELECT * FROM NOPE", {}, "no such table: NOPE"},
      {"SELEKT 1", {}, "near \"SELEKT\": syntax error"},
      {"SELECT 1; DELETE FROM PLIST", {}, "A query may hold only one SQL statement"},
      {"  -- nothing\r\n", {}, "The query holds no SQL statement"},
      {"SELECT * FROM PLIST WHERE ID = :ID", {}, "The statement has 1 parameters, the query carries 0"},
      {"SELECT 1", {IntParam(1)}, "The statement has 0 parameters, the query carries 1"},
      {"SELECT * FROM PLIST WHERE ID = :ID", {IntParam(0, ftDate)}, "Parameter 1: date out of range"},
      {"INSERT INTO REASON (ID) VALUES (1), (1)", {}, "UNIQUE constraint failed: REASON.ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const QueryOutcome out = engine.Execute(c.sql, c.params);
    EXPECT_EQ(out.kind, QueryOutcome::Kind::Error);
    EXPECT_EQ(out.error, c.error);
  }
  // A statement after a trailing semicolon and comment is still one statement.
  EXPECT_EQ(engine.Execute("SELECT 1; -- done\r\n").kind, QueryOutcome::Kind::Rows);

  // The reply carries the text with its length.
  const auto replies = engine.Replies(engine.Execute("SELECT * FROM NOPE"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].kind, pkQueryError);
  // The payload is a four-byte little-endian length, 19, followed by the 19 characters of the
  // text: 23 bytes in all.
  EXPECT_EQ(replies[0].payload, std::string("\x13\0\0\0no such table: NOPE", 23));
}

TEST_F(SqlEngineTest, StoredValueWithoutWireFormIsAnError) {
  // Exec puts a text that no date parser accepts straight into a DATE column, past Execute's
  // parameter handling.
  Exec("INSERT INTO REASON (ID, DATESTART) VALUES (1, 'soon')");
  const QueryOutcome out = engine.Execute("SELECT ID, DATESTART FROM REASON");
  EXPECT_EQ(out.kind, QueryOutcome::Kind::Error);
  EXPECT_EQ(out.error, "Column DATESTART: the value \"soon\" is not a date");
  // A stored value with no wire form fails the whole query with the column named, and no partial
  // stream is kept.
  EXPECT_TRUE(out.stream.empty());
}

TEST_F(SqlEngineTest, ResultSizeIsBounded) {
  engine.SetMaxResultBytes(40);
  // Typed by declaration (streamed) and by value (kept first): both stop at the bound.
  for (const char* sql : {"SELECT * FROM pLogData", "SELECT Remark || '' AS R FROM pLogData"}) {
    SCOPED_TRACE(sql);
    const QueryOutcome out = engine.Execute(sql);
    EXPECT_EQ(out.kind, QueryOutcome::Kind::Error);
    EXPECT_EQ(out.error, "The result exceeds 40 bytes");
  }
  // Two IDs of one bitmap byte and four value bytes each make 10 bytes, within the bound of 40.
  EXPECT_EQ(engine.Execute("SELECT ID FROM PLIST").kind, QueryOutcome::Kind::Rows);
}

TEST_F(SqlEngineTest, EndlessStatementIsInterrupted) {
  engine.SetStatementTimeout(std::chrono::milliseconds(50));
  const QueryOutcome out =
      engine.Execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c");
  EXPECT_EQ(out.kind, QueryOutcome::Kind::Error);
  EXPECT_EQ(out.error, "interrupted");
  // The next statement gets its own time, and direct use of the connection has no limit.
  EXPECT_EQ(engine.Execute("SELECT COUNT(*) FROM PLIST").kind, QueryOutcome::Kind::Rows);
  Exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200000) SELECT COUNT(*) FROM c");
}

TEST_F(SqlEngineTest, ConnectionFailureKnobAndNoDatabase) {
  engine.SetDBConnectFailure(true);
  // The payload is the request's wire form: a four-byte length of 8, then "SELECT 1", then
  // nothing; with the knob on it is answered with pkDBConnectError alone.
  auto replies = engine.HandleQuery(std::vector<uint8_t>{8, 0, 0, 0, 'S', 'E', 'L', 'E', 'C', 'T', ' ', '1'});
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].kind, pkDBConnectError);
  engine.SetDBConnectFailure(false);
  // Turning the knob off restores normal answers on the same engine.
  EXPECT_EQ(engine.Execute("SELECT 1").kind, QueryOutcome::Kind::Rows);

  // An engine that was never opened answers Execute with DBConnectError instead of an error text.
  SqlEngine closed;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_EQ(closed.Execute("SELECT 1").kind, QueryOutcome::Kind::DBConnectError);

  std::string error;
  // A failed Open returns SQLite's own message in error.
  EXPECT_FALSE(closed.Open("/nonexistent-folder/x.db", error));
  EXPECT_EQ(error, "unable to open database file");
}

TEST_F(SqlEngineTest, HandleQueryFromPayloadBytesInParts) {
  // The stream is cut into parts of 16 bytes, sent in the sequence order 2, then 1.
  engine.SetPartOptions({16, false, {2, 1}});
  QueryRequest req;
  req.sql = "SELECT ID, NAME FROM PLIST WHERE ID >= :Min ORDER BY ID\r\n";
  req.params.push_back(IntParam(0));
  const std::string payload = EncodeQueryRequest(req);
  const auto replies = engine.HandleQuery(std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  // Header, then the stream of two records ("Иванов", "Ли": 1 + 4 + 4 + 6 and 1 + 4 + 4 + 2 =
  // 26 bytes) in parts of 16 bytes sent as 2, 1.
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].kind, pkQueryHeader);
  EXPECT_EQ(replies[1].kind, pkQueryData);
  // Part 2 is the last, 26 - 16 = 10 bytes, and carries the final mark even though it goes out
  // first.
  EXPECT_EQ(replies[1].seq, 2u);
  EXPECT_EQ(replies[1].final, kFinalMark);
  EXPECT_EQ(replies[1].payload.size(), 10u);
  EXPECT_EQ(replies[2].seq, 1u);
  EXPECT_EQ(replies[2].final, 0);
  // Joining the payloads in sequence order, 1 then 2, rebuilds the record stream.
  const std::string stream = replies[2].payload + replies[1].payload;
  // Each record is the bitmap 0x03 for both columns present, the four-byte ID, then the four-byte
  // name length and the Cp1251 name.
  const std::string expected = std::string("\x03\x05\0\0\0\x06\0\0\0", 9) + Utf8ToCp1251("Иванов") +
                               std::string("\x03\x09\0\0\0\x02\0\0\0", 9) + Utf8ToCp1251("Ли");
  EXPECT_EQ(stream, expected);

  const auto recorded = engine.Recorder().Snapshot();
  ASSERT_EQ(recorded.size(), 1u);
  // The recorder keeps the SQL exactly as sent, CR LF included, along with each parameter's wire
  // type.
  EXPECT_EQ(recorded[0].sql, req.sql);
  ASSERT_EQ(recorded[0].params.size(), 1u);
  EXPECT_EQ(recorded[0].params[0].type, ftInteger);
}

TEST_F(SqlEngineTest, MalformedPayloadsAnswerMinusOne) {
  // The payloads are empty, shorter than a length field, a length far beyond the bytes present,
  // and two with bytes after the text that do not form a valid parameter list; each gets a single
  // pkQueryError whose text is length-prefixed.
  const std::vector<std::vector<uint8_t>> payloads = {
      {}, {1, 0}, {0xFF, 0xFF, 0xFF, 0x7F, 'x'}, {1, 0, 0, 0, 'x', 99}, {1, 0, 0, 0, 'x', 1, 0xFF, 0xFF, 0xFF, 0xFF}};
  for (const auto& payload : payloads) {
    const auto replies = engine.HandleQuery(payload);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].kind, pkQueryError);
    uint32_t length = 0;
    ASSERT_GE(replies[0].payload.size(), 4u);
    std::memcpy(&length, replies[0].payload.data(), 4);
    EXPECT_EQ(length, replies[0].payload.size() - 4);
  }
  // A request that fails to decode never reaches the recorder.
  EXPECT_EQ(engine.Recorder().Count(), 0u);  // nothing ran
}

TEST_F(SqlEngineTest, MutatedRequestsGetOneAnswerEach) {
  QueryRequest req;
  req.sql = "SELECT ID, NAME FROM PLIST WHERE ID = :Id AND NAME <> :Name";
  req.params = {IntParam(5), TextParam("Ли")};
  const std::string valid = EncodeQueryRequest(req);
  // The fixed seed makes the 500 mutations the same on every run; each round overwrites one random
  // byte, which may leave the request valid.
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    std::string payload = valid;
    payload[random() % payload.size()] = static_cast<char>(random());
    const auto replies = engine.HandleQuery(std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    ASSERT_FALSE(replies.empty());
    // Whatever the byte did, the answer is either a full result whose last packet carries the
    // final mark, or one error packet.
    if (replies[0].kind == pkQueryHeader) {
      EXPECT_EQ(replies.back().final, kFinalMark);
    } else {
      EXPECT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0].kind, pkQueryError);
    }
  }
}

TEST_F(SqlEngineTest, RecorderUnderConcurrentQueries) {
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The parameter t * 100 + i is unique across threads, so the counts in seen show that each
    // statement was recorded exactly once.
    threads.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) {
        const QueryOutcome out = engine.Execute("SELECT NAME FROM PLIST WHERE ID = :ID", {IntParam(t * 100 + i)});
        EXPECT_EQ(out.kind, QueryOutcome::Kind::Rows);
      }
    });
  }
  // The recorder is waited on first; clear() then joins the jthreads before the snapshot is read.
  EXPECT_TRUE(engine.Recorder().WaitForCount(kThreads * kEach, std::chrono::seconds(30)));
  threads.clear();
  const auto recorded = engine.Recorder().Snapshot();
  ASSERT_EQ(recorded.size(), size_t{kThreads * kEach});
  std::vector<int> seen(kThreads * 100, 0);
  for (const auto& r : recorded) {
    ASSERT_EQ(r.params.size(), 1u);
    ++seen[static_cast<size_t>(r.params[0].integer)];
    // Every recorded statement shows the adapted text, in which :ID became ?1.
    EXPECT_EQ(r.adapted, "SELECT NAME FROM PLIST WHERE ID = ?1");
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[static_cast<size_t>(t * 100 + i)], 1);
  }
  // After Clear the count starts again at zero; a disabled recorder stores nothing, so
  // WaitForCount times out and returns false.
  engine.Recorder().Clear();
  EXPECT_EQ(engine.Recorder().Count(), 0u);
  engine.Recorder().SetEnabled(false);
  engine.Execute("SELECT 1");
  EXPECT_EQ(engine.Recorder().Count(), 0u);
  EXPECT_FALSE(engine.Recorder().WaitForCount(1, std::chrono::milliseconds(1)));
}

}  // namespace
}  // namespace testserver
