#pragma once
// The texts of the domain model: its errors, the help box text, the nodes of the access-rights
// tree that the report window and the employee card show, and the loading of the organisation
// with its statements. Texts with arguments are patterns for
// platform::Format (%s and %d stand for the arguments in order).
#include <array>
#include <string_view>

namespace res {

// ---------------------------------------------------------------------------------------------
// Errors

// The position asked for.
inline constexpr std::string_view kListIndexError = "Индекс списка вне допустимого диапазона (%d)";
inline constexpr std::string_view kListNullItem = "В список нельзя добавить пустой элемент";
inline constexpr std::string_view kDayBitOutOfRange = "Значение дня выходит за границы диапазона";
// The month (1-based), then the day.
inline constexpr std::string_view kCalendarDateOutOfRange =
    "Дата календаря временного окна вне диапазона (месяц %d, день %d)";
// The value.
inline constexpr std::string_view kCalendarTypeOutOfRange = "Тип дня календаря вне диапазона (%d)";
inline constexpr std::string_view kBitNumberOutOfRange = "Номер бита вне диапазона 1..32 (%d)";
inline constexpr std::string_view kNoEmployee = "Не указан сотрудник";
// An error that carries no message of its own (the windows and the report runs say it).
inline constexpr std::string_view kUnknownException = "Неизвестная ошибка";

// The help file's name without its folder.
inline constexpr std::string_view kHelpFileNotFound =
    "Невозможно отобразить справку. Файл \"%s\" не найден";

// ---------------------------------------------------------------------------------------------
// Names of the fourteen day bits of a time-window interval, indexed 1..14 (index 0 is unused).

inline constexpr std::array<std::string_view, 15> kDayNames = {
    "",        "Понедельник", "Вторник", "Среда",   "Четверг", "Пятница",
    "Суббота", "Воскресенье", "Понедельник", "Вторник", "Среда", "Четверг",
    "Пятница", "Суббота",     "Воскресенье"};

// ---------------------------------------------------------------------------------------------
// The access-rights tree of an employee

// The group's or the zone's name.
inline constexpr std::string_view kTreeZone = "Зона доступа \"%s\"";
// The number of zones.
inline constexpr std::string_view kTreeZoneList = "Зоны доступа (Всего %d)";
// The window's name.
inline constexpr std::string_view kTreeTimeWindow = "Временное окно \"%s\"";
// The interval's start and finish in the long time format.
inline constexpr std::string_view kTreeInterval = "С %s по %s";
// kHolidayWorkAllowed or kHolidayWorkForbidden.
inline constexpr std::string_view kTreeHolidayWork = "Работа в праздники %s";
inline constexpr std::string_view kHolidayWorkAllowed = "разрешена";
inline constexpr std::string_view kHolidayWorkForbidden = "запрещена";

// ---------------------------------------------------------------------------------------------
// Loading the organisation (model/DomainLoader.h): its stages, what it tells the protocol and
// its statements. ":COMPANY" is the logged-in operator's company.

inline constexpr std::string_view kStageTimeWindows = "Получение окон времени";
inline constexpr std::string_view kStageAccessGroups = "Получение груп доступа";
inline constexpr std::string_view kStageAccessZones = "Получение зон доступа";
inline constexpr std::string_view kStageDepartments = "Получение списка отделов";
inline constexpr std::string_view kStageEmployees = "Получение списка сотрудников";
// The reason, kNoTimeWindows.
inline constexpr std::string_view kTimeWindowsFailed =
    "Не смогли получить временные окна\r\nОписание ошибки:%s";
inline constexpr std::string_view kNoTimeWindows = "Временные окна отсутствуют";
// A kept time window whose CALENDAR holds nothing; the window's name.
inline constexpr std::string_view kTimeWindowWithoutCalendar =
    "Временное окно \"%s\" не имеет календаря: все дни считаются по правилу понедельника";
// A kept time window whose CALENDAR holds some bytes, but fewer than its 192; the window's name.
inline constexpr std::string_view kTimeWindowShortCalendar =
    "Календарь временного окна \"%s\" неполон: дни, которых в нём нет, считаются по правилу "
    "понедельника";
// The employee's short name.
inline constexpr std::string_view kEmployeeWithoutSchedule =
    "Невозможно получить расписание для %s. Сотрудник игнорируется";
inline constexpr std::string_view kEmployeeBadSchedule =
    "Для сотрудника %s неверно сформировано расписание (зоны доступа). Сотрудник игнорируется";

inline constexpr std::string_view kSqlTimeWindows =
    "SELECT DISTINCT ID, NAME, CALENDAR FROM \"TIME.DB\" ORDER BY ID";
inline constexpr std::string_view kSqlTimeIntervals =
    "SELECT DISTINCT TIMEID, NUM, START, FINISH, DAYS FROM TIMECONT ORDER BY TIMEID, START";
// The window's ID.
inline constexpr std::string_view kFilterTimeId = "TIMEID = %d";
inline constexpr std::string_view kSqlAccessGroups = "SELECT DISTINCT ID, NAME FROM Groups ORDER BY ID";
inline constexpr std::string_view kSqlAccessZones =
    "SELECT DISTINCT Groups.ID, GrAccess.TimeID, AccessZone.Name, \"AccessZone\".\"Index\" From "
    "Groups, GrAccess, AccessZone WHERE (Groups.ID = GrAccess.GroupID) AND (GrAccess.Type = 1) And "
    "((GrAccess.DoorID = AccessZone.ID) OR (GrAccess.DoorID = 0)) ORDER BY Groups.ID";
// The group's ID.
inline constexpr std::string_view kFilterGroupId = "ID = %d";
inline constexpr std::string_view kSqlDepartments =
    "SELECT DISTINCT NAME, ID, GROUPID FROM PDIVISION, PLIST WHERE (PLIST.SECTION = PDIVISION.ID) ";
// The second line of the departments statement when the operator belongs to a company.
inline constexpr std::string_view kSqlDepartmentsOfCompany = "AND (PLIST.COMPANY = :COMPANY)";
// One of the three conditions below.
inline constexpr std::string_view kSqlEmployees =
    "SELECT DISTINCT PL.TABNUMBER, (PL.NAME || \" \" || CAST(PL.FIRSTNAME AS CHAR(1)) || \". \" || "
    "CAST(PL.MIDNAME AS CHAR(1)) || \".\") AS FIO, (PL.NAME || \" \" || PL.FIRSTNAME|| \" \" || "
    "PL.MIDNAME) AS FULLFIO, PL.SCHEDULE, PL.SECTION, PL.ID, PL.SPACK, PL.COMPANY,  PD.NAME AS "
    "DEPNAME FROM PLIST AS PL, PDIVISION AS PD %s ORDER BY FIO";
// The operator's own person ID.
inline constexpr std::string_view kSqlEmployeesOfOperator =
    "WHERE (PL.SECTION = PD.ID) AND (PL.ID = %d) AND (PL.COMPANY = :COMPANY) ";
inline constexpr std::string_view kSqlEmployeesOfCompany =
    "WHERE (PL.SECTION = PD.ID) AND (PL.COMPANY = :COMPANY) ";
inline constexpr std::string_view kSqlEmployeesAll = "WHERE (PL.SECTION = PD.ID) ";
inline constexpr std::string_view kCompanyParam = "Company";

}  // namespace res
