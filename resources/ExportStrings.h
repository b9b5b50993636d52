#pragma once
// Every text of the export filters, once: the file formats' fixed parts, the save dialogs, the
// column chooser, the export titles and the failure messages. Texts with arguments keep their
// positional markers; the cell patterns hold exactly one %s, which the writers split once into the
// text before and after the value.
#include <string_view>

namespace res {

using Text = std::string_view;

// ---------------------------------------------------------------------------------------------
// Export titles (written before the table by the main window's export actions)

inline constexpr Text kExportTitlePeriod = "За период с %s по %s";
inline constexpr Text kExportTitleFirm = "По фирме %s";
inline constexpr Text kExportTitleAllFirms = "По всем фирмам";
inline constexpr Text kExportTitleDepartment = "По отделу %s";
inline constexpr Text kExportTitleAllDepartments = "По всем отделам";

// ---------------------------------------------------------------------------------------------
// Save dialogs: the filter as pairs of description and pattern separated by "|", the proposed
// file name and the extension added to a name without one.

struct SaveDialogText {
  Text Filter;
  Text FileName;
  Text DefaultExt;
};
inline constexpr SaveDialogText kSaveText = {"Текстовые файлы|*.txt|Все файлы|*.*", "report.txt",
                                             "txt"};
inline constexpr SaveDialogText kSaveHtml = {"ФАйлы HTML (*.htm)|*.htm|Все файлы (*.*)|*.*",
                                             "Report.htm", "htm"};

// ---------------------------------------------------------------------------------------------
// Text format: code page 1251, CR LF line ends, every value between double quotes.

inline constexpr Text kTextLineEnd = "\r\n";
inline constexpr Text kTextFirstCell = "\"%s\"";
inline constexpr Text kTextNextCell = ", \"%s\"";

// ---------------------------------------------------------------------------------------------
// HTML format: code page 1251; each literal is written as it stands (\r\n included).

// The head, one line each, every line followed by CR LF.
inline constexpr Text kHtmlHead[] = {
    "<html>",
    "<head>",
    "<title>Отчет</title>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
    "</head>",
    "<body>",
};
inline constexpr Text kHtmlTail[] = {"</body>", "</html>"};
inline constexpr Text kHtmlLineEnd = "\r\n";
inline constexpr Text kHtmlTitle = "<p bgcolor=\"#FFFFCC\">%s</p>\r\n";
inline constexpr Text kHtmlTableStart = "<table  border=\"1\">";  // then CR LF
inline constexpr Text kHtmlTableEnd = "</table>";                 // then CR LF
inline constexpr Text kHtmlHeaderFirst = "<tr><th  align=\"center\" bgcolor=\"#66FF66\">%s</th>";
inline constexpr Text kHtmlHeaderNext = "<th  align=\"center\" bgcolor=\"#66FF66\">%s</th>";
inline constexpr Text kHtmlCellFirst = "<tr><td align=\"center\" bgcolor=\"#FFFFCC\">%s</td>\r\n";
inline constexpr Text kHtmlCellNext = "<td align=\"center\" bgcolor=\"#FFFFCC\">%s</td>\r\n";
// An empty header or a blank value stands in the cell as this.
inline constexpr Text kHtmlEmptyCell = "&nbsp;";
inline constexpr Text kHtmlRowEnd = "  </tr>\r\n";  // then CR LF

// ---------------------------------------------------------------------------------------------
// Column chooser

inline constexpr Text kExportDialogCaption = "Настройка эскпорта";
inline constexpr Text kExportDialogPrompt =
    "Укажите необходимые для экспорта колонки отчёта и заголовки соответствующих колонок ";
inline constexpr Text kExportDialogListLabel = "Необходимые столбцы";
inline constexpr Text kExportColumnHeader = "Заголовок в отчете";
inline constexpr Text kExportColumnField = "Поле в таблице";
inline constexpr Text kExportNoColumns = "Не выбрана ни одно поле для экспорта";
inline constexpr Text kExportNoColumnsCaption = "Экспорт";

// ---------------------------------------------------------------------------------------------
// Failures

// The operation named in the unexpected-error box of a failed export.
inline constexpr Text kOperationExport = "Экспорт отчёта";
// The operation named when the spreadsheet cannot be started.
inline constexpr Text kOperationCreateObject = "Создать или получить объект";
inline constexpr Text kExcelStartFailed =
    "Не удалось экспортировать отчет в Microsoft Excel\n\rОписание ошибки: Не удалось запустить "
    "приложение";
// Descriptions of file and workbook failures: the file's name, then the system's reason.
inline constexpr Text kExportFileCreateFailed = "Не удалось создать файл \"%s\": %s";
inline constexpr Text kExportFileWriteFailed = "Не удалось записать файл \"%s\": %s";
inline constexpr Text kExportWorkbookFailed = "Ошибка книги \"%s\": %s";
// Why a written workbook could not be turned into a template: its package does not name the
// workbook's content type.
inline constexpr Text kExportWorkbookNoSheetType = "файл не является книгой Microsoft Excel";
inline constexpr Text kExportOpenFailed = "Не удалось открыть файл \"%s\" в программе по умолчанию";
// A text cut to fit its cell: the cell (as "C12"), then the characters a cell holds.
inline constexpr Text kExcelCellCut =
    "Текст ячейки %s длиннее %d символов: в книге Microsoft Excel он обрезан";
// The rows the export needs (titles and header included), then the rows of a sheet.
inline constexpr Text kExcelTooManyRows =
    "Отчёт не поместится на лист Microsoft Excel: вместе с заголовками в нём %d строк, а лист "
    "вмещает не больше %d. Выберите меньший период или меньше сотрудников.";

}  // namespace res
