// The engine on the demo organisation: every stored value of every table has its wire form, and
// the program's statements find what the generator wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/DateTime.h"
#include "tests/common/ProgramSql.h"
#include "testserver/DemoDatabase.h"
#include "testserver/SqlDialect.h"
#include "testserver/SqlEngine.h"

namespace testserver {
namespace {

using namespace platform;

QueryParam DateTimeParam(double msecs) {
  QueryParam p;
  p.type = ftDateTime;
  p.isNull = false;
  p.real = msecs;
  return p;
}

int64_t Count(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    n = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return n;
}

class DemoEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(engine.Open(":memory:", error)) << error;
    options.Employees = 12;
    options.Days = 7;
    options.From = EncodeDate(2026, 3, 2);
    summary = GenerateDemoDatabase(engine.Handle(), options);
  }

  SqlEngine engine;
  DemoOptions options;
  DemoSummary summary;
};

TEST_F(DemoEngine, EveryTableReadsWithWireTypes) {
  for (const char* table : {"pLogData", "Doors", "PLIST", "PDIVISION", "\"TIME.DB\"", "TIMECONT", "Groups",
                            "GrAccess", "AccessZone", "SYSPARAM", "PMARK", "REASON"}) {
    SCOPED_TRACE(table);
    const QueryOutcome out = engine.Execute(std::string("SELECT * FROM ") + table);
    ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
    EXPECT_GT(out.rowCount, 0u);
    for (const ColumnDesc& c : out.columns) EXPECT_TRUE(IsColumnWireType(c.type)) << c.name;
  }
}

TEST_F(DemoEngine, PassEventsOfThePeriod) {
  const std::string sql = testcommon::Sent(testcommon::EventsSql());
  const TDateTime last = options.From + options.Days - 1;
  const QueryOutcome out =
      engine.Execute(sql, {DateTimeParam(testcommon::SentPeriodFrom(options.From)),
                           DateTimeParam(testcommon::SentPeriodTo(last))});
  ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
  // The same rows as plain SQLite finds on the stored texts, whole days included.
  const int64_t expected = Count(engine.Handle(),
                                 "SELECT COUNT(*) FROM (SELECT DISTINCT p.rowid FROM pLogData p, Doors d WHERE "
                                 "p.DoorIndex = d.\"Index\" AND p.AccessZoneIndex <> -1 AND p.Event = 32 AND "
                                 "p.Mode IN (1, 2) AND substr(p.TimeVal, 1, 10) BETWEEN '2026-03-02' AND '2026-03-08')");
  EXPECT_GT(expected, 0);
  EXPECT_EQ(static_cast<int64_t>(out.rowCount), expected);
}

// The pass-event statement of a large period must not make SQLite gather the whole result in a
// temporary tree for its DISTINCT (or sort it): the person-and-time index delivers the rows in
// order and already distinct. The plan is read the way SQLite reports it.
TEST_F(DemoEngine, PassEventsNeedNoTemporaryTree) {
  const AdaptedSql adapted = AdaptSql(testcommon::Sent(testcommon::EventsSql()));
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(engine.Handle(), ("EXPLAIN QUERY PLAN " + adapted.sql).c_str(), -1, &stmt, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(engine.Handle());
  std::string plan;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)) + std::string("\n");
  sqlite3_finalize(stmt);
  EXPECT_NE(plan.find("pLogData_Event_Person_Time"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST_F(DemoEngine, ConnectSequenceStatements) {
  struct Case {
    std::string sql;
    int64_t rows;
  };
  const int64_t operators = Count(engine.Handle(), "SELECT COUNT(*) FROM PMARK WHERE TYPE = 1");
  const Case cases[] = {
      {std::string(res::kSqlLoginTrigger), 1},
      {std::string(res::kSqlTimeWindows), summary.TimeWindows},
      {std::string(res::kSqlAccessGroups), summary.Groups},
      {testcommon::EmployeesSql(), -1},
      {std::string(res::kSqlCredentials), operators},
      {std::string(res::kSqlDepartments), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const QueryOutcome out = engine.Execute(c.sql);
    ASSERT_EQ(out.kind, QueryOutcome::Kind::Rows) << out.error;
    if (c.rows >= 0) {
      EXPECT_EQ(static_cast<int64_t>(out.rowCount), c.rows);
    } else {
      EXPECT_GT(out.rowCount, 0u);
    }
  }
}

}  // namespace
}  // namespace testserver
