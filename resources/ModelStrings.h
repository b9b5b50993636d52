#pragma once
// The texts of the domain model: its errors, the help box text and the nodes of the access-rights
// tree that the report window and the employee card show. Texts with arguments are patterns for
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

}  // namespace res
