// The report statements in their three selection forms, against texts written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportTestSupport.h"

using reporttest::MakeEmployee;
using reporttest::TTestCalculatedReport;

namespace {

// One selection form: whether the whole selection is used, the department id, the ids put in the
// report's employee list, and the three statement texts expected back, compared exactly, spaces
// included.
struct SqlCase {
  const char* name;
  bool whole;
  int32_t department;
  // Filled in the whole-selection cases too; those expected texts hold no ids, so only a hand-made
  // choice reads this list.
  std::vector<int32_t> employees;
  std::string events;
  std::string positions;
  std::string reasons;
};

// Shared head of the events statement, ending in a space; the department case appends ",pList  "
// straight after it.
const char* const kSelect =
    "SELECT DISTINCT CAST(pLogData.TimeVal As DATE) As Data, pLogData.TimeVal, pLogData.HozOrgan, "
    "pLogData.Mode, pLogData.Sign, pLogData.AccessZoneIndex, pLogData.Event, pLogData.Remark, "
    "Doors.Name FROM pLogData, Doors ";
// Pass condition: the period between :Start and :Finish, the door join, a zone other than -1,
// event 32 and mode 1 or 2.
const char* const kWhere =
    "WHERE (CAST(pLogData.TimeVal AS DATE) >= :Start) AND (CAST(pLogData.TimeVal AS DATE) <= "
    ":Finish) AND (pLogData.DoorIndex = Doors.\"Index\")  AND (pLogData.AccessZoneIndex <> -1) AND "
    "(pLogData.Event = 32) AND ((pLogData.Mode = 1) OR (pLogData.Mode = 2)) ";
const char* const kPositions =
    "SELECT DISTINCT HozOrgan, DoorIndex, AccessZoneIndex, CAST(pLogData.TimeVal AS DATE) AS "
    "POSITIONDAY, TimeVal FROM pLogData ";
// Spaced differently from kWhere (note "- 1"), so expected texts built from it must keep these
// bytes as they are.
const char* const kPositionsWhere =
    "WHERE ((CAST(pLogData.TimeVal AS DATE) >= :Start) AND (CAST(pLogData.TimeVal AS DATE) <= "
    ":Finish))  AND  ( Event = 32 ) AND ( AccessZoneIndex <> - 1  ) AND ((Mode = 1) OR (Mode = "
    "2)) ";
// Ends with no ORDER BY; each case appends one, and the hand-chosen cases first add an EmployeeID
// IN list.
const char* const kReasons =
    "SELECT * FROM REASON WHERE  (CAST(DateStart as Date) <= :DateTo ) AND (CAST(DateEnd AS "
    "Date) >= :DateFrom)";

// Joins the parts in order with nothing between, so any double spaces in the expected texts come
// from the parts themselves.
std::string S(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

}  // namespace

TEST(ReportSql, EventsPositionsAndReasonsInEachSelectionForm) {
  const std::vector<SqlCase> cases = {
      {"whole selection, all departments",
       true,
       -1,
       {5, 9},
       // The FROM list is pLogData and Doors only; nothing follows the pass condition.
       S({kSelect, " ", kWhere, " ORDER BY pLogData.HozOrgan, pLogData.TimeVal"}),
       S({kPositions, kPositionsWhere, "ORDER BY HozOrgan, TimeVal"}),
       S({kReasons, " ORDER BY EmployeeID, DateStart"})},
      {"whole selection of department 7",
       true,
       7,
       {5, 9},
       S({kSelect, ",pList  ", kWhere,
          " AND ((PLOGDATA.HOZORGAN = PLIST.ID) AND (PLIST.SECTION = 7))  ORDER BY "
          "pLogData.HozOrgan, pLogData.TimeVal"}),
       S({kPositions, ",pList ", kPositionsWhere,
          " AND ((PLOGDATA.HOZORGAN = PLIST.ID) AND (PLIST.SECTION = 7)) ORDER BY HozOrgan, "
          "TimeVal"}),
       // A whole selection reads the reasons of everybody, also with a department chosen.
       S({kReasons, " ORDER BY EmployeeID, DateStart"})},
      {"employees 5 and 9 chosen by hand",
       false,
       7,
       {5, 9},
       // One list of ids on the pass table's column; no person table in the FROM list.
       S({kSelect, " ", kWhere,
          " AND (PLOGDATA.HOZORGAN IN (5, 9))  ORDER BY pLogData.HozOrgan, pLogData.TimeVal"}),
       S({kPositions, kPositionsWhere,
          " AND (PLOGDATA.HOZORGAN IN (5, 9)) ORDER BY HozOrgan, TimeVal"}),
       S({kReasons, " AND (EmployeeID IN (5, 9)) ORDER BY EmployeeID, DateStart"})},
      {"one employee chosen by hand",
       false,
       -1,
       {12},
       S({kSelect, " ", kWhere,
          " AND (PLOGDATA.HOZORGAN IN (12))  ORDER BY pLogData.HozOrgan, pLogData.TimeVal"}),
       S({kPositions, kPositionsWhere, " AND (PLOGDATA.HOZORGAN IN (12)) ORDER BY HozOrgan, TimeVal"}),
       S({kReasons, " AND (EmployeeID IN (12)) ORDER BY EmployeeID, DateStart"})},
  };
  // Each case gets a fresh report, so employee lists never carry over from one case to the next.
  for (const SqlCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestCalculatedReport report;
    report.WholeSelection = c.whole;
    // In the third case department 7 is set but the expected texts have no pList join: a hand-made
    // choice filters by ids only.
    report.DepartmentId = c.department;
    // The name "E" is never checked; only the ids reach the statements.
    for (int32_t id : c.employees) report.ReportEmployees.Add(MakeEmployee(id, "E"));
    EXPECT_EQ(report.BuildEventsSQL(), c.events);
    EXPECT_EQ(report.BuildPositionsSQL(), c.positions);
    EXPECT_EQ(report.BuildReasonsSQL(), c.reasons);
  }
}
