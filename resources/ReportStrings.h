#pragma once
// The report engine's string table: the statements it sends, the messages it sends to the
// protocol, its status texts, box texts and column titles. Texts with arguments are patterns for
// platform::Format (%s, %S and %d stand for the arguments in order).
#include <string_view>

namespace res {

// ---------------------------------------------------------------------------------------------
// Running a report

inline constexpr std::string_view kErrorCaption = "Ошибка";
inline constexpr std::string_view kReportParamsError = "Не все параметры отчета заданы верно!";
// A period longer than the launchers allow; %d: the most years.
inline constexpr std::string_view kReportPeriodTooLong =
    "Период отчёта не может быть длиннее %d лет. Выберите период короче.";
// The opening trace of every run: the report's caption, then the current date and time.
inline constexpr std::string_view kReportStartTrace = "=== %s === %s ===";
inline constexpr std::string_view kPreparingWindowStatus = "Подготовка окна отчёта";
inline constexpr std::string_view kProcessingEmployeeStatus = "Обработка %s";
// Faults of the program itself, not of the data: a kind registered twice or outside 0..7 (%d: the
// kind), a run without the program's window interface.
inline constexpr std::string_view kKindRegistrationFailed =
    "TReport.RegisterKind: вид отчета %d уже зарегистрирован или вне диапазона";
inline constexpr std::string_view kReportWithoutHost =
    "TReport.Execute: не задан интерфейс окна программы";

// ---------------------------------------------------------------------------------------------
// The pass-event statement: the select part (%S: the extra table of a restricted selection), the
// condition part (%s: the zone, event and mode condition), then a department or employee
// restriction, then the order.

inline constexpr std::string_view kEventsSelectSQL =
    "SELECT DISTINCT CAST(pLogData.TimeVal As DATE) As Data, pLogData.TimeVal, pLogData.HozOrgan, "
    "pLogData.Mode, pLogData.Sign, pLogData.AccessZoneIndex, pLogData.Event, pLogData.Remark, "
    "Doors.Name FROM pLogData, Doors %S ";
inline constexpr std::string_view kEventsWhereSQL =
    "WHERE (CAST(pLogData.TimeVal AS DATE) >= :Start) AND (CAST(pLogData.TimeVal AS DATE) <= "
    ":Finish) AND (pLogData.DoorIndex = Doors.\"Index\") %s ";
inline constexpr std::string_view kEventsPassCondition =
    " AND (pLogData.AccessZoneIndex <> -1) AND (pLogData.Event = 32) AND ((pLogData.Mode = 1) OR "
    "(pLogData.Mode = 2))";
inline constexpr std::string_view kEventsOrderSQL = " ORDER BY pLogData.HozOrgan, pLogData.TimeVal";

// Shared by the pass-event and the positions statements: a department's employees join the person
// table; employees chosen by hand are named by their ids (%s: the ids separated by ", ").
inline constexpr std::string_view kPersonTableSQL = ",pList ";
inline constexpr std::string_view kDepartmentRestrictionSQL =
    " AND ((PLOGDATA.HOZORGAN = PLIST.ID) AND (PLIST.SECTION = %d)) ";
inline constexpr std::string_view kEmployeeRestrictionSQL = " AND (PLOGDATA.HOZORGAN IN (%s)) ";
// Separates the ids of a list of employees chosen by hand.
inline constexpr std::string_view kIdListSeparator = ", ";
// Parameter names of the pass-event and the positions statements.
inline constexpr std::string_view kStartParam = "Start";
inline constexpr std::string_view kFinishParam = "Finish";

// ---------------------------------------------------------------------------------------------
// Positions before the period

// %S: the extra table of a restricted selection. Only entries and exits place anybody, as only
// they are read as passes: a refused pass the evening before would put him inside.
inline constexpr std::string_view kPositionsSQL =
    "SELECT DISTINCT HozOrgan, DoorIndex, AccessZoneIndex, CAST(pLogData.TimeVal AS DATE) AS "
    "POSITIONDAY, TimeVal FROM pLogData %SWHERE ((CAST(pLogData.TimeVal AS DATE) >= :Start) AND "
    "(CAST(pLogData.TimeVal AS DATE) <= :Finish))  AND  ( Event = 32 ) AND ( AccessZoneIndex <> - "
    "1  ) AND ((Mode = 1) OR (Mode = 2)) ";
inline constexpr std::string_view kPositionsOrderSQL = "ORDER BY HozOrgan, TimeVal";
inline constexpr std::string_view kPositionsStatus = "Получение данных о позициях";
inline constexpr std::string_view kPositionStatus = "Обработка позиции %s";
inline constexpr std::string_view kPositionsFilter = "HOZORGAN = %d";
// The employee's name, then the first report day.
inline constexpr std::string_view kOverDayPositionWarning =
    "Сорудник %s на дату %s находился на рабочем месте больше суток";
// An employee whose access group is not among the loaded groups, or who has no position: the
// calculation takes him as outside.
inline constexpr std::string_view kNoAccessGroupWarning =
    "Сотрудник %s: его группа доступа не загружена, он считается находящимся вне зон";
inline constexpr std::string_view kNoPositionWarning =
    "Сотрудник %s: нет сведений о его местоположении, он считается находящимся вне зон";

// ---------------------------------------------------------------------------------------------
// Legitimate reasons of the period

inline constexpr std::string_view kReasonsSQL =
    "SELECT * FROM REASON WHERE  (CAST(DateStart as Date) <= :DateTo ) AND (CAST(DateEnd AS Date) "
    ">= :DateFrom)";
// %s: the ids of the employees chosen by hand, separated by ", ".
inline constexpr std::string_view kReasonsRestrictionSQL = " AND (EmployeeID IN (%s))";
inline constexpr std::string_view kReasonsOrderSQL = " ORDER BY EmployeeID, DateStart";
inline constexpr std::string_view kReasonsDateFromParam = "DateFrom";
inline constexpr std::string_view kReasonsDateToParam = "DateTo";
inline constexpr std::string_view kReasonsStatus = "Получение причин отсутствия";
inline constexpr std::string_view kReasonsFilter = "EmployeeID = \"%d\"";

// ---------------------------------------------------------------------------------------------
// Zones and the day loop

inline constexpr std::string_view kOutsideZoneName = "Внешний мир";
inline constexpr std::string_view kUnknownZoneName = "Неопределенная зона %d. Ошибка программы!";
// The employee's name, then the day.
inline constexpr std::string_view kDayStartTrace =
    "= Сотрудник \"%s\", число \"%s\" ================================";
inline constexpr std::string_view kDayZoneTrace = "В 00:00 находился в зоне \"%s\"";
// The day, then the employee's id.
inline constexpr std::string_view kDayPassesFilter = "DATA = %s AND HOZORGAN = %d";

// ---------------------------------------------------------------------------------------------
// Titles of the identity columns that begin the result table of every calculated kind.

inline constexpr std::string_view kIdTitle = "ID";
inline constexpr std::string_view kEmployeeTitle = "Сотрудник";
inline constexpr std::string_view kTimeNumberTitle = "Таб.№";
inline constexpr std::string_view kDepartmentTitle = "Подразделение";
inline constexpr std::string_view kFirmTitle = "Фирма";

// ---------------------------------------------------------------------------------------------
// The day algorithm: pairing of passes, day limits, day evaluation

// Pairing warnings: the pass's time of day, then the zone name where the text names one.
inline constexpr std::string_view kPassIntoCurrentZone =
    "%s пытается войти в зону \"%s\", где он уже находится. Запись игнорируется.";
inline constexpr std::string_view kPassOutWithoutEntry =
    "%s пытается выйти за пределы периметра не войдя в него. Запись игнорируется.";
inline constexpr std::string_view kPassWithoutRights =
    "%s пытается войти в зону \"%s\", не имея прав на это. Запись игнорируется.";

// Traces of the day's intervals.
inline constexpr std::string_view kDayIntervalCount = "За день выбрали %d интервал (ов)";
inline constexpr std::string_view kDayIntervalCountProcessed =
    "За день выбрали %d интервал (ов) (После обработки интервалов)";
inline constexpr std::string_view kDayIntervalLine =
    "Вошел в зону \"%s\" в %s и вышел в зону \"%s\" в %s ";

// Prohibition of staying over midnight.
inline constexpr std::string_view kDayStartLimited =
    "Начало дня ограничено в виду запрета перехода через сутки";
inline constexpr std::string_view kDayEndLimited =
    "Конец дня ограничен в виду запрета перехода через сутки";

// Limit of continuous presence: the employee's full name; then the limit in hours and the
// minutes present as a duration.
inline constexpr std::string_view kContinuousPresenceExceeded =
    "%s превысил(а) максимально допустимое количество часов нахождения на объекте";
inline constexpr std::string_view kContinuousPresenceStopped =
    "Разрешённый максимум %d, отработано непрерывно %s Расчёт прекрашён.";

// Day evaluation.
inline constexpr std::string_view kWorkedOnDayOff = "Работал в нерабочий день";
inline constexpr std::string_view kPresentWholeDay = "Целые сутки работал";
inline constexpr std::string_view kAbsentWholeDay = "Целые сутки прогулял";

// ---------------------------------------------------------------------------------------------
// The report kinds: captions, column titles, cell texts and messages

// Captions; the straight double quotes are part of the first four.
inline constexpr std::string_view kPerfectedTimeCaption = "\"Отработанное время\"";
inline constexpr std::string_view kViolatorsCaption = "Список нарушителей";
inline constexpr std::string_view kAboutEmployeeCaption = "\"О сотруднике\"";
inline constexpr std::string_view kAboutEmployeeSimpleCaption = "\"О Сотруднике\"";
inline constexpr std::string_view kStandardFormCaption = "\"Стандартная форма\"";
inline constexpr std::string_view kDetailedCaption = "Подробный отчёт";
inline constexpr std::string_view kRunDownCaption = "Ушедшие и опоздавшие";
inline constexpr std::string_view kRemainedCaption = "Оставшиеся на работе";

// Titles of the value columns. The summary calls the soft absences by a plural, the day rows by
// a singular.
inline constexpr std::string_view kPerfectedTitle = "Отработал";
inline constexpr std::string_view kTardinessTitle = "Опоздал";
inline constexpr std::string_view kOvertimeTitle = "Веч. переработка";
inline constexpr std::string_view kRundownTitle = "Ранний уход";
inline constexpr std::string_view kMissedTitle = "Прогулял";
inline constexpr std::string_view kSoftAbsencesTotalTitle = "Мягких прогулов";
inline constexpr std::string_view kSoftAbsencesDayTitle = "Мягкий прогул";
inline constexpr std::string_view kMatutinalOvertimeTitle = "Утр. переработка";
inline constexpr std::string_view kDayRundownTitle = "Ранних уходов в теч. дня";
inline constexpr std::string_view kDayTardinessTitle = "Опозданий в теч. дня";
inline constexpr std::string_view kDateTitle = "Дата";
inline constexpr std::string_view kReasonTitle = "Причина отсутствия";
inline constexpr std::string_view kLegitimateTitle = "Флаг причины";
inline constexpr std::string_view kDayStartTitle = "Начало дня";
inline constexpr std::string_view kDayFinishTitle = "Конец дня";
inline constexpr std::string_view kSumTitle = "Сумма";

// The first and the last minute of a day's presence when it reaches midnight (or there is none):
// the minute as a duration.
inline constexpr std::string_view kNoEntryText = "Нет входа (%s)";
inline constexpr std::string_view kNoExitText = "Нет выхода (%s)";

// The simple report about an employee: the zone's name, then the minute of the first entry.
inline constexpr std::string_view kFirstEntryTrace = "Вошел в зону \"%s\" в %s";

// The time sheet: the question before a run over anything but one whole calendar month.
inline constexpr std::string_view kStandardFormQuestion =
    "Обычно этот отчет генерируют с первого по последнее число одного месяца.\r\n\r\n"
    "Продолжить генерацию отчета?";
inline constexpr std::string_view kWarningCaption = "Внимание!";

// The remained-at-work list over more than one calendar day.
inline constexpr std::string_view kOneDayOnlyError = "Данный отчет генерируется только за 1 день";

// The detailed report: column titles (its tab number title has a blank the others lack) and the
// direction of a pass by its mode 0, 1, 2 or anything else.
inline constexpr std::string_view kDetailedTimeNumberTitle = "Таб. №";
inline constexpr std::string_view kTimeTitle = "Время";
inline constexpr std::string_view kDirectionTitle = "Направление";
inline constexpr std::string_view kDoorTitle = "Дверь";
inline constexpr std::string_view kRemarkTitle = "Комментарий";
inline constexpr std::string_view kSignTitle = "Доп.инфо";
inline constexpr std::string_view kDirectionPass = "Проход";
inline constexpr std::string_view kDirectionEntry = "Вход";
inline constexpr std::string_view kDirectionExit = "Выход";
inline constexpr std::string_view kDirectionUnknown = "Ошибка данных?";

}  // namespace res
