#pragma once
// The codes of the security server's database that the program relies on and the stand-in server
// writes.
#include <cstdint>
#include <string_view>

namespace res::serverdb {

// pLogData.Event: a pass through a door.
inline constexpr int32_t kEventPass = 32;
// pLogData.Mode of the passes that are read: an entry and an exit.
inline constexpr int32_t kModeEntry = 1;
inline constexpr int32_t kModeExit = 2;
// pLogData.AccessZoneIndex: the outside world, and a pass that belongs to no zone (never read).
inline constexpr int32_t kZoneOutside = 0;
inline constexpr int32_t kZoneNone = -1;

// PLIST.SPACK bits: a free work plan, and a ban on staying over midnight.
inline constexpr int32_t kSpackFreeWorkPlan = 0x80;
inline constexpr int32_t kSpackOverDayForbidden = 0x40;

// GrAccess.Type of the rows that grant a group a zone; GrAccess.DoorID 0 grants every zone.
inline constexpr int32_t kGrAccessZoneGrant = 1;
inline constexpr int32_t kGrAccessAllZones = 0;

// SYSPARAM row whose VALUE 1 means that no operator password is asked.
inline constexpr int32_t kSysParamNoLogin = 201;
inline constexpr int32_t kSysParamNoLoginValue = 1;

// PMARK.TYPE of a password credential.
inline constexpr int32_t kPmarkPassword = 1;
// PMARK.CONFIG bits: the code is stored as differences of successive bytes; the operator has
// full rights.
inline constexpr int32_t kPmarkDifferenceCoding = 0x40;
inline constexpr int32_t kPmarkFullRights = 0x800;
// PMARK.CODE: a length byte and at most 19 code bytes.
inline constexpr int kPmarkCodeMaxBytes = 20;

// The group whose zones the program never loads.
inline constexpr int32_t kGroupWithoutZones = 1;

// "TIME.DB".CALENDAR: 192 bytes, two day types per byte. A slot holds the day type minus one;
// types 1..14 select that day bit of an interval, 15 is a holiday, 16 means the weekday's bit.
inline constexpr int kCalendarBytes = 192;
inline constexpr int kDayTypeHoliday = 15;
inline constexpr int kDayTypeWeekday = 16;
// TIMECONT.DAYS: bits 0..13 are day bits 1..14; this bit allows work on holidays.
inline constexpr int32_t kDaysHolidayWork = 0x4000;

// The columns of REASON. The types of the columns that an older table may lack are declared by
// the statements that add them (res::kSqlReasonsAdd...).
namespace reason {
inline constexpr std::string_view kId = "ID";
inline constexpr std::string_view kEmployeeId = "EMPLOYEEID";
inline constexpr std::string_view kReason = "REASON";
inline constexpr std::string_view kDateStart = "DATESTART";
inline constexpr std::string_view kDateEnd = "DATEEND";
inline constexpr std::string_view kTimeStart = "TIMESTART";
inline constexpr std::string_view kTimeEnd = "TIMEEND";
inline constexpr std::string_view kComments = "COMMENTS";
inline constexpr std::string_view kGoodTime = "GOODTIME";
inline constexpr std::string_view kButNotCalc = "BUTNOTCALC";
inline constexpr std::string_view kOperator = "OPERATOR";

// The size of OPERATOR as res::kSqlReasonsAddOperator declares it.
inline constexpr int kOperatorSize = 32;
// GOODTIME is written as one of these texts between double quotes.
inline constexpr std::string_view kGoodTimeTrue = "True";
inline constexpr std::string_view kGoodTimeFalse = "False";
}  // namespace reason

}  // namespace res::serverdb
