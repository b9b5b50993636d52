#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ReasonsStrings.h"
#include "testserver/Schema.h"

using namespace testserver;

namespace {

// Owns one in-memory connection, closed in the destructor.
class Db {
 public:
  Db() { sqlite3_open(":memory:", &db_); }
  ~Db() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }

  bool Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Column name -> declared type, as SQLite reports them for a table.
  std::map<std::string, std::string> Columns(const std::string& table) {
    std::map<std::string, std::string> result;
    sqlite3_stmt* st = nullptr;
    // The table name is put in double quotes, so a name with a dot such as TIME.DB is read as one
    // identifier.
    const std::string sql = "PRAGMA table_info(\"" + table + "\")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return result;
    // In table_info, column 1 is the column name and column 2 is its declared type.
    while (sqlite3_step(st) == SQLITE_ROW)
      result[reinterpret_cast<const char*>(sqlite3_column_text(st, 1))] =
          reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
    return result;
  }
  // Prepares the statement but never steps it. Names and syntax are checked against the schema,
  // and no data changes.
  bool Prepares(const std::string& sql, std::string& error) {
    sqlite3_stmt* st = nullptr;
    const bool ok = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return ok;
  }

 private:
  sqlite3* db_ = nullptr;
};

using Columns = std::map<std::string, std::string>;

// Indexes are built after the schema. Comparing whole maps means any extra or missing column
// fails, not only a wrong type.
TEST(Schema, EveryTableAndColumnTheProgramUsesWithItsDeclaredType) {
  Db db;
  std::string error;
  ASSERT_TRUE(CreateSchema(db.get(), error)) << error;
  ASSERT_TRUE(CreateIndexes(db.get(), error)) << error;

  const std::map<std::string, Columns> expected = {
      {"pLogData",
       {{"TimeVal", "TIMESTAMP"}, {"HozOrgan", "INTEGER"}, {"DoorIndex", "INTEGER"},
        {"AccessZoneIndex", "INTEGER"}, {"Event", "INTEGER"}, {"Mode", "INTEGER"},
        {"Sign", "INTEGER"}, {"Remark", "VARCHAR(100)"}}},
      {"Doors", {{"Index", "INTEGER"}, {"Name", "VARCHAR(60)"}}},
      {"PLIST",
       {{"ID", "INTEGER"}, {"TABNUMBER", "INTEGER"}, {"NAME", "VARCHAR(40)"},
        {"FIRSTNAME", "VARCHAR(30)"}, {"MIDNAME", "VARCHAR(30)"}, {"SECTION", "INTEGER"},
        {"SCHEDULE", "INTEGER"}, {"SPACK", "INTEGER"}, {"COMPANY", "VARCHAR(60)"}}},
      {"PDIVISION", {{"ID", "INTEGER"}, {"NAME", "VARCHAR(60)"}, {"GROUPID", "INTEGER"}}},
      {"TIME.DB", {{"ID", "INTEGER"}, {"NAME", "VARCHAR(60)"}, {"CALENDAR", "BLOB"}}},
      {"TIMECONT",
       {{"TIMEID", "INTEGER"}, {"NUM", "INTEGER"}, {"START", "TIME"}, {"FINISH", "TIME"},
        {"DAYS", "INTEGER"}}},
      {"Groups", {{"ID", "INTEGER"}, {"NAME", "VARCHAR(60)"}}},
      {"GrAccess",
       {{"GroupID", "INTEGER"}, {"TimeID", "INTEGER"}, {"Type", "INTEGER"}, {"DoorID", "INTEGER"}}},
      {"AccessZone", {{"ID", "INTEGER"}, {"Name", "VARCHAR(60)"}, {"Index", "INTEGER"}}},
      {"SYSPARAM", {{"ID", "INTEGER"}, {"VALUE", "INTEGER"}}},
      {"PMARK",
       {{"CODE", "BLOB"}, {"CONFIG", "INTEGER"}, {"OWNER", "INTEGER"}, {"START", "DATE"},
        {"FINISH", "DATE"}, {"TYPE", "INTEGER"}}},
      {"REASON",
       {{"ID", "INTEGER"}, {"EMPLOYEEID", "INTEGER"}, {"REASON", "VARCHAR(20)"},
        {"DATESTART", "DATE"}, {"DATEEND", "DATE"}, {"TIMESTART", "TIME"}, {"TIMEEND", "TIME"},
        {"COMMENTS", "VARCHAR(255)"}, {"GOODTIME", "BOOLEAN"}, {"BUTNOTCALC", "INTEGER"},
        {"OPERATOR", "CHARACTER(32)"}}},
  };
  for (const auto& [table, columns] : expected) EXPECT_EQ(db.Columns(table), columns) << table;
}

// The two formatted statements get the argument 5 filled in before they are prepared. Nothing is
// executed.
TEST(Schema, TheLoadingStatementsThatNeedNoTranslationRunAsTheyStand) {
  Db db;
  std::string error;
  ASSERT_TRUE(CreateSchema(db.get(), error)) << error;
  const std::string statements[] = {
      std::string(res::kSqlTimeWindows),
      std::string(res::kSqlTimeIntervals),
      std::string(res::kSqlAccessGroups),
      std::string(res::kSqlAccessZones),
      std::string(res::kSqlLoginTrigger),
      std::string(res::kSqlReasonsProbe),
      platform::Format(res::kReasonsOfEmployeeSQL, {5}),
      platform::Format(res::kDeleteReasonSQL, {5}),
  };
  for (const std::string& sql : statements) EXPECT_TRUE(db.Prepares(sql, error)) << sql << ": " << error;
}

// The legacy REASON table has no TIMESTART and an OPERATOR of VARCHAR(20). A row goes in first so
// the upgrade runs over existing data. Afterwards the column set must equal that of a freshly
// created current table.
TEST(Schema, AnOlderReasonTableTakesTheProgramsUpgrade) {
  Db db;
  std::string error;
  ASSERT_TRUE(CreateSchema(db.get(), error, SchemaOptions{.LegacyReason = true})) << error;
  EXPECT_EQ(db.Columns("REASON").count("TIMESTART"), 0u);
  EXPECT_EQ(db.Columns("REASON")["OPERATOR"], "VARCHAR(20)");
  ASSERT_TRUE(db.Exec("INSERT INTO REASON (EMPLOYEEID, REASON, DATESTART, DATEEND, GOODTIME, "
                      "OPERATOR) VALUES (1, 'Отпуск', '2026-03-01', '2026-03-05', 'True', 'x')"));

  // The connect sequence's upgrade, with the UPDATE's literals written the SQLite way.
  const std::string upgrade[] = {
      std::string(res::kSqlReasonsDropOperator),
      std::string(res::kSqlReasonsAddOperator),
      std::string(res::kSqlReasonsAddTimeStart),
      std::string(res::kSqlReasonsAddTimeEnd),
      "UPDATE REASON SET TIMESTART = '00:00:00', TIMEEND = '00:00:00' WHERE (TIMESTART IS NULL) "
      "AND (TIMEEND IS NULL)",
      std::string(res::kSqlReasonsAddButNotCalc),
  };
  // ASSERT stops at the first failing statement and reports its text.
  for (const std::string& sql : upgrade) ASSERT_TRUE(db.Exec(sql)) << sql;

  Db current;
  ASSERT_TRUE(CreateSchema(current.get(), error)) << error;
  EXPECT_EQ(db.Columns("REASON"), current.Columns("REASON"));
}

// The second build must fail with an "already exists" error. SYSPARAM must still prepare and keep
// its two columns, and its row was inserted before the retry.
TEST(Schema, CreatingOverAnExistingSchemaFailsAndKeepsIt) {
  Db db;
  std::string error;
  ASSERT_TRUE(CreateSchema(db.get(), error)) << error;
  ASSERT_TRUE(db.Exec("INSERT INTO SYSPARAM (ID, VALUE) VALUES (201, 1)"));
  EXPECT_FALSE(CreateSchema(db.get(), error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  std::string e2;
  EXPECT_TRUE(db.Prepares("SELECT * FROM SYSPARAM", e2));
  EXPECT_EQ(db.Columns("SYSPARAM").size(), 2u);
}

}  // namespace
