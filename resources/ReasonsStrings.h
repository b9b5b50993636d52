#pragma once
// The texts and statements of the legitimate-reasons windows: the reasons window, the reason
// dialog and the receive-data dialog. Texts with arguments keep their positional markers and are
// filled with platform::Format.
#include <array>
#include <string_view>

#include "resources/AppStrings.h"  // Text, the common buttons

namespace res {

// ---------------------------------------------------------------------------------------------
// Statements. The reason, comment and operator texts travel as typed string parameters (named
// below), never inside the statement text.

// The employee's ID.
inline constexpr Text kReasonsOfEmployeeSQL =
    "SELECT DISTINCT * FROM REASON WHERE (EMPLOYEEID = %d) ORDER BY DATESTART, TIMESTART";
// The employee's ID, the legitimacy text, 1 or 0 for "not counted".
inline constexpr Text kInsertReasonSQL =
    "INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, "
    "GOODTIME, BUTNOTCALC, OPERATOR) VALUES( %d, :Reason,  :FromDate, :ToDate, :FromTime, :ToTime, "
    ":Comments, \"%s\", %d, :Operator)";
// The legitimacy text, 1 or 0 for "not counted"; then the second line with the row's ID.
inline constexpr Text kUpdateReasonSQL =
    "UPDATE REASON SET DATESTART =  :FromDate, DATEEND = :ToDate,  TIMESTART = :FromTime, TIMEEND "
    "= :ToTime,  REASON = :Reason, COMMENTS = :Comments, GOODTIME = \"%s\", BUTNOTCALC = %d, "
    "OPERATOR = :Operator";
inline constexpr Text kUpdateReasonWhereSQL = "WHERE ID = %d";
// The row's ID.
inline constexpr Text kDeleteReasonSQL = "DELETE FROM REASON  WHERE ID = %d";
// The row's ID: whether the row is still there.
inline constexpr Text kReasonExistsSQL = "SELECT ID FROM REASON WHERE ID = %d";

inline constexpr Text kParamFromDate = "FromDate";
inline constexpr Text kParamToDate = "ToDate";
inline constexpr Text kParamFromTime = "FromTime";
inline constexpr Text kParamToTime = "ToTime";
inline constexpr Text kParamReason = "Reason";
inline constexpr Text kParamComments = "Comments";
inline constexpr Text kParamOperator = "Operator";

// ---------------------------------------------------------------------------------------------
// The reasons window

// The employee's short name.
inline constexpr Text kReasonsWindowCaption = "[%s] - причины отсутствия";
inline constexpr Text kReasonsNoEmployee = "Не указан сотрудник!";
// The author of rows written while no operator is logged in.
inline constexpr Text kUnknownOperator = "Неизвестный пользователь";
inline constexpr Text kOperationOpenReasons = "Открытие таблицы причин отсутствия";

// Column titles of the reasons table.
inline constexpr Text kReasonsDateStart = "С даты";
inline constexpr Text kReasonsDateEnd = "По дату";
inline constexpr Text kReasonsTimeStart = "С";
inline constexpr Text kReasonsTimeEnd = "По";
inline constexpr Text kReasonsReason = "Причина";
inline constexpr Text kReasonsComments = "Комментарий";
inline constexpr Text kReasonsGoodTime = "Уважительная";
inline constexpr Text kReasonsButNotCalc = "Не учитывать";
inline constexpr Text kReasonsOperator = "Автор записи";
// How the dates of the table are shown.
inline constexpr Text kReasonsDateFormat = "dd.mm.yyyy";
// GoodTime set, and ButNotCalc not 0; and their opposites.
inline constexpr Text kReasonsYes = kButtonYes;
inline constexpr Text kReasonsNo = kButtonNo;

inline constexpr ActionText kActionAddReason = {"Добавить", "Добавить причину отсутствия"};
inline constexpr ActionText kActionEditReason = {"Изменить", "Изменить причину отсутствия"};
inline constexpr ActionText kActionDeleteReason = {"Удалить", "Удалить причину отсутствия"};

inline constexpr Text kDeleteReasonQuestion = "Вы уверены, что хотите удалить эту причину?";
inline constexpr Text kDeleteReasonCaption = "Безопасность данных";
// An edit or a delete whose row another operator has deleted meanwhile.
inline constexpr Text kReasonGoneOnEdit =
    "Эту причину отсутствия уже удалили на сервере: изменения не сохранены.";
inline constexpr Text kReasonGoneOnDelete = "Эту причину отсутствия уже удалили на сервере.";

// ---------------------------------------------------------------------------------------------
// The reason dialog

inline constexpr Text kReasonDialogCaption = "Причина отсутствия";
inline constexpr Text kReasonDialogDescription =
    "Укажите сведения о причине отсутствия на работе и если она уважительная, укажите это.";
inline constexpr Text kReasonFromLabel = "С";
inline constexpr Text kReasonToLabel = "по";
inline constexpr Text kReasonLabel = "Причина отсутствия (20 символов)";
inline constexpr Text kRemarkLabel = "Комментарий (255 символов)";
inline constexpr Text kCalcAsWorkTime = "Считать уважительной причиной";
inline constexpr Text kButNotCalculate = "Но не учитывать при рассчете";
inline constexpr Text kReasonHelpButton = "&Помощь";
inline constexpr Text kHelpReason = "Reason.htm";
inline constexpr Text kReasonTimeFormat = "HH:mm";
inline constexpr int kReasonMaxLength = 20;
inline constexpr int kRemarkMaxLength = 255;

inline constexpr Text kReasonDatesInverted = "Начальная дата больше конечной";
inline constexpr Text kReasonTooShort = "Длина интервала должна быть минимум минуту";
inline constexpr Text kReasonTimesInverted =
    "Время начала интервала не может быть больше конца интервала";
inline constexpr Text kReasonMissing = "Укажите причину отсутствия на работе";
// Characters the server cannot store (no form in its code page 1251, or NUL), named as below.
inline constexpr Text kReasonUnstorable =
    "В причине отсутствия есть знаки, которые сервер не может сохранить: %s";
inline constexpr Text kRemarkUnstorable =
    "В комментарии есть знаки, которые сервер не может сохранить: %s";
// A character seen, and its code as hexadecimal digits; a character not seen, by its code alone.
inline constexpr Text kUnstorableChar = "«%s» (U+%s)";
inline constexpr Text kUnstorableCode = "U+%s";
inline constexpr Text kUnstorableSeparator = ", ";

// ---------------------------------------------------------------------------------------------
// The receive-data dialog

inline constexpr Text kReceiveDataCaption = "Получение данных";

}  // namespace res
