#pragma once
// The program's statements put together from its string table the way the reports and the
// desktop put them together, for tests that run them on the stand-in server. The exact texts are
// held by hand once each: the report statements in tests/reports/ReportSqlTest.cpp, the connect
// sequence's in tests/app/ConnectSequenceTest.cpp, the reasons window's in
// tests/app/LegitimateReasonsTest.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ReasonsStrings.h"
#include "resources/ReportStrings.h"

namespace testcommon {

// What a remote table sends: every line of its SQL ends with CR LF.
inline std::string Sent(std::string_view sql) { return std::string(sql) + "\r\n"; }

// --- Report statements. A selection restricted to a department or to employees chosen by hand
// adds the person table to the FROM list and its restriction after the conditions.

inline std::string DepartmentRestriction(int department) {
  return platform::Format(res::kDepartmentRestrictionSQL, {department});
}

inline std::string EmployeesRestriction(const std::vector<int>& ids) {
  std::string restriction(res::kEmployeeRestrictionOpenSQL);
  for (int id : ids) restriction += platform::Format(res::kEmployeeRestrictionTermSQL, {id});
  restriction.resize(restriction.size() - 3);  // the last " OR"
  return restriction + std::string(res::kEmployeeRestrictionCloseSQL);
}

// The pass events of a period (":Start", ":Finish"); restriction from the two functions above.
inline std::string EventsSql(std::string_view restriction = {}) {
  const std::string_view from = restriction.empty() ? std::string_view() : res::kPersonTableSQL;
  return platform::Format(res::kEventsSelectSQL, {from}) +
         platform::Format(res::kEventsWhereSQL, {res::kEventsPassCondition}) + std::string(restriction) +
         std::string(res::kEventsOrderSQL);
}

// Where the employees were in the days before a period (":Start", ":Finish").
inline std::string PositionsSql(std::string_view restriction = {}) {
  const std::string_view from = restriction.empty() ? std::string_view() : res::kPersonTableSQL;
  return platform::Format(res::kPositionsSQL, {from}) + std::string(restriction) +
         std::string(res::kPositionsOrderSQL);
}

// The legitimate reasons of a period (":DateTo", ":DateFrom"), of everybody or of these employees.
inline std::string ReasonsSql(const std::vector<int>& ids = {}) {
  std::string sql(res::kReasonsSQL);
  if (!ids.empty()) {
    sql += res::kEmployeeRestrictionOpenSQL;
    for (int id : ids) sql += platform::Format(res::kReasonsRestrictionTermSQL, {id});
    sql.resize(sql.size() - 3);  // the last "OR "
    sql += res::kReasonsRestrictionCloseSQL;
  }
  return sql + std::string(res::kReasonsOrderSQL);
}

// --- Desktop statements

// The employees with one of the conditions res::kSqlEmployeesAll, kSqlEmployeesOfCompany or (the
// operator's own row) kSqlEmployeesOfOperator filled with his person ID.
inline std::string EmployeesSql(std::string_view where = res::kSqlEmployeesAll) {
  return platform::Format(res::kSqlEmployees, {where});
}

// The departments statement as the remote table sends it, with the company line when asked.
inline std::string DepartmentsSent(bool ofCompany) {
  return Sent(res::kSqlDepartments) + (ofCompany ? Sent(res::kSqlDepartmentsOfCompany) : std::string());
}

}  // namespace testcommon
