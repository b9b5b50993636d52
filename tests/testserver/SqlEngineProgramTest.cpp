// Every statement the program sends, as the program builds it, on the server's schema.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/DateTime.h"
#include "tests/common/ProgramSql.h"
#include "testserver/Schema.h"
#include "testserver/SqlEngine.h"

namespace testserver {
namespace {

using namespace platform;

// Gives the day number that ftDate parameters carry: the whole part of EncodeDate's value plus
// kDateDelta.
int32_t Day(int y, int m, int d) { return static_cast<int32_t>(EncodeDate(y, m, d)) + kDateDelta; }
// Milliseconds for a date and time of day: the day number times kMSecsPerDay plus the time. For
// example, 09:00:00.000 adds (9 * 60 * 60) * 1000 = 32,400,000. The time part is computed in int;
// the largest, 23:59:59.999, is 86,399,999, which still fits.
double Stamp(int y, int m, int d, int h, int mi, int s, int ms) {
  return static_cast<double>(Day(y, m, d)) * kMSecsPerDay + ((h * 60 + mi) * 60 + s) * 1000 + ms;
}
// Builds a non-null parameter with every value slot set, so one helper serves all types. The calls
// here put dates and times in integer, date-times in real and strings in bytes; slots a call does
// not give stay zero or empty.
QueryParam Param(TFieldType type, int64_t integer, double real = 0, std::string bytes = {}) {
  QueryParam p;
  p.type = type;
  p.isNull = false;
  p.integer = integer;
  p.real = real;
  p.bytes = std::move(bytes);
  return p;
}
// The date-time travels in real as milliseconds, with integer left at 0.
QueryParam DateTimeParam(double msecs) { return Param(ftDateTime, 0, msecs); }

using testcommon::DepartmentRestriction;
using testcommon::EmployeesRestriction;
using testcommon::EmployeesSql;
using testcommon::EventsSql;
using testcommon::PositionsSql;
using testcommon::ReasonsSql;
using testcommon::Sent;
using testcommon::SentPeriodFrom;
using testcommon::SentPeriodTo;
using platform::Format;

// Each test gets an in-memory database holding the server schema and a few fixed rows, so the
// expected counts can be checked against the inserts.
class ProgramStatements : public ::testing::Test {
 protected:
  // Default schema options; a test that needs the old REASON layout calls Open again with its own
  // options.
  void SetUp() override { Open({}); }

  // The steps run in order: open the engine, create the tables, then insert. An ASSERT here leaves
  // only Open, not the calling test, though the failure is still recorded.
  void Open(const SchemaOptions& options) {
    std::string error;
    ASSERT_TRUE(engine.Open(":memory:", error)) << error;
    ASSERT_TRUE(CreateSchema(engine.Handle(), error, options)) << error;
    // The rows are picked for the counts below. Employees 5 and 11 are in department 7 and
    // employee 9 in department 8; 5 and 11 belong to the company 'Фирма'. Of the March log rows,
    // three have event 32; the event 33 row is left out. The midnight row on 03-01 tests the first
    // instant of the period, and the 02-27 row lies before March and serves the positions window.
    ASSERT_EQ(sqlite3_exec(engine.Handle(), R"sql(
      INSERT INTO Doors VALUES (1, 'Проходная'), (2, 'Склад');
      INSERT INTO AccessZone VALUES (101, 'Офис', 1), (102, 'Склад', 2);
      INSERT INTO Groups VALUES (1, 'Администраторы'), (2, 'Офис');
      INSERT INTO GrAccess VALUES (2, 1, 1, 101), (2, 1, 1, 0);
      INSERT INTO PDIVISION VALUES (7, 'Бухгалтерия', 2), (8, 'Склад', 2);
      INSERT INTO PLIST VALUES (5, 15, 'Иванов', 'Пётр', 'Сергеевич', 7, 1, 0, 'Фирма'),
                               (9, 19, 'Ли', 'Ан', 'Бо', 8, 1, 128, ''),
                               (11, 21, 'Орлов', 'Олег', 'Ильич', 7, 1, 0, 'Фирма');
      INSERT INTO "TIME.DB" VALUES (1, 'Пятидневка', zeroblob(192));
      INSERT INTO TIMECONT VALUES (1, 1, '09:00:00.000', '13:00:00.000', 31),
                                  (1, 2, '14:00:00.000', '18:00:00.000', 31);
      INSERT INTO SYSPARAM VALUES (201, 0);
      INSERT INTO PMARK VALUES (x'0361626300', 2048, 5, '2026-01-01', '2026-12-31', 1);
      INSERT INTO pLogData VALUES
        ('2026-03-01 00:00:00.000', 5, 1, 1, 32, 1, 0, 'Вход'),
        ('2026-03-01 18:00:00.000', 5, 1, 0, 32, 2, 0, 'Выход'),
        ('2026-03-02 08:55:00.000', 9, 2, 2, 32, 1, 0, NULL),
        ('2026-03-02 09:00:00.000', 11, 2, 2, 33, 1, 0, 'not a pass'),
        ('2026-02-27 23:00:00.000', 9, 2, 2, 32, 1, 0, 'back days');
    )sql", nullptr, nullptr, nullptr), SQLITE_OK);
  }

  // Shared by every helper and test of the fixture; Open prepares it before any case runs.
  SqlEngine engine;
};

// Each case runs a statement built the way the program builds it and checks the outcome kind and
// the row count.
TEST_F(ProgramStatements, RunOnTheServerSchema) {
  struct Case {
    const char* what;
    std::string sql;
    std::vector<QueryParam> params;
    QueryOutcome::Kind kind;
    size_t rows;
  };
  // The period is converted the way the program sends it: from the first day through the last,
  // here the whole of March.
  const QueryParam start = DateTimeParam(SentPeriodFrom(EncodeDate(2026, 3, 1)));
  const QueryParam finish = DateTimeParam(SentPeriodTo(EncodeDate(2026, 3, 31)));
  // Both ends use SentPeriodFrom, so this window is 27 to 28 February and catches only the 23:00
  // row of the 27th.
  const QueryParam positionsStart = DateTimeParam(SentPeriodFrom(EncodeDate(2026, 2, 27)));
  const QueryParam positionsFinish = DateTimeParam(SentPeriodFrom(EncodeDate(2026, 2, 28)));
  // String parameters carry their text in bytes, Cyrillic included.
  const QueryParam company = Param(ftString, 0, 0, "Фирма");
  const auto rows = QueryOutcome::Kind::Rows;
  const auto done = QueryOutcome::Kind::Done;
  const QueryParam reason = Param(ftString, 0, 0, "Отгул");
  const QueryParam comments = Param(ftString, 0, 0, "по заявлению");
  const QueryParam author = Param(ftString, 0, 0, "Иванов П. С.");
  // The cases share one database and run in order. "add a reason" inserts the row that "edit the
  // reason" updates as ID 1 and that "reasons of the period" then finds, before "delete the
  // reason" removes it. Reordering them changes the counts. The reasons statements take {finish,
  // start} because their first marker bounds DateStart from above and their second bounds DateEnd
  // from below.
  const std::vector<Case> cases = {
      {"events, all", EventsSql(), {start, finish}, rows, 3},
      {"events, department 7", EventsSql(DepartmentRestriction(7)), {start, finish}, rows, 2},
      {"events, two employees", EventsSql(EmployeesRestriction({5, 9})), {start, finish}, rows, 3},
      {"positions, all", PositionsSql(), {positionsStart, positionsFinish}, rows, 1},
      {"positions, department", PositionsSql(DepartmentRestriction(8)),
       {positionsStart, positionsFinish}, rows, 1},
      {"positions, employees", PositionsSql(EmployeesRestriction({5})), {start, finish}, rows, 2},
      {"reasons, all", ReasonsSql(), {finish, start}, rows, 0},
      {"reasons, employees", ReasonsSql({5, 9}), {finish, start}, rows, 0},
      {"login trigger", Sent(res::kSqlLoginTrigger), {}, rows, 1},
      {"reasons probe", Sent(res::kSqlReasonsProbe), {}, rows, 0},
      {"time windows", Sent(res::kSqlTimeWindows), {}, rows, 1},
      {"intervals", Sent(res::kSqlTimeIntervals), {}, rows, 2},
      {"access groups", Sent(res::kSqlAccessGroups), {}, rows, 2},
      {"access zones", Sent(res::kSqlAccessZones), {}, rows, 2},
      {"departments", testcommon::DepartmentsSent(false), {}, rows, 2},
      {"departments of a company", testcommon::DepartmentsSent(true), {company}, rows, 1},
      {"employee", Sent(EmployeesSql(Format(res::kSqlEmployeesOfOperator, {5}))), {company}, rows, 1},
      {"employees of a company", Sent(EmployeesSql(res::kSqlEmployeesOfCompany)), {company}, rows, 2},
      {"employees", Sent(EmployeesSql()), {}, rows, 3},
      {"credentials", Sent(res::kSqlCredentials), {}, rows, 1},
      {"reasons of an employee", Sent(Format(res::kReasonsOfEmployeeSQL, {5})), {}, rows, 0},
      // Markers bind in their order in the text.
      {"add a reason", Sent(Format(res::kInsertReasonSQL, {5, "True", 0})),
       {reason, Param(ftDate, Day(2026, 3, 2)), Param(ftDate, Day(2026, 3, 2)), Param(ftTime, 9 * 3600000),
        Param(ftTime, 13 * 3600000), Param(ftString, 0, 0, ""), author},
       done, 0},
      {"edit the reason",
       Sent(Format(res::kUpdateReasonSQL, {"False", 1})) + Sent(Format(res::kUpdateReasonWhereSQL, {1})),
       {Param(ftDate, Day(2026, 3, 2)), Param(ftDate, Day(2026, 3, 3)), Param(ftTime, 0), Param(ftTime, 0), reason,
        comments, author},
       done, 0},
      {"reasons of the period", ReasonsSql(),
       {DateTimeParam(SentPeriodTo(EncodeDate(2026, 3, 3))),
        DateTimeParam(SentPeriodFrom(EncodeDate(2026, 3, 3)))},
       rows, 1},
      {"delete the reason", Sent(Format(res::kDeleteReasonSQL, {1})), {}, done, 0},
  };
  // SCOPED_TRACE labels any failure with the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QueryOutcome out = engine.Execute(c.sql, c.params);
    // A wrong kind stops the loop, since later cases depend on the earlier ones. The message also
    // shows the adapted text of the last recorded statement.
    ASSERT_EQ(out.kind, c.kind) << out.error << "\n" << engine.Recorder().Snapshot().back().adapted;
    EXPECT_EQ(out.rowCount, c.rows);
  }
}

// Checks the column names and field types of each statement, in select-list order. Row values are
// not checked.
TEST_F(ProgramStatements, ColumnTypesTheProgramReads) {
  struct Case {
    std::string sql;
    std::vector<std::pair<std::string, TFieldType>> columns;
  };
  const std::vector<Case> cases = {
      {EventsSql(),
       {{"Data", ftDate}, {"TimeVal", ftDateTime}, {"HozOrgan", ftInteger}, {"Mode", ftInteger},
        {"Sign", ftInteger}, {"AccessZoneIndex", ftInteger}, {"Event", ftInteger}, {"Remark", ftString},
        {"Name", ftString}}},
      {PositionsSql(),
       {{"HozOrgan", ftInteger}, {"DoorIndex", ftInteger}, {"AccessZoneIndex", ftInteger},
        {"POSITIONDAY", ftDate}, {"TimeVal", ftDateTime}}},
      {std::string(res::kSqlTimeIntervals),
       {{"TIMEID", ftInteger}, {"NUM", ftInteger}, {"START", ftTime}, {"FINISH", ftTime}, {"DAYS", ftInteger}}},
      {std::string(res::kSqlReasonsProbe),
       {{"ID", ftInteger}, {"EMPLOYEEID", ftInteger}, {"REASON", ftString}, {"DATESTART", ftDate},
        {"DATEEND", ftDate}, {"TIMESTART", ftTime}, {"TIMEEND", ftTime}, {"COMMENTS", ftString},
        {"GOODTIME", ftBoolean}, {"BUTNOTCALC", ftInteger}, {"OPERATOR", ftString}}},
      {std::string(res::kSqlAccessZones),
       {{"ID", ftInteger}, {"TimeID", ftInteger}, {"Name", ftString}, {"Index", ftInteger}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Binds as many parameters as AdaptSql finds markers, all set to midnight of 2026-03-01.
    // Statements without markers get an empty list.
    const QueryOutcome out = engine.Execute(c.sql, std::vector<QueryParam>(AdaptSql(c.sql).markers.size(),
                                                                           DateTimeParam(Stamp(2026, 3, 1, 0, 0, 0, 0))));
    ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
    ASSERT_EQ(out.columns.size(), c.columns.size());
    for (size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(out.columns[i].name, c.columns[i].first);
      EXPECT_EQ(out.columns[i].type, c.columns[i].second) << c.columns[i].first;
    }
  }
}

// Starts from the old REASON layout and applies the upgrade statements. Afterwards OPERATOR must
// read as a 32-character string and TIMESTART as a time.
TEST_F(ProgramStatements, UpgradeOfAnOldReasonTable) {
  Open({.LegacyReason = true});
  // The old table must already answer the probe before any upgrade runs.
  QueryOutcome probe = engine.Execute(res::kSqlReasonsProbe);
  ASSERT_EQ(probe.kind, QueryOutcome::Kind::Rows);
  // The order matters: OPERATOR is dropped before it is added again, and the times are filled only
  // after both time columns exist.
  for (std::string_view sql :
       {res::kSqlReasonsDropOperator, res::kSqlReasonsAddOperator, res::kSqlReasonsAddTimeStart,
        res::kSqlReasonsAddTimeEnd, res::kSqlReasonsFillTimes, res::kSqlReasonsAddButNotCalc}) {
    SCOPED_TRACE(sql);
    const QueryOutcome out = engine.Execute(sql);
    EXPECT_EQ(out.kind, QueryOutcome::Kind::Done) << out.error;
  }
  probe = engine.Execute(res::kSqlReasonsProbe);
  ASSERT_EQ(probe.kind, QueryOutcome::Kind::Rows);
  // The loop below checks only the columns it finds, so these flags make a missing column fail the
  // test.
  bool operatorSeen = false, timeSeen = false;
  for (const ColumnDesc& c : probe.columns) {
    if (c.name == "OPERATOR") {
      operatorSeen = true;
      EXPECT_EQ(c.type, ftString);
      EXPECT_EQ(c.size, 32u);
    }
    if (c.name == "TIMESTART") {
      timeSeen = true;
      EXPECT_EQ(c.type, ftTime);
    }
  }
  EXPECT_TRUE(operatorSeen);
  EXPECT_TRUE(timeSeen);
}

}  // namespace
}  // namespace testserver
