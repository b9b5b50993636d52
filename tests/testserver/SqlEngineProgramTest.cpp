// Every statement the program sends, as the program builds it, on the server's schema.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/DateTime.h"
#include "testserver/Schema.h"
#include "testserver/SqlEngine.h"

namespace testserver {
namespace {

using namespace platform;

int32_t Day(int y, int m, int d) { return static_cast<int32_t>(EncodeDate(y, m, d)) + kDateDelta; }
double Stamp(int y, int m, int d, int h, int mi, int s, int ms) {
  return static_cast<double>(Day(y, m, d)) * kMSecsPerDay + ((h * 60 + mi) * 60 + s) * 1000 + ms;
}
QueryParam Param(TFieldType type, int64_t integer, double real = 0, std::string bytes = {}) {
  QueryParam p;
  p.type = type;
  p.isNull = false;
  p.integer = integer;
  p.real = real;
  p.bytes = std::move(bytes);
  return p;
}
QueryParam DateTimeParam(double msecs) { return Param(ftDateTime, 0, msecs); }

// The pass-event statement of the reports, built the way they build it.
std::string EventsSql(const std::string& from, const std::string& restriction) {
  return "SELECT DISTINCT CAST(pLogData.TimeVal As DATE) As Data, pLogData.TimeVal, pLogData.HozOrgan, "
         "pLogData.Mode, pLogData.Sign, pLogData.AccessZoneIndex, pLogData.Event, pLogData.Remark, "
         "Doors.Name FROM pLogData, Doors " + from + " " +
         "WHERE (CAST(pLogData.TimeVal AS DATE) >= :Start) AND (CAST(pLogData.TimeVal AS DATE) <= :Finish) "
         "AND (pLogData.DoorIndex = Doors.\"Index\")  AND (pLogData.AccessZoneIndex <> -1) AND "
         "(pLogData.Event = 32) AND ((pLogData.Mode = 1) OR (pLogData.Mode = 2))  " + restriction +
         " ORDER BY pLogData.HozOrgan, pLogData.TimeVal\r\n";
}

std::string PositionsSql(const std::string& from, const std::string& restriction) {
  return "SELECT DISTINCT HozOrgan, DoorIndex, AccessZoneIndex, CAST(pLogData.TimeVal AS DATE) AS "
         "POSITIONDAY, TimeVal FROM pLogData " + from + "WHERE ((CAST(pLogData.TimeVal AS DATE) >= :Start) "
         "AND (CAST(pLogData.TimeVal AS DATE) <= :Finish))  AND  ( Event = 32 ) AND ( AccessZoneIndex <> - 1  ) " +
         restriction + "ORDER BY HozOrgan, TimeVal\r\n";
}

std::string EmployeesSql(const std::string& where) {
  return "SELECT DISTINCT PL.TABNUMBER, (PL.NAME || \" \" || CAST(PL.FIRSTNAME AS CHAR(1)) || \". \" || "
         "CAST(PL.MIDNAME AS CHAR(1)) || \".\") AS FIO, (PL.NAME || \" \" || PL.FIRSTNAME|| \" \" || "
         "PL.MIDNAME) AS FULLFIO, PL.SCHEDULE, PL.SECTION, PL.ID, PL.SPACK, PL.COMPANY,  PD.NAME AS "
         "DEPNAME FROM PLIST AS PL, PDIVISION AS PD " + where + " ORDER BY FIO\r\n";
}

class ProgramStatements : public ::testing::Test {
 protected:
  void SetUp() override { Open({}); }

  void Open(const SchemaOptions& options) {
    std::string error;
    ASSERT_TRUE(engine.Open(":memory:", error)) << error;
    ASSERT_TRUE(CreateSchema(engine.Handle(), error, options)) << error;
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

  SqlEngine engine;
};

TEST_F(ProgramStatements, RunOnTheServerSchema) {
  struct Case {
    const char* what;
    std::string sql;
    std::vector<QueryParam> params;
    QueryOutcome::Kind kind;
    size_t rows;
  };
  const QueryParam start = DateTimeParam(Stamp(2026, 3, 1, 0, 0, 1, 1));
  const QueryParam finish = DateTimeParam(Stamp(2026, 3, 31, 23, 59, 59, 59));
  const QueryParam company = Param(ftString, 0, 0, "Фирма");
  const auto rows = QueryOutcome::Kind::Rows;
  const auto done = QueryOutcome::Kind::Done;
  const std::vector<Case> cases = {
      {"events, all", EventsSql("", ""), {start, finish}, rows, 3},
      {"events, department 7", EventsSql(",pList ", " AND ((PLOGDATA.HOZORGAN = PLIST.ID) AND (PLIST.SECTION = 7)) "),
       {start, finish}, rows, 2},
      {"events, two employees",
       EventsSql(",pList ", " AND ( (PLOGDATA.HOZORGAN = 5) OR (PLOGDATA.HOZORGAN = 9)) "), {start, finish}, rows, 3},
      {"positions, all", PositionsSql("", ""),
       {DateTimeParam(Stamp(2026, 2, 27, 0, 0, 1, 1)), DateTimeParam(Stamp(2026, 2, 28, 0, 0, 1, 1))}, rows, 1},
      {"positions, department",
       PositionsSql(",pList ", " AND ((PLOGDATA.HOZORGAN = PLIST.ID) AND (PLIST.SECTION = 8)) "),
       {DateTimeParam(Stamp(2026, 2, 27, 0, 0, 1, 1)), DateTimeParam(Stamp(2026, 2, 28, 0, 0, 1, 1))}, rows, 1},
      {"positions, employees", PositionsSql(",pList ", " AND ( (PLOGDATA.HOZORGAN = 5)) "), {start, finish}, rows, 2},
      {"reasons, all",
       "SELECT * FROM REASON WHERE  (CAST(DateStart as Date) <= :DateTo ) AND (CAST(DateEnd AS Date) >= "
       ":DateFrom) ORDER BY EmployeeID, DateStart",
       {finish, start}, rows, 0},
      {"reasons, employees",
       "SELECT * FROM REASON WHERE  (CAST(DateStart as Date) <= :DateTo ) AND (CAST(DateEnd AS Date) >= "
       ":DateFrom) AND ( (EmployeeID = 5) OR  (EmployeeID = 9) ) ORDER BY EmployeeID, DateStart",
       {finish, start}, rows, 0},
      {"login trigger", "SELECT DISTINCT * FROM SYSPARAM WHERE ID = 201", {}, rows, 1},
      {"reasons probe", "SELECT DISTINCT * FROM REASON WHERE TRUE = FALSE", {}, rows, 0},
      {"time windows", "SELECT DISTINCT ID, NAME, CALENDAR FROM \"TIME.DB\" ORDER BY ID", {}, rows, 1},
      {"intervals", "SELECT DISTINCT TIMEID, NUM, START, FINISH, DAYS FROM TIMECONT ORDER BY TIMEID, START", {}, rows, 2},
      {"access groups", "SELECT DISTINCT ID, NAME FROM Groups ORDER BY ID", {}, rows, 2},
      {"access zones",
       "SELECT DISTINCT Groups.ID, GrAccess.TimeID, AccessZone.Name, \"AccessZone\".\"Index\" From Groups, "
       "GrAccess, AccessZone WHERE (Groups.ID = GrAccess.GroupID) AND (GrAccess.Type = 1) And "
       "((GrAccess.DoorID = AccessZone.ID) OR (GrAccess.DoorID = 0)) ORDER BY Groups.ID",
       {}, rows, 2},
      {"departments", "SELECT DISTINCT NAME, ID, GROUPID FROM PDIVISION, PLIST WHERE (PLIST.SECTION = PDIVISION.ID) \r\n",
       {}, rows, 2},
      {"departments of a company",
       "SELECT DISTINCT NAME, ID, GROUPID FROM PDIVISION, PLIST WHERE (PLIST.SECTION = PDIVISION.ID) \r\n"
       "AND (PLIST.COMPANY = :COMPANY)\r\n",
       {company}, rows, 1},
      {"employee", EmployeesSql("WHERE (PL.SECTION = PD.ID) AND (PL.ID = 5) AND (PL.COMPANY = :COMPANY) "), {company}, rows, 1},
      {"employees of a company", EmployeesSql("WHERE (PL.SECTION = PD.ID) AND (PL.COMPANY = :COMPANY) "), {company}, rows, 2},
      {"employees", EmployeesSql("WHERE (PL.SECTION = PD.ID) "), {}, rows, 3},
      {"credentials",
       "SELECT PMARK.CODE, PMARK.CONFIG, PMARK.OWNER, PMARK.START, PMARK.FINISH, (PLIST.NAME || \" \" || "
       "CAST(PLIST.FIRSTNAME AS CHAR(1)) || \". \" || CAST(PLIST.MIDNAME AS CHAR(1)) || \".\") AS FIO, "
       "PLIST.COMPANY FROM PMARK, PLIST WHERE (PMARK.TYPE = 1) AND PMARK.OWNER = PLIST.ID \r\n",
       {}, rows, 1},
      {"reasons of an employee", "SELECT DISTINCT * FROM REASON WHERE (EMPLOYEEID = 5) ORDER BY DATESTART, TIMESTART\r\n",
       {}, rows, 0},
      {"add a reason",
       "INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, GOODTIME, "
       "BUTNOTCALC, OPERATOR) VALUES( 5, \"Отгул\",  :FromDate, :ToDate, :FromTime, :ToTime, \"\", \"True\", 0, "
       "\"Иванов П. С.\")\r\n",
       {Param(ftDate, Day(2026, 3, 2)), Param(ftDate, Day(2026, 3, 2)), Param(ftTime, 9 * 3600000),
        Param(ftTime, 13 * 3600000)},
       done, 0},
      {"new reason's ID", "SELECT ID FROM REASON\r\n", {}, rows, 1},
      {"edit the reason",
       "UPDATE REASON SET DATESTART =  :FromDate, DATEEND = :ToDate,  TIMESTART = :FromTime, TIMEEND = :ToTime,  "
       "REASON = \"Отгул\", COMMENTS = \"по заявлению\", GOODTIME = \"False\", BUTNOTCALC = 1, OPERATOR = "
       "\"Иванов П. С.\"\r\nWHERE ID = 1\r\n",
       {Param(ftDate, Day(2026, 3, 2)), Param(ftDate, Day(2026, 3, 3)), Param(ftTime, 0), Param(ftTime, 0)},
       done, 0},
      {"reasons of the period", "SELECT * FROM REASON WHERE  (CAST(DateStart as Date) <= :DateTo ) AND "
       "(CAST(DateEnd AS Date) >= :DateFrom) ORDER BY EmployeeID, DateStart",
       {DateTimeParam(Stamp(2026, 3, 3, 23, 59, 59, 59)), DateTimeParam(Stamp(2026, 3, 3, 0, 0, 1, 1))}, rows, 1},
      {"delete the reason", "DELETE FROM REASON  WHERE ID = 1\r\n", {}, done, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QueryOutcome out = engine.Execute(c.sql, c.params);
    ASSERT_EQ(out.kind, c.kind) << out.error << "\n" << engine.Recorder().Snapshot().back().adapted;
    EXPECT_EQ(out.rowCount, c.rows);
  }
}

TEST_F(ProgramStatements, ColumnTypesTheProgramReads) {
  struct Case {
    std::string sql;
    std::vector<std::pair<std::string, TFieldType>> columns;
  };
  const std::vector<Case> cases = {
      {EventsSql("", ""),
       {{"Data", ftDate}, {"TimeVal", ftDateTime}, {"HozOrgan", ftInteger}, {"Mode", ftInteger},
        {"Sign", ftInteger}, {"AccessZoneIndex", ftInteger}, {"Event", ftInteger}, {"Remark", ftString},
        {"Name", ftString}}},
      {PositionsSql("", ""),
       {{"HozOrgan", ftInteger}, {"DoorIndex", ftInteger}, {"AccessZoneIndex", ftInteger},
        {"POSITIONDAY", ftDate}, {"TimeVal", ftDateTime}}},
      {"SELECT DISTINCT TIMEID, NUM, START, FINISH, DAYS FROM TIMECONT ORDER BY TIMEID, START",
       {{"TIMEID", ftInteger}, {"NUM", ftInteger}, {"START", ftTime}, {"FINISH", ftTime}, {"DAYS", ftInteger}}},
      {"SELECT DISTINCT * FROM REASON WHERE TRUE = FALSE",
       {{"ID", ftInteger}, {"EMPLOYEEID", ftInteger}, {"REASON", ftString}, {"DATESTART", ftDate},
        {"DATEEND", ftDate}, {"TIMESTART", ftTime}, {"TIMEEND", ftTime}, {"COMMENTS", ftString},
        {"GOODTIME", ftBoolean}, {"BUTNOTCALC", ftInteger}, {"OPERATOR", ftString}}},
      {"SELECT DISTINCT Groups.ID, GrAccess.TimeID, AccessZone.Name, \"AccessZone\".\"Index\" From Groups, "
       "GrAccess, AccessZone WHERE (Groups.ID = GrAccess.GroupID)",
       {{"ID", ftInteger}, {"TimeID", ftInteger}, {"Name", ftString}, {"Index", ftInteger}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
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

TEST_F(ProgramStatements, UpgradeOfAnOldReasonTable) {
  Open({.LegacyReason = true});
  QueryOutcome probe = engine.Execute("SELECT DISTINCT * FROM REASON WHERE TRUE = FALSE");
  ASSERT_EQ(probe.kind, QueryOutcome::Kind::Rows);
  for (const char* sql :
       {"ALTER TABLE REASON DROP OPERATOR", "ALTER TABLE REASON ADD OPERATOR CHARACTER(32)",
        "ALTER TABLE REASON ADD TIMESTART TIME", "ALTER TABLE REASON ADD TIMEEND TIME",
        "UPDATE REASON SET TIMESTART = \"00:00:00\", TIMEEND = \"00:00:00\" WHERE (TIMESTART IS NULL) AND "
        "(TIMEEND IS NULL)",
        "ALTER TABLE REASON ADD BUTNOTCALC INTEGER"}) {
    SCOPED_TRACE(sql);
    const QueryOutcome out = engine.Execute(sql);
    EXPECT_EQ(out.kind, QueryOutcome::Kind::Done) << out.error;
  }
  probe = engine.Execute("SELECT DISTINCT * FROM REASON WHERE TRUE = FALSE");
  ASSERT_EQ(probe.kind, QueryOutcome::Kind::Rows);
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
