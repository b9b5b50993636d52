#pragma once
// The program's statements put together from its string table the way the reports and the
// desktop put them together, for tests that run them on the stand-in server. The exact texts are
// held by hand once each: the report statements in tests/reports/ReportSqlTest.cpp, the connect
// sequence's in tests/app/ConnectSequenceTest.cpp, the reasons window's in
// tests/app/LegitimateReasonsTest.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "reports/LaunchSettings.h"
#include "resources/AppStrings.h"
#include "resources/ReasonsStrings.h"
#include "resources/ReportStrings.h"

namespace testcommon {

// What a remote table sends: every line of its SQL ends with CR LF.
inline std::string Sent(std::string_view sql) { return std::string(sql) + "\r\n"; }

// --- Report statements. A selection restricted to a department adds the person table to the FROM
// list and its restriction after the conditions; employees chosen by hand add only the list of
// their ids.

struct Selection {
  std::string_view from;  // the extra table of the FROM list
  std::string restriction;
};

inline std::string IdList(const std::vector<int>& ids) {
  std::string list;
  for (int id : ids) list += (list.empty() ? "" : std::string(res::kIdListSeparator)) + std::to_string(id);
  return list;
}

inline Selection DepartmentRestriction(int department) {
  return {res::kPersonTableSQL, platform::Format(res::kDepartmentRestrictionSQL, {department})};
}

inline Selection EmployeesRestriction(const std::vector<int>& ids) {
  return {{}, platform::Format(res::kEmployeeRestrictionSQL, {IdList(ids)})};
}

// The pass events of a period (":Start", ":Finish"); the selection from the two functions above.
inline std::string EventsSql(const Selection& selection = {}) {
  return platform::Format(res::kEventsSelectSQL, {selection.from}) +
         platform::Format(res::kEventsWhereSQL, {res::kEventsPassCondition}) + selection.restriction +
         std::string(res::kEventsOrderSQL);
}

// Where the employees were in the days before a period (":Start", ":Finish").
inline std::string PositionsSql(const Selection& selection = {}) {
  return platform::Format(res::kPositionsSQL, {selection.from}) + selection.restriction +
         std::string(res::kPositionsOrderSQL);
}

// The legitimate reasons of a period (":DateTo", ":DateFrom"), of everybody or of these employees.
inline std::string ReasonsSql(const std::vector<int>& ids = {}) {
  std::string sql(res::kReasonsSQL);
  if (!ids.empty()) sql += platform::Format(res::kReasonsRestrictionSQL, {IdList(ids)});
  return sql + std::string(res::kReasonsOrderSQL);
}

// A date-time parameter as a remote table sends it: milliseconds from 1 January of year 1. The
// period parameters of the statements above are the bounds the launch rule gives a period of
// whole days.
inline double SentDateTime(platform::TDateTime value) {
  return platform::TimeStampToMSecs(platform::DateTimeToTimeStamp(value));
}
inline double SentPeriodFrom(platform::TDateTime firstDay) {
  return SentDateTime(reports::PeriodDateFrom(firstDay));
}
inline double SentPeriodTo(platform::TDateTime lastDay) {
  return SentDateTime(reports::PeriodDateTo(lastDay));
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
