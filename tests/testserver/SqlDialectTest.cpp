// The dialect adapter on the statements the program sends.
#include <gtest/gtest.h>

#include "tests/common/ProgramSql.h"
#include "testserver/SqlDialect.h"

namespace testserver {
namespace {

using namespace platform;

TEST(SqlDialect, ProgramStatements) {
  struct Case {
    std::string sql;
    std::string expected;  // empty: the statement passes through unchanged
    std::vector<std::string> markers;
  };
  const std::vector<Case> cases = {
      // Pass events: CAST AS DATE in the select list and in both comparisons; Doors."Index".
      {testcommon::EventsSql(),
       "SELECT DISTINCT WT_DATEOF(pLogData.TimeVal) As Data, pLogData.TimeVal, pLogData.HozOrgan, "
       "pLogData.Mode, pLogData.Sign, pLogData.AccessZoneIndex, pLogData.Event, pLogData.Remark, "
       "Doors.Name FROM pLogData, Doors  WHERE (WT_DATEOF(pLogData.TimeVal) >= WT_DATEOF(?1)) AND "
       "(WT_DATEOF(pLogData.TimeVal) <= WT_DATEOF(?2)) AND (pLogData.DoorIndex = Doors.\"Index\")  AND "
       "(pLogData.AccessZoneIndex <> -1) AND (pLogData.Event = 32) AND ((pLogData.Mode = 1) OR "
       "(pLogData.Mode = 2))  ORDER BY pLogData.HozOrgan, pLogData.TimeVal",
       {"Start", "Finish"}},
      // Reasons: mixed letter case of the cast type, a blank before the closing bracket.
      {testcommon::ReasonsSql(),
       "SELECT * FROM REASON WHERE  (WT_DATEOF(DateStart) <= WT_DATEOF(?1) ) AND "
       "(WT_DATEOF(DateEnd) >= WT_DATEOF(?2)) ORDER BY EmployeeID, DateStart",
       {"DateTo", "DateFrom"}},
      // The time windows table keeps its quoted name, the zones their quoted "Index".
      {std::string(res::kSqlTimeWindows), "", {}},
      {std::string(res::kSqlAccessZones), "", {}},
      // Employees: double-quoted literals and CAST AS CHAR(1).
      {testcommon::EmployeesSql(res::kSqlEmployeesOfCompany),
       "SELECT DISTINCT PL.TABNUMBER, (PL.NAME || ' ' || substr(PL.FIRSTNAME, 1, 1) || '. ' || "
       "substr(PL.MIDNAME, 1, 1) || '.') AS FIO, (PL.NAME || ' ' || PL.FIRSTNAME|| ' ' || PL.MIDNAME) "
       "AS FULLFIO, PL.SCHEDULE, PL.SECTION, PL.ID, PL.SPACK, PL.COMPANY,  PD.NAME AS DEPNAME FROM "
       "PLIST AS PL, PDIVISION AS PD WHERE (PL.SECTION = PD.ID) AND (PL.COMPANY = ?1)  ORDER BY FIO",
       {"COMPANY"}},
      {std::string(res::kSqlReasonsFillTimes),
       "UPDATE REASON SET TIMESTART = '00:00:00', TIMEEND = '00:00:00' WHERE (TIMESTART IS NULL) AND "
       "(TIMEEND IS NULL)",
       {}},
      // Double-quoted texts inside a statement: literals, a quote inside a text doubled, markers
      // numbered; a text that happens to be a table or column name stays a text.
      {"INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, "
       "GOODTIME, BUTNOTCALC, OPERATOR) VALUES( 5, \"Index\",  :FromDate, :ToDate, :FromTime, "
       ":ToTime, \"it's :ToDate\", \"True\", 0, \"Иванов И. И.\")",
       "INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, "
       "GOODTIME, BUTNOTCALC, OPERATOR) VALUES( 5, 'Index',  ?1, ?2, ?3, ?4, 'it''s :ToDate', "
       "'True', 0, 'Иванов И. И.')",
       {"FromDate", "ToDate", "FromTime", "ToTime"}},
      {"UPDATE REASON SET DATESTART =  :FromDate, DATEEND = :ToDate,  TIMESTART = :FromTime, "
       "TIMEEND = :ToTime,  REASON = \"a\", COMMENTS = \"\", GOODTIME = \"False\", BUTNOTCALC = 1, "
       "OPERATOR = \"x\"\r\nWHERE ID = 7\r\n",
       "UPDATE REASON SET DATESTART =  ?1, DATEEND = ?2,  TIMESTART = ?3, TIMEEND = ?4,  REASON = "
       "'a', COMMENTS = '', GOODTIME = 'False', BUTNOTCALC = 1, OPERATOR = 'x'\r\nWHERE ID = 7\r\n",
       {"FromDate", "ToDate", "FromTime", "ToTime"}},
      {std::string(res::kSqlReasonsProbe), "", {}},
      {std::string(res::kSqlReasonsAddOperator), "", {}},
      // A marker named twice (in any letter case) is one parameter; literals, comments and other
      // casts pass through.
      {"SELECT CAST(x AS INTEGER), ':a' FROM T -- :b\r\nWHERE a = :Id OR b = :ID",
       "SELECT CAST(x AS INTEGER), ':a' FROM T -- :b\r\nWHERE a = ?1 OR b = ?1", {"Id"}},
      // The server's quoted names stay names wherever a name may stand; where only a value
      // may stand they are texts like any other.
      {"SELECT \"Index\", Name || \"Index\" FROM Doors WHERE \"Index\" = 4",
       "SELECT \"Index\", Name || 'Index' FROM Doors WHERE \"Index\" = 4", {}},
      {"UPDATE Doors SET Name = \"Index\" WHERE \"Index\" = 1",
       "UPDATE Doors SET Name = 'Index' WHERE \"Index\" = 1", {}},
      {"INSERT INTO T VALUES (\"AccessZone\"), (\"TIME.DB\")", "INSERT INTO T VALUES ('AccessZone'), ('TIME.DB')", {}},
      // A parameter on the left of the date, and a nested cast.
      {"SELECT 1 FROM T WHERE :D = CAST(CAST(x AS CHAR(10)) AS DATE)",
       "SELECT 1 FROM T WHERE WT_DATEOF(?1) = WT_DATEOF(substr(x, 1, 10))", {"D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const AdaptedSql adapted = AdaptSql(c.sql);
    EXPECT_EQ(adapted.sql, c.expected.empty() ? c.sql : c.expected);
    EXPECT_EQ(adapted.markers, c.markers);
  }
}

TEST(SqlDialect, CastColumnsGiveTypeHints) {
  const AdaptedSql a = AdaptSql(
      "SELECT DISTINCT HozOrgan, CAST(pLogData.TimeVal AS DATE) AS POSITIONDAY, "
      "CAST(Name AS CHAR(3)) Initial, CAST(x AS DATE) + 1 AS NotBare, CAST(y AS DATE) FROM pLogData");
  ASSERT_EQ(a.hints.size(), 2u);
  EXPECT_EQ(a.hints.at("POSITIONDAY").type, ftDate);
  EXPECT_EQ(a.hints.at("INITIAL").type, ftString);
  EXPECT_EQ(a.hints.at("INITIAL").size, 3u);
}

TEST(SqlDialect, MalformedTextPassesThroughForSQLiteToRefuse) {
  // Unterminated literals and casts must not crash or loop; SQLite reports the error later.
  for (const char* sql : {"SELECT \"abc", "SELECT 'abc", "SELECT CAST(x AS DATE", "SELECT CAST",
                          "SELECT /* x", ":", "SELECT (((", "SELECT ))) FROM", ""}) {
    SCOPED_TRACE(sql);
    const AdaptedSql a = AdaptSql(sql);
    EXPECT_LE(a.sql.size(), std::string_view(sql).size() + 16);
    FromTables(sql);
    QualifyColumn(sql, "x", "T");
  }
}

TEST(SqlDialect, QualifyAmbiguousColumn) {
  const std::string sql =
      "SELECT DISTINCT NAME, ID, GROUPID FROM PDIVISION, PLIST WHERE (PLIST.SECTION = PDIVISION.ID) "
      "AND (PLIST.COMPANY = ?1) ORDER BY name";
  EXPECT_EQ(QualifyColumn(sql, "Name", "PDIVISION"),
            "SELECT DISTINCT PDIVISION.NAME, ID, GROUPID FROM PDIVISION, PLIST WHERE (PLIST.SECTION = "
            "PDIVISION.ID) AND (PLIST.COMPANY = ?1) ORDER BY PDIVISION.name");
  EXPECT_EQ(QualifyColumn("SELECT ID AS ID, count(ID), 'ID' FROM ID", "ID", "T"),
            "SELECT T.ID AS ID, count(T.ID), 'ID' FROM ID");
  EXPECT_EQ(QualifyColumn("SELECT \"Index\" FROM Doors", "INDEX", "Doors"),
            "SELECT Doors.\"Index\" FROM Doors");
}

TEST(SqlDialect, FromTablesWithAliases) {
  auto tables = FromTables(
      "SELECT DISTINCT PL.ID FROM PLIST AS PL, PDIVISION PD, \"TIME.DB\" WHERE (SELECT 1 FROM X)");
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].table, "PLIST");
  EXPECT_EQ(tables[0].qualifier, "PL");
  EXPECT_EQ(tables[1].table, "PDIVISION");
  EXPECT_EQ(tables[1].qualifier, "PD");
  EXPECT_EQ(tables[2].table, "TIME.DB");
  EXPECT_EQ(tables[2].qualifier, "\"TIME.DB\"");

  tables = FromTables("SELECT a FROM A LEFT JOIN B ON A.x = B.x JOIN C c2 USING (y) ORDER BY a");
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[1].table, "B");
  EXPECT_EQ(tables[2].qualifier, "c2");
  EXPECT_TRUE(FromTables("UPDATE REASON SET A = 1").empty());
}

}  // namespace
}  // namespace testserver
