#pragma once
// The texts of the options dialog and of its server chooser. Texts with arguments keep their
// positional markers and are filled with platform::Format.
#include <array>
#include <string_view>

#include "resources/AppStrings.h"  // the common buttons "Ok" and "Отмена"

namespace res {

// ---------------------------------------------------------------------------------------------
// The dialog

inline constexpr Text kOptionsCaption = "Параметры";
// The help button reads as the employee card's does.
inline constexpr Text kOptionsHelpButton = kEmployeeHelp;
// The pages in their order; the help topic of a page carries its number counted from 1.
inline constexpr std::array<Text, 3> kOptionsPages = {"Соединение", "Расширенные", "Интерфейс"};
inline constexpr Text kOptionsPageHelpTopic = "OptionsPage%d.htm";
// The name of the options action in the box of an unexpected error.
inline constexpr Text kOperationOptions = "Параметры программы";

// ---------------------------------------------------------------------------------------------
// Page "Соединение"

inline constexpr Text kConnectionDescription1 =
    "Укажите способ подключения к серверу \"Sarvel\" и ";
inline constexpr Text kConnectionDescription2 =
    "пользовательское имя и пароль для входа на сервер.";
inline constexpr Text kConnectionGroup = " Параметры соединнения ";
inline constexpr Text kServerLabel = "Имя (&адрес)  сервера";
inline constexpr Text kSelectServerButton = "...";
inline constexpr Text kServerNote =
    "Если оставить имя сервера пустым, программа будет искать сервер на этом же компьютере.";
inline constexpr Text kUserGroup = " Пользователь \"Sarvel\" ";
inline constexpr Text kUserNameLabel = "&Пользователь";
inline constexpr Text kUserPassLabel = "Па&роль";
inline constexpr Text kAutoConnect = "&Соединяться с сервером при запуске программы.";
inline constexpr Text kConnectionWarning =
    "Невозможно изменить параметры, пока соединение активно.";

// ---------------------------------------------------------------------------------------------
// Page "Расширенные"

inline constexpr Text kFutureReport = "&Разрешать генерировать отчеты будущим временем.";
inline constexpr Text kFullDetayledReport = "Полный подробный отчет о сотруднике.";
inline constexpr Text kAllowFreeWorkPlan = "Разрешать свободный график работы.";
inline constexpr Text kCalcOverTimes = "Рассчитывать переработки.";
inline constexpr Text kCalcTardiness = "Рассчитывать опоздания и ранние уходы.";
inline constexpr Text kIncludeOvertimeInAll = "Включать переработки в отработанное время.";
inline constexpr Text kNotDinnerAsUptime = "Не учитывать разрывы графика как рабочее время.";

inline constexpr Text kSoftAbsencesMethodLabel = "Обрабатывать \"мягкие\" прогулы:";
inline constexpr std::array<Text, 4> kSoftAbsencesMethods = {
    "(Не обрабатывать мягкие прогулы)",
    "Применять метод \"От начала до конца\" (не рекомендуется)",
    "Применять метод \"Перекура\"",
    "Применять метод \"Наложений\"",
};

inline constexpr Text kBackDaysLabel = "Поиск местоположения по зонам назад на: ";
inline constexpr Text kBackDaysUnit = "суток.";

inline constexpr Text kAbsenesCalcMethodLabel =
    "Если есть причина отсутствия на весь день и есть записи о работе:";
inline constexpr std::array<Text, 2> kAbsenesCalcMethods = {
    "Считать как полный рабочий день",
    "Считать только реально отработанное время",
};

inline constexpr Text kAllowOverDayForbidLabel = "Обрабатывать запрет перехода через сутки:";
inline constexpr std::array<Text, 4> kAllowOverDayForbidMethods = {
    "Игнорировать запрет перехода через сутки",
    "Ограничить день началом и концом рабочего дня по графику",
    "Ограничить по первый и последний проход",
    "Ограничить по первый и последний проход в плановое время",
};

inline constexpr Text kMaximumHoursLabel = "Максимальное время внутри периметра не более";
inline constexpr Text kMaximumHoursUnit = "часов.";

// The help links: each follows the same lead text and opens its topic.
inline constexpr Text kLearnMore = "Узнать больше о";
struct HelpLinkText {
  Text Caption;
  Text Topic;
};
inline constexpr HelpLinkText kSoftAbsencesLink = {"методах обработки прогулов",
                                                   "SoftAbsencesMethod.htm"};
inline constexpr HelpLinkText kAbsencesReasonsLink = {"методах обработки причин отсутствия",
                                                      "AbsencesReasonsMethod.htm"};
inline constexpr HelpLinkText kOverDayForbidLink = {"методах запрета перехода через сутки",
                                                    "OverDayForbidMethod.htm"};

// ---------------------------------------------------------------------------------------------
// Page "Интерфейс"

inline constexpr Text kFullFIO = "&Полные имя и отчество в списке сотрудников.";
inline constexpr Text kMaximizeReport = "Распахивать о&кна отчетов после генерации.";
inline constexpr Text kAutoHideParamsPanel =
    "&Автоматически убирать панель параметров отчета после его генерации.";
inline constexpr Text kSoundableAlerts = "О&звучивать события.";
inline constexpr Text kForm12ReportWarning = "Предупреждать при неверных датах для формы &Т-12.";
inline constexpr Text kShowPeopleStatus = "Показывать &статус сотрудника.";
inline constexpr Text kMessagesLevelLabel = "Сообщения, выводимые программой в протокол работы:";
inline constexpr std::array<Text, 3> kMessagesLevels = {
    "Все сообщения",
    "Ошибки и предупреждения",
    "Только ошибки",
};

// The previews of the employee list with and without full names.
inline constexpr Text kFullFioOnImage = "FULLON";
inline constexpr Text kFullFioOffImage = "FULLOFF";

// ---------------------------------------------------------------------------------------------
// The server chooser: the computers found on the local network, or a name typed in

inline constexpr Text kServerChooserCaption = "Выберите сервер БД \"Sarvel\"";
inline constexpr Text kServerChooserFound = "&Компьютеры в локальной сети:";
inline constexpr Text kServerChooserName = "&Имя или адрес компьютера:";
inline constexpr Text kServerChooserSearching = "Поиск компьютеров в сети...";
inline constexpr Text kServerChooserNoneFound = "Компьютеры в сети не найдены.";
inline constexpr Text kServerChooserUnavailable =
    "Поиск компьютеров в сети недоступен. Введите имя или адрес сервера.";

}  // namespace res
