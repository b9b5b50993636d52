#include "testserver/Schema.h"

#include <sqlite3.h>

namespace testserver {

namespace {

bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  error += " (in: " + sql + ")";
  sqlite3_free(message);
  return false;
}

}  // namespace

std::vector<std::string> SchemaStatements(const SchemaOptions& options) {
  // Names are quoted: "Index" is an SQL keyword, "TIME.DB" holds a dot.
  std::vector<std::string> s = {
      R"(CREATE TABLE "pLogData" ("TimeVal" TIMESTAMP NOT NULL, "HozOrgan" INTEGER NOT NULL, "DoorIndex" INTEGER,
 "AccessZoneIndex" INTEGER, "Event" INTEGER, "Mode" INTEGER, "Sign" INTEGER,
 "Remark" VARCHAR(100)))",
      R"(CREATE TABLE "Doors" ("Index" INTEGER PRIMARY KEY, "Name" VARCHAR(60)))",
      R"(CREATE TABLE "PLIST" ("ID" INTEGER PRIMARY KEY, "TABNUMBER" INTEGER, "NAME" VARCHAR(40),
 "FIRSTNAME" VARCHAR(30), "MIDNAME" VARCHAR(30), "SECTION" INTEGER, "SCHEDULE" INTEGER,
 "SPACK" INTEGER, "COMPANY" VARCHAR(60)))",
      R"(CREATE TABLE "PDIVISION" ("ID" INTEGER PRIMARY KEY, "NAME" VARCHAR(60), "GROUPID" INTEGER))",
      R"(CREATE TABLE "TIME.DB" ("ID" INTEGER PRIMARY KEY, "NAME" VARCHAR(60), "CALENDAR" BLOB))",
      R"(CREATE TABLE "TIMECONT" ("TIMEID" INTEGER, "NUM" INTEGER, "START" TIME, "FINISH" TIME,
 "DAYS" INTEGER))",
      R"(CREATE TABLE "Groups" ("ID" INTEGER PRIMARY KEY, "NAME" VARCHAR(60)))",
      R"(CREATE TABLE "GrAccess" ("GroupID" INTEGER, "TimeID" INTEGER, "Type" INTEGER,
 "DoorID" INTEGER))",
      R"(CREATE TABLE "AccessZone" ("ID" INTEGER PRIMARY KEY, "Name" VARCHAR(60), "Index" INTEGER))",
      R"(CREATE TABLE "SYSPARAM" ("ID" INTEGER PRIMARY KEY, "VALUE" INTEGER))",
      R"(CREATE TABLE "PMARK" ("CODE" BLOB, "CONFIG" INTEGER, "OWNER" INTEGER, "START" DATE,
 "FINISH" DATE, "TYPE" INTEGER))",
  };
  if (options.LegacyReason) {
    s.push_back(R"(CREATE TABLE "REASON" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT,
 "EMPLOYEEID" INTEGER, "REASON" VARCHAR(20), "DATESTART" DATE, "DATEEND" DATE,
 "COMMENTS" VARCHAR(255), "GOODTIME" BOOLEAN, "OPERATOR" VARCHAR(20)))");
  } else {
    s.push_back(R"(CREATE TABLE "REASON" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT,
 "EMPLOYEEID" INTEGER, "REASON" VARCHAR(20), "DATESTART" DATE, "DATEEND" DATE,
 "TIMESTART" TIME, "TIMEEND" TIME, "COMMENTS" VARCHAR(255), "GOODTIME" BOOLEAN,
 "BUTNOTCALC" INTEGER, "OPERATOR" CHARACTER(32)))");
  }
  return s;
}

bool CreateSchema(sqlite3* db, std::string& error, const SchemaOptions& options) {
  if (!Exec(db, "BEGIN", error)) return false;
  for (const std::string& statement : SchemaStatements(options)) {
    if (!Exec(db, statement, error)) {
      std::string ignored;
      Exec(db, "ROLLBACK", ignored);
      return false;
    }
  }
  return Exec(db, "COMMIT", error);
}

bool CreateIndexes(sqlite3* db, std::string& error) {
  // The report queries read one event code (passes), order by person and time and restrict the
  // rows to a range of days. The first index gives SQLite that order and, being unique over
  // columns that are never NULL, lets it see that the rows come out distinct: the statements'
  // SELECT DISTINCT then costs a comparison per row instead of a temporary tree of the whole
  // result (a month of 10,000 employees: about 1 s instead of 6 s). A log holds one event of a
  // kind per person and instant; the demo generator keeps to that.
  return Exec(db,
              R"(CREATE UNIQUE INDEX "pLogData_Event_Person_Time" ON "pLogData" ("Event", "HozOrgan", "TimeVal");
CREATE INDEX "pLogData_Time" ON "pLogData" ("TimeVal");
CREATE INDEX "REASON_Employee" ON "REASON" ("EMPLOYEEID", "DATESTART");)",
              error);
}

}  // namespace testserver
