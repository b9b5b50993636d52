#pragma once
// The texts of the client library and of the dataset layer beneath it (platform/DataSet.h,
// platform/Field.h): error messages that can reach the user through a report, a filter or a
// window. Texts with arguments are patterns for platform::Format (%s and %d stand for the
// arguments in order).
#include <string_view>

namespace res {

// ---------------------------------------------------------------------------------------------
// Values: date-times out of range, and variants that do not convert (the value's type, then the
// type asked for).

inline constexpr std::string_view kBadDateArguments = "Неверный аргумент для кодирования даты";
inline constexpr std::string_view kBadTimeArguments = "Неверный аргумент для кодирования времени";
inline constexpr std::string_view kVariantNotConverted = "Невозможно преобразовать вариант типа (%s) в тип (%s)";

// ---------------------------------------------------------------------------------------------
// Dataset layer. A dataset's own errors begin with its name and ": " when it has one.

inline constexpr std::string_view kDataSetClosed = "Операция невозможна: набор данных закрыт";
inline constexpr std::string_view kDataSetOpen = "Операция невозможна: набор данных открыт";
inline constexpr std::string_view kDataSetEmpty = "Операция невозможна: набор данных пуст";
inline constexpr std::string_view kDataSetNotEditing =
    "Набор данных не находится в режиме редактирования или вставки";
// The field's name.
inline constexpr std::string_view kFieldNotFound = "Поле '%s' не найдено";
inline constexpr std::string_view kDuplicateFieldName = "Поле с именем '%s' уже есть";
inline constexpr std::string_view kFieldRequired = "Поле '%s' должно иметь значение";
inline constexpr std::string_view kFieldReadOnly = "Поле '%s' нельзя изменить";
// The field's name, then the name of the type asked for.
inline constexpr std::string_view kFieldAccess = "Поле '%s' нельзя прочитать или записать как %s";
// The text, then the field's name.
inline constexpr std::string_view kFieldNotAnInteger = "'%s' не является целым числом для поля '%s'";
inline constexpr std::string_view kFieldNotAFloat = "'%s' не является числом для поля '%s'";
inline constexpr std::string_view kFieldNotABoolean = "'%s' не является логическим значением для поля '%s'";
inline constexpr std::string_view kFieldNotADateTime = "'%s' не является датой или временем для поля '%s'";
// The value, the field's name, the lowest and the highest value allowed.
inline constexpr std::string_view kFieldValueOutOfRange =
    "Значение %s недопустимо для поля '%s': допустимы значения от %s до %s";
// The parameter's name.
inline constexpr std::string_view kParamNotFound = "Параметр '%s' не найден";
inline constexpr std::string_view kParamNotAnInteger = "Параметр '%s': значение вне диапазона целых чисел";

// ---------------------------------------------------------------------------------------------
// In-memory table

// The length in bytes.
inline constexpr std::string_view kValueTooLong = "Значение длиной %s байт слишком велико для хранения";
inline constexpr std::string_view kBadStoredDateTime = "Недопустимое значение даты и времени в записи";
// The field's name.
inline constexpr std::string_view kFieldNotForFilter = "Поле '%s' нельзя использовать в фильтре";
inline constexpr std::string_view kNotABlobField = "Поле '%s' не является полем двоичных данных";
inline constexpr std::string_view kKeyOutOfRange = "Значение ключа вне допустимого диапазона для поля '%s'";
inline constexpr std::string_view kTooFewKeyValues = "Ключевых значений меньше, чем ключевых полей";

// ---------------------------------------------------------------------------------------------
// Transport and packets

// The text of each transport error code; a code without one reads "LAN_ERROR " and the code.
struct TErrorCodeText {
  int Code;
  std::string_view Text;
};
inline constexpr TErrorCodeText kTransportErrorTexts[] = {
    {10004, "Прерванный вызов функции"},
    {10013, "Ограничение доступа"},
    {10014, "Плохой адрес"},
    {10022, "Неправильный аргумент"},
    {10024, "Слишком много открытых файлов"},
    {10035, "Ресурс временно не доступен"},
    {10036, "Операция уже выполняется"},
    {10037, "Операция уже выполняется"},
    {10038, "Операция выполняется на несокете"},
    {10039, "Адрес назначения необходим"},
    {10040, "Сообщение очень длинно"},
    {10041, "Плохой тип протокол для данного сокета"},
    {10042, "Плохая опция протокола"},
    {10043, "Протокол не поддерживается"},
    {10044, "Такой тип сокета неподдерживается"},
    {10045, "Операция не поддерживается"},
    {10046, "Семейство протоколов не поддерживается"},
    {10047, "Семейство адресов не поддерживается семейством протоколов"},
    {10048, "Адрес уже используется"},
    {10049, "Не могу присвоить запрошенный адрес"},
    {10050, "Сеть умерла"},
    {10051, "Сеть недоступна"},
    {10052, "Сеть отбросила соединение"},
    {10053, "Програмное обеспечение вызвало разрыв связи"},
    {10054, "Соединение отвергнуто узлом"},
    {10055, "Нет места под буфер"},
    {10056, "Сокет уже подключен"},
    {10057, "Сокет не подключен"},
    {10058, "Не могу ничего послать после закрытия сокета"},
    {10060, "Тайм-аут соединения"},
    {10061, "Соединение отвергнуто"},
    {10064, "Хост умер"},
    {10065, "Не могу маршрутизировать указанный хост"},
    {10067, "Слишком много процессок"},
    {10091, "Сетевая подсистема недоступна"},
    {10092, "Неправильная версия Winsock.dll "},
    {10093, "Процедура WSAStartup не была завершена успешно"},
    {10101, "\"Изящное\" закрытие работает"},
    {11001, "Не найден хост"},
    {11002, "Nonauthoritative host not found."},
    {11003, "Невостановимая ошибка"},
    {11004, "Valid name, no data record of requested type."},
};
// A read that ended because the server closed the connection: no error code of its own.
inline constexpr std::string_view kTransportPeerClosed = "Сервер закрыл соединение";
// The stage that failed, then the code's text.
inline constexpr std::string_view kTransportHostNotFound = "Не найден хост: %s";
inline constexpr std::string_view kTransportSocketNotCreated = "Создание сокета: %s";
inline constexpr std::string_view kTransportConnectFailed = "Соединение: %s";

inline constexpr std::string_view kPacketLengthError = "Ошибка длины принятого пакета";
inline constexpr std::string_view kPacketChecksumError = "Ошибка контрольной суммы в принятом пакете";

// ---------------------------------------------------------------------------------------------
// Client

// The server answered a login with a refusal (its password is not the one the client sent).
inline constexpr std::string_view kLoginRefused = "Сервер отклонил подключение: неверный пароль";
// The number of events dropped.
inline constexpr std::string_view kEventsDropped =
    "Очередь событий сервера переполнена, пропущено событий: %d";

// ---------------------------------------------------------------------------------------------
// Filter language: each text with the position of the offending token.

inline constexpr std::string_view kFilterNoSecondOperand =
    "TFilterParser.Parser: Нет второго операнда (позиция %d )";
inline constexpr std::string_view kFilterNoClosingQuote =
    "TFilterParser.Parser: Не найдена закрывающая кавычка (позиция %d )";
inline constexpr std::string_view kFilterNoClosingParen =
    "TFilterParser.Parser: Не найдена закрывающая скобка (позиция %d )";
inline constexpr std::string_view kFilterEmptyGroup =
    "TFilterParser.Parser: Нет выражения в скобках (позиция %d )";
inline constexpr std::string_view kFilterTooComplex =
    "TFilterParser.Parser: Слишком сложное выражение (позиция %d )";
inline constexpr std::string_view kFilterTwoBinary =
    "TFilterParser.Parser.BuildThree: Две бинарные операции подряд (позиция %d )";
inline constexpr std::string_view kFilterOnlyBinary =
    "TFilterParser.Parser.BuildThree: Здесь допустима только бинарная операция (позиция %d )";
inline constexpr std::string_view kFilterOnlyUnary =
    "TFilterParser.Parser.BuildThree: Здесь допустима только унарная операция (позиция %d )";

// ---------------------------------------------------------------------------------------------
// In-memory table and remote table: the column table against the fields. Each follows the
// operation and the table's name, as "TMemTable.GetFieldOffset(T): ".

inline constexpr std::string_view kUnknownFieldType = "Неизвесный тип поля";
inline constexpr std::string_view kBadFieldType = "недопустимый тип поля";
// The column's name.
inline constexpr std::string_view kUnknownColumnType = "Неизвесный тип поля %s";
inline constexpr std::string_view kColumnTypeMismatch = "Несовпадение типа у заданного и табличного полей %s";
inline constexpr std::string_view kColumnSizeMismatch =
    "Несовпадение размера у заданного и табличного полей %s";
inline constexpr std::string_view kColumnRequiredMismatch =
    "Несовпадение признака обязательности у заданного и табличного полей %s";
// The field's name.
inline constexpr std::string_view kColumnNotFound = "поле %s не найдено!";
inline constexpr std::string_view kExtraField = "Задано лишнее поле: %s";
inline constexpr std::string_view kInvalidRecord = "Invalid record";
// The bookmark.
inline constexpr std::string_view kBookmarkNotFound = "BookMark %d not found";

// ---------------------------------------------------------------------------------------------
// Query results

inline constexpr std::string_view kResultUnknownFieldType = "TQTable.SetActive: Неизвесный тип поля";
inline constexpr std::string_view kDBConnectError = "Ошибка при получении соединения с базой данных";
// What is wrong with the reply, one of the texts below.
inline constexpr std::string_view kBadResult = "TQTable.SetActive: Неверный формат ответа сервера: %s";
inline constexpr std::string_view kResultSecondHeader = "повторный заголовок результата";
inline constexpr std::string_view kResultShortHeader = "заголовок результата короче 4 байт";
inline constexpr std::string_view kResultBadColumnCount = "недопустимое число полей в заголовке";
inline constexpr std::string_view kResultHeaderCut = "заголовок результата обрывается";
inline constexpr std::string_view kResultBadColumnSize = "недопустимый размер поля в заголовке";
// The value's length in bytes.
inline constexpr std::string_view kResultValueTooLong = "длина значения %d байт превышает допустимую";
inline constexpr std::string_view kResultRowsBeforeHeader = "строки результата пришли до заголовка";
inline constexpr std::string_view kResultRowsAfterEnd = "строки после последней части результата";
inline constexpr std::string_view kResultRowsWithoutColumns = "строки результата без полей";
inline constexpr std::string_view kResultOutOfMemory = "недостаточно памяти для результата";
inline constexpr std::string_view kResultRecordCut = "последняя часть результата обрывает запись";
inline constexpr std::string_view kResultTooManyParts = "слишком много частей результата не по порядку";
// A value the request cannot carry, and a reply whose records do not fit the table's layout.
inline constexpr std::string_view kQueryValueTooLong = "Значение параметра запроса слишком длинное";
inline constexpr std::string_view kResultLayoutMismatch =
    "TQTable.SetActive: строки результата не совпадают с полями таблицы";

// ---------------------------------------------------------------------------------------------
// Remote table

// Why an opened query left its table without rows to read.
inline constexpr std::string_view kQueryNotSent = "Запрос не отправлен: нет соединения с сервером";
inline constexpr std::string_view kQueryAborted =
    "Ответ на запрос не получен: соединение с сервером потеряно";
inline constexpr std::string_view kQueryNoResult = "Сервер не вернул результат запроса";
// A non-null query parameter of a type the request cannot carry; the server answers a request
// with such a type by the same text.
inline constexpr std::string_view kUnknownParamType =
    "TQServerAccept.Execute: Uncknown type of SQL parametr";
// ExecSQL of a statement that never reached the server, or whose answer never came.
inline constexpr std::string_view kExecNotSent =
    "TQTable.ExecSQL: Запрос не отправлен: нет соединения с сервером";
inline constexpr std::string_view kExecNoAnswer =
    "TQTable.ExecSQL: Ответ на запрос не получен: соединение с сервером потеряно";

}  // namespace res
