#pragma once
// Every user-visible text of the desktop application, once. Texts with arguments keep their
// positional markers and are filled with platform::Format.
#include <array>
#include <string_view>

#include "resources/ModelStrings.h"  // the model's texts the windows show too (kNoEmployee)

namespace res {

using Text = std::string_view;

// ---------------------------------------------------------------------------------------------
// Common

inline constexpr Text kAppTitle = "Учёт рабочего времени";
inline constexpr Text kCaptionError = "Ошибка";
inline constexpr Text kCaptionWarning = "Предупреждение";
inline constexpr Text kButtonOk = "Ok";
inline constexpr Text kButtonYes = "Да";
inline constexpr Text kButtonNo = "Нет";
inline constexpr Text kButtonCancel = "Отмена";
inline constexpr Text kUnexpectedError =
    "При выполнении функции произошла неожиданная ошибка.\r\n\r\nДополнительная информация:\r\n"
    "ФУНКЦИЯ : %s\r\nФОРМА : %s\r\nОПИСАНИЕ: %s";

// ---------------------------------------------------------------------------------------------
// Main window

inline constexpr Text kMainMenuBar = "Главное меню";
inline constexpr Text kParamsPanel = "Параметры отчёта";
inline constexpr Text kPageQueryParams = "Отчет";
inline constexpr Text kPagePeoples = "Сотрудни&ки";
inline constexpr Text kTypeLabel = "Ти&п:";
inline constexpr Text kFromLabel = "&С";
inline constexpr Text kToLabel = "&По";
inline constexpr Text kOverTimeLabel = "Пе&реработка";
inline constexpr Text kTardinessLabel = "Опо&здание";
inline constexpr Text kSmokeTimeLabel = "\"Перекур\"";
inline constexpr Text kMinuteLabel = "минут";
inline constexpr Text kDeptDescLabel = "&Отдел";
inline constexpr Text kPeoplesCount = "&Сотрудники (%d человек)";
inline constexpr Text kColumnTabNumber = "Таб.№";
inline constexpr Text kColumnName = "Фамилия";
inline constexpr Text kSelectAllHint = "Выбрать всех";
inline constexpr Text kDeSelectAllHint = "Снять выделение со всех";
inline constexpr Text kInvertHint = "Инвертировать выделение";
inline constexpr Text kFindLabel = "Поиск:";
inline constexpr Text kRunButton = "Сформировать";
inline constexpr Text kAllDepartments = "( --- Все отделы --- )";
inline constexpr Text kPeopleTip = "%s\r\nработает в отделе: \"%s\"\r\nфирмы \"%s\"";
inline constexpr Text kFutureDate = "Нельзя генерировать отчеты за будущие даты";
inline constexpr Text kThresholdRange = "Можно вводить только цифры в диапазоне от 0 до %d";
inline constexpr Text kOperationDeptChange = "Выбор отдела в списке";
inline constexpr Text kMainWindowName = "Основное окно приложения";
inline constexpr Text kClosingConnections = "Закрытие сетевых подключений";
inline constexpr Text kDefaultWindowBounds = "Размер и положение окна по умолчанию";
// The settings file, then the name its damaged copy is kept under.
inline constexpr Text kSettingsDamaged =
    "Файл настроек \"%s\" повреждён, поэтому программа начала работу с настройками по "
    "умолчанию: имя сервера, положение окна и параметры расчёта нужно задать заново. "
    "Повреждённый файл сохранён как \"%s\".";
// The settings file, then why its damaged copy could not be made.
inline constexpr Text kSettingsDamagedNotKept =
    "Файл настроек \"%s\" повреждён, поэтому программа начала работу с настройками по "
    "умолчанию: имя сервера, положение окна и параметры расчёта нужно задать заново. "
    "Сохранить копию повреждённого файла не удалось: %s. Файл оставлен как есть; пока его "
    "копию не удастся сохранить, настройки программы не будут сохранены.";
// Why the settings could not be written.
inline constexpr Text kSettingsSaveFailed = "Не удалось сохранить настройки программы: %s";
// The settings file.
inline constexpr Text kSettingsUnreadable =
    "Файл настроек \"%s\" не удаётся прочитать, поэтому программа начала работу с настройками "
    "по умолчанию. Пока файл недоступен, настройки не будут сохранены.";

// Menus: caption and hint.
struct MenuText {
  Text Caption;
  Text Hint;
};
inline constexpr MenuText kMenuFile = {"Файл", "Меню служебых действий"};
inline constexpr MenuText kMenuServer = {"Сервер", "Меню операций с сервером БД"};
inline constexpr MenuText kMenuExport = {"Экспорт", "Меню экспорта отчетов в другие программы"};
inline constexpr MenuText kMenuWindow = {"Окно", "Меню для работы с окнами"};
inline constexpr MenuText kMenuHelp = {"Справка", "Меню справочной информации"};

// Actions: caption and hint.
struct ActionText {
  Text Caption;
  Text Hint;
};
inline constexpr ActionText kActionOptionDlg = {"&Параметры", "Установка параметров программы"};
inline constexpr ActionText kActionQuitProg = {"В&ыход", "Завершение работы программы"};
inline constexpr ActionText kActionConnectToServer = {
    "&Установить соединение", "Установить соединение с сервером \"Sarvel\""};
inline constexpr ActionText kActionDisconnectFromServer = {
    "&Разорвать соединение", "Разорвать соединение с сервером \"Sarvel\""};
inline constexpr ActionText kActionExportToExcel = {"Э&кспорт в Microsoft Excel",
                                                    "Экспорт текущего отчета в Microsoft Excel"};
// The workbook export is off because no application of the desktop opens .xlsx files; the
// action's hint.
inline constexpr Text kNoSpreadsheetApplication = "%s: не найдено приложение для файлов .xlsx";
inline constexpr ActionText kActionExportToText = {"Эк&спорт в текстовый файл",
                                                   "Экспорт текущего отчета в текстовый файл"};
inline constexpr ActionText kActionExportToHTML = {"Экспорт в HTML",
                                                   "Экспорт текущего отчета в файл HTML"};
inline constexpr ActionText kActionWindowArrange = {"&Упорядочить", "Упорядочить окна"};
inline constexpr ActionText kActionWindowCascade = {"&Каскадом", "Упорядочить окна каскадом"};
inline constexpr ActionText kActionWindowClose = {"&Закрыть", "Закрыть текущее окно"};
inline constexpr ActionText kActionWindowMinimizeAll = {"Свернуть &все", "Свернуть все окна"};
inline constexpr ActionText kActionWindowTileHorizontal = {
    "&Горизонтально", "Упорядочить окна горизонтальной плиткой"};
inline constexpr ActionText kActionWindowTileVertical = {"&Вертикально",
                                                         "Упорядочить окна вертикальной плиткой"};
inline constexpr ActionText kActionNextWindow = {"Следующее окно", "Перейти к следующему окну"};
inline constexpr ActionText kActionWindowList = {"&Список окон", "Показать список окон"};
inline constexpr ActionText kActionHideShowParams = {
    "Убрать/Показать панель", "Убирать или показать панель параметров отчета"};
inline constexpr ActionText kActionHelpIndex = {"&Вызов справки", "Показать оглавление справки"};
inline constexpr ActionText kActionAbout = {
    "&О программе", "Вывод сведений о программе, ее версии и авторских правах"};
inline constexpr ActionText kActionEmployeeInfo = {"Информация о сотруднике",
                                                   "Учётная информация о выбранном сотруднике"};
inline constexpr ActionText kActionLegitimateReasons = {
    "Причины отсутствия", "Управление причинами отсутствия выбранного сотрудника"};

// The report kinds of the parameter panel, in list order, with the kind each stands for.
struct ReportTypeText {
  Text Caption;
  int Kind;
};
inline constexpr std::array<ReportTypeText, 7> kReportTypes = {{
    {"Отработанное время", 0},
    {"Список нарушителей", 1},
    {"Отчет о сотруднике", 2},
    {"О сотруднике (подробно)", 5},
    {"Стандартный табель", 3},
    {"Опоздавшие и ушедшие", 6},
    {"Оставшиеся на работе", 7},
}};

// ---------------------------------------------------------------------------------------------
// Connect sequence

inline constexpr Text kServerUnreachable =
    "Не удалось подключиться к серверу.\r\n\r\nСервер по каким-то причинам не доступен.\r\n"
    "Посоветуйтесь с системным администратором.";
// The address, then one of the two version texts below.
inline constexpr Text kServerStatus = "СЕРВЕР: %s ";
// The server type's code, major, minor, build.
inline constexpr Text kServerVersion = "(%s %d.%d.%d)";
inline constexpr Text kServerNoVersion = "(??? ?.?.?\?\?)";  // "??)" would be a trigraph
// Codes of the server types 0 and 1; any other type shows kServerTypeUnknown.
inline constexpr std::array<Text, 2> kServerTypeCodes = {"STD", "PRO"};
inline constexpr Text kServerTypeUnknown = "???";
inline constexpr Text kConnectFailed = "Ошибка при установке соединения: %s";
// The build check: kBuildUnknown or kBuildKnown, then the required build.
inline constexpr Text kBuildQuestion =
    "Вы используете сервер %s\r\nТребуется версия сервера с постройкой не ниже %d.\r\n"
    "При работе с этим сервером некоторые возможности программы\r\n"
    "могут быть недоступны, а также возможна нестабильная работа.\r\nПродолжить?";
inline constexpr Text kBuildUnknown = "неизвестного типа и версии.";
// Major, minor, build.
inline constexpr Text kBuildKnown = "версии %d.%d (постройка %d).";
inline constexpr Text kCaptionHealthCheck = "Контроль работоспособности";
// The stage's name, then the error's text.
inline constexpr Text kStageFailed =
    "В процессе подключения к серверу\r\nпри выполнении операции \"%s\"\r\nпроизошла ошибка.\r\n"
    "Возможно БД используемая на сервере, не является БД выпуска 7\r\nОписание ошибки: %s";
inline constexpr Text kStageReasons = "Преобразование таблиц причин отсутствия";
// The stages that load the organisation are named in resources/ModelStrings.h; any other failure
// of the sequence names this stage.
inline constexpr Text kStageUnknown = kUnknownException;
inline constexpr Text kReasonsUpgraded = "Обновлена структура таблицы уважительных причин";
inline constexpr Text kReasonsOperatorConverted =
    "Столбец OPERATOR таблицы уважительных причин приведён к типу CHARACTER(32), его значения "
    "сохранены";
inline constexpr Text kDBParamsChanged = "На сервере сменили параметры базы данных";
inline constexpr Text kOperationDisconnect = "Обработка разрыва связи с сервером";
// The link dropped by itself while the program was connected: why (the client's error texts, or
// kLinkSilent when the client let a silent server go).
inline constexpr Text kLinkLost = "Связь с сервером потеряна: %s";
inline constexpr Text kLinkSilent = "сервер не отвечает";
// The status bar after that, until the program is connected again.
inline constexpr Text kLinkLostStatus = "Связь с сервером потеряна";
inline constexpr Text kLinkReasonSeparator = "; ";
// An error the client reports that did not end the connection.
inline constexpr Text kClientError = "Ошибка связи с сервером: %s";

// The connect sequence's own statements; those that load the organisation are the model's
// (resources/ModelStrings.h).
inline constexpr Text kSqlLoginTrigger = "SELECT DISTINCT * FROM SYSPARAM WHERE ID = 201";
inline constexpr Text kSqlReasonsProbe = "SELECT DISTINCT * FROM REASON WHERE TRUE = FALSE";
inline constexpr Text kSqlReasonsDropOperator = "ALTER TABLE REASON DROP OPERATOR";
inline constexpr Text kSqlReasonsAddOperator = "ALTER TABLE REASON ADD OPERATOR CHARACTER(32)";
inline constexpr Text kSqlReasonsAddTimeStart = "ALTER TABLE REASON ADD TIMESTART TIME";
inline constexpr Text kSqlReasonsAddTimeEnd = "ALTER TABLE REASON ADD TIMEEND TIME";
inline constexpr Text kSqlReasonsFillTimes =
    "UPDATE REASON SET TIMESTART = \"00:00:00\", TIMEEND = \"00:00:00\" WHERE (TIMESTART IS NULL) "
    "AND (TIMEEND IS NULL)";
inline constexpr Text kSqlReasonsAddButNotCalc = "ALTER TABLE REASON ADD BUTNOTCALC INTEGER";
// An OPERATOR column of another type keeps its values: they wait in a column of the new type
// while the old column is replaced.
inline constexpr Text kSqlReasonsAddOperatorKeep = "ALTER TABLE REASON ADD OPERATOR_KEEP CHARACTER(32)";
inline constexpr Text kSqlReasonsSaveOperator = "UPDATE REASON SET OPERATOR_KEEP = OPERATOR";
inline constexpr Text kSqlReasonsRestoreOperator = "UPDATE REASON SET OPERATOR = OPERATOR_KEEP";
inline constexpr Text kSqlReasonsDropOperatorKeep = "ALTER TABLE REASON DROP OPERATOR_KEEP";

// ---------------------------------------------------------------------------------------------
// Operator login

inline constexpr Text kAuthorizeCaption = "Авторизация";
inline constexpr Text kAuthorizePasswordLabel = "Пароль";
inline constexpr Text kAuthorizeOk = "Ok";
inline constexpr Text kAuthorizeCancel = "Cancel";
inline constexpr Text kNoCommand = "QDBCommand не задан!";
inline constexpr Text kOperationCheckPassword = "Проверка пароля";
inline constexpr Text kAuthorizeDialogName = "Диалог авторизации";
inline constexpr Text kSqlCredentials =
    "SELECT PMARK.CODE, PMARK.CONFIG, PMARK.OWNER, PMARK.START, PMARK.FINISH, (PLIST.NAME || \" \" "
    "|| CAST(PLIST.FIRSTNAME AS CHAR(1)) || \". \" || CAST(PLIST.MIDNAME AS CHAR(1)) || \".\") AS "
    "FIO, PLIST.COMPANY FROM PMARK, PLIST WHERE (PMARK.TYPE = 1) AND PMARK.OWNER = PLIST.ID ";
// The error's text.
inline constexpr Text kCredentialsFailed =
    "Не удалось получить учётные данные операторов, вход по паролю невозможен: %s";
inline constexpr Text kRightsRestricted = "ПРАВА: Ограничены";
inline constexpr Text kRightsFull = "ПРАВА: Полные";
inline constexpr Text kNoCompany = "ФИРМА: Нет фирмы";
inline constexpr Text kCompany = "ФИРМА: %s";
// The operator's short name, then kWithRestrictedRights or kWithFullRights.
inline constexpr Text kOperatorLoggedIn = "Пользователь авторизирован как %s c %s правами";
inline constexpr Text kWithRestrictedRights = "ограниченными";
inline constexpr Text kWithFullRights = "полными";
inline constexpr Text kStartedWithoutLogin = "Программа запущена без авторизации пользователя.";

// ---------------------------------------------------------------------------------------------
// Protocol window

inline constexpr Text kProtocolCaption = "Протокол";
inline constexpr Text kProtocolColumn = "Описание ";
inline constexpr Text kSaveLogItem = "Сохранить протокол...";
inline constexpr Text kClearLogItem = "Очистить";
// A saved line per message kind (information, warning, error): the prefix and the text.
inline constexpr std::array<Text, 3> kProtocolLineFormats = {
    "[Информация]     : %s", "[Предупреждение] : %s", "[Ошибка]         : %s"};
inline constexpr Text kProtocolFileName = "Protocol.txt";
inline constexpr Text kProtocolFileExtension = "txt";
// Descriptions and their patterns, every part followed by "|" but the last.
inline constexpr Text kProtocolFileFilter = "Текстовые файлы (*.txt)|*.txt|Все файлы (*.*)|*.*";
inline constexpr Text kClearLogQuestion = "Вы уверены, что хотите очистить протокол?";
inline constexpr Text kClearLogCaption = "Протокол событий";
// The file, then the reason.
inline constexpr Text kProtocolSaveFailed = "Не удалось сохранить протокол в файл \"%s\":\r\n%s";

// ---------------------------------------------------------------------------------------------
// About box

inline constexpr Text kAboutCaption = "О программе";
inline constexpr Text kAboutVersion = "Версия %d.%d (выпуск %d, постройка %d)";
inline constexpr Text kAboutProduct = "%s";
inline constexpr Text kAboutProductVersion = "Версия %d.%d (выпуск %d.%d)";
// The product texts the about box shows (the program's own version resource).
inline constexpr Text kProductName = "Учёт рабочего времени для системы контроля доступа";
inline constexpr Text kProductCopyright =
    "Программа учёта рабочего времени сотрудников по проходам";

// ---------------------------------------------------------------------------------------------
// Window list

inline constexpr Text kWindowListCaption = "Список окон";
inline constexpr Text kWindowListColumn = "Окно";
inline constexpr Text kCloseWindowButton = "&Закрыть";
inline constexpr Text kCloseAllButton = "Закрыть &все";
inline constexpr Text kHelpButton = "&Помощь";

// ---------------------------------------------------------------------------------------------
// Employee card

inline constexpr Text kEmployeeCaption = "Данные о сотруднике";
inline constexpr Text kEmployeeOk = "Ок";
inline constexpr Text kEmployeeHelp = "Справка";
inline constexpr Text kEmployeePage = "Сотрудник";
inline constexpr Text kEmployeeFullName = "Полное имя:";
inline constexpr Text kEmployeeId = "Идентификатор:";
inline constexpr Text kEmployeeTabNumber = "Табельный номер:";
inline constexpr Text kEmployeeFreeWorkPlan = "Свободный график:";
inline constexpr Text kEmployeeOverDay = "Переход через сутки:";
inline constexpr Text kEmployeeZones = "Зоны доступа и времени:";
inline constexpr Text kAllowed = "разрешен";
inline constexpr Text kForbidden = "запрещен";

// ---------------------------------------------------------------------------------------------
// Report launch and progress dialog

inline constexpr Text kReportNotAvailable =
    "Неожиданная ошибка при генерации отчета. Требуемый отчет не доступен!";
// A run that failed: why (the report's own text). The window it made says so in its caption.
inline constexpr Text kReportFailed = "Ошибка при формировании отчёта:\n%s";
inline constexpr Text kReportFailedCaption = " (ошибка)";
// A threshold edit whose text is no whole number.
inline constexpr Text kNotAnInteger = "\"%s\" не является целым числом";
inline constexpr Text kGenerateReportCaption = "Генерация отчёта...";
inline constexpr Text kGenerateReportRunning = "Выполняется:";
inline constexpr Text kTerminateButton = "Прервать";
// In place of kGenerateReportRunning once "Прервать" is pressed, until the run has stopped.
inline constexpr Text kGenerateReportStopping = "Отчёт прерывается...";

// ---------------------------------------------------------------------------------------------
// Report window

inline constexpr Text kReportWindowCaption = "%s (с %s по %s)";
inline constexpr Text kEmployeeChooserLabel = "&Сотрудник";
inline constexpr Text kAllEmployees = "(--- Все сотрудники ---)";
// The filter of the result table that shows one employee's rows.
inline constexpr Text kEmployeeRowsFilter = "ID = %d";
// A window whose run the user stopped keeps its rows: its caption ends so, and the protocol says
// why they are not all.
inline constexpr Text kReportStoppedCaption = " (прерван)";
inline constexpr Text kReportStoppedMessage = "Формирование отчёта прервано пользователем";

// ---------------------------------------------------------------------------------------------
// Sound events

inline constexpr Text kSoundCategory = "Учет рабочего времени (Durvane)";
inline constexpr std::array<Text, 4> kSoundEvents = {
    "Отчет сгенерирован успешно",
    "Отчет сгенерирован с ошибками",
    "Генерация прервана пользователем",
    "Разрыв связи с сервером",
};
// The freedesktop theme sound of each event, played while the user has named no file.
inline constexpr std::array<Text, 4> kSoundThemeNames = {
    "complete", "dialog-error", "dialog-warning", "network-connectivity-lost"};
// A sound that could not be played, the event's name; no sound is tried again in the session.
inline constexpr Text kSoundsOff =
    "Не удалось воспроизвести звук события \"%s\": до конца работы программы звуки отключены";
// The settings key under which the category's events are recorded (the category name follows).
inline constexpr Text kSoundSchemeKey = "\\Software\\Durvane\\AppEvents\\";

// ---------------------------------------------------------------------------------------------
// Help topics

inline constexpr Text kHelpContents = "index.htm";
inline constexpr Text kHelpVersionHistory = "VersionHistory.htm";
inline constexpr Text kHelpWindowDialog = "WindowDialog.htm";
inline constexpr Text kHelpEmployeeInfo = "EmployeeInfo.htm";
// Why a folder of the program's own (for the help's pages, for the workbooks) is not used.
inline constexpr Text kOwnFolderNotAFolder = "на этом месте находится не папка";
inline constexpr Text kOwnFolderOtherOwner = "папка принадлежит другому пользователю";
inline constexpr Text kOwnFolderMounted = "к папке подключена другая файловая система";
// The help's pages cannot be written for the browser: the file or folder, then the system's
// reason.
inline constexpr Text kHelpWriteFailed = "Невозможно отобразить справку: не удалось записать \"%s\":\n%s";
// No program took the page (no browser, no xdg-open): the page's file, which the user can open.
inline constexpr Text kHelpViewerMissing =
    "Не удалось открыть справку: не найдена программа для просмотра страниц.\nСтраница справки: %s";

}  // namespace res
