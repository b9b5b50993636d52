#pragma once
// The texts of the client library and of the dataset layer beneath it (platform/DataSet.h,
// platform/Field.h): error messages that can reach the user through a report, a filter or a
// window. Texts with arguments are patterns for platform::Format (%s and %d stand for the
// arguments in order).
#include <string_view>

namespace res {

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
// Remote table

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
