#pragma once
// Column names the report engine reads from its queries and writes into result tables. Field
// look-ups ignore letter case, so the query columns are named as the tables return them.
#include <string_view>

namespace reports::col {

// The pass-event query.
inline constexpr std::string_view kData = "DATA";  // the calendar date of the pass
inline constexpr std::string_view kTimeVal = "TIMEVAL";
inline constexpr std::string_view kHozOrgan = "HOZORGAN";  // the employee's id
inline constexpr std::string_view kMode = "MODE";
inline constexpr std::string_view kSign = "SIGN";
inline constexpr std::string_view kAccessZoneIndex = "ACCESSZONEINDEX";
inline constexpr std::string_view kEvent = "EVENT";
inline constexpr std::string_view kRemark = "REMARK";
inline constexpr std::string_view kName = "NAME";  // the door's name

// The positions query (besides HOZORGAN, ACCESSZONEINDEX and TIMEVAL).
inline constexpr std::string_view kDoorIndex = "DOORINDEX";
inline constexpr std::string_view kPositionDay = "POSITIONDAY";

// The reasons query.
inline constexpr std::string_view kEmployeeId = "EMPLOYEEID";

// The identity columns that begin the result table of every calculated kind.
inline constexpr std::string_view kId = "ID";
inline constexpr std::string_view kEmployee = "EMPLOYEE";
inline constexpr std::string_view kTimeNumber = "TIMENUMBER";
inline constexpr std::string_view kDepartment = "DEPARTMENT";
inline constexpr std::string_view kFirm = "FIRM";

// Value columns of the calculated kinds, as the day values and the hidden columns name them.
inline constexpr std::string_view kPerfected = "PERFECTED";
inline constexpr std::string_view kTardiness = "TARDINESS";
inline constexpr std::string_view kOvertime = "OVERTIME";
inline constexpr std::string_view kRundown = "RUNDOWN";
inline constexpr std::string_view kMissed = "MISSED";
inline constexpr std::string_view kMatutinalOvertime = "MATUTINALOVERTIME";
inline constexpr std::string_view kSoftAbsences = "SOFTABSENCES";
inline constexpr std::string_view kDayRundown = "DAYRUNDOWN";
inline constexpr std::string_view kDayTardiness = "DAYTARDINESS";

// Further columns of the kinds' result tables.
inline constexpr std::string_view kTimestamp = "TIMESTAMP";  // the day, or the time of a pass
inline constexpr std::string_view kReason = "REASON";
inline constexpr std::string_view kLegitimate = "LEGITIMATE";
inline constexpr std::string_view kDayStartTime = "DAYSTARTTIME";
inline constexpr std::string_view kDayFinishTime = "DAYFINISHTIME";
inline constexpr std::string_view kSum = "SUM";
// The time sheet's day columns DAY1..DAYN; the number of the day in the period.
inline constexpr std::string_view kDayColumn = "DAY%d";
// The detailed report's pass columns (besides DATA, REMARK and SIGN of the query).
inline constexpr std::string_view kDirection = "DIRECTION";
inline constexpr std::string_view kDoor = "DOOR";

}  // namespace reports::col
