#pragma once
// Export of a report window's result table to a text file, an HTML file or a spreadsheet
// workbook. One template (TPlainExportFilter::Export) asks which columns to export under which
// headers, writes the titles, a header row and one row per record; the formats differ only in the
// eight small writing operations. Everything the user sees or the desktop does (the column
// chooser, the save dialog, message boxes, opening a file, the recent-documents list) goes through
// IExportHost, so the writing core is free of windows and runs in tests and benchmarks as it is.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "reports/ReportContract.h"
#include "resources/ExportStrings.h"

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_format lxw_format;

namespace exporting {

// One visible column of the table as the chooser left it: the header to write and whether the
// column is exported.
struct TExportColumn {
  std::string Header;
  bool Checked = true;
};

// What an export asks of the desktop.
class IExportHost {
 public:
  virtual ~IExportHost() = default;
  // The column chooser over the data set's visible fields, in field order: one entry per visible
  // field, or nothing when the user cancels.
  virtual std::optional<std::vector<TExportColumn>> ChooseColumns(platform::TDataSet& dataSet) = 0;
  // The save dialog (it asks before overwriting): the chosen path, or nothing when the user
  // cancels.
  virtual std::optional<std::string> AskSaveFileName(const res::SaveDialogText& dialog) = 0;
  // A modal box with the error icon and an OK button.
  virtual void ShowErrorBox(const std::string& text, const std::string& caption) = 0;
  // Opens the file with the desktop's default application for its type; false when none did.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Adds an exported file to the desktop's recent documents, when the desktop keeps such a list.
  virtual void AddRecentDocument(const std::string& path) = 0;
  // A warning line for the protocol: something the user should know that does not stop the
  // export.
  virtual void ProtocolWarning(const std::string& text) = 0;
};

// The unexpected-error box of the desktop: the operation, the window and the description.
void ShowUnexpectedError(IExportHost& host, std::string_view operation,
                         const std::string& description);

class TAbstractExportFilter;
using TExportEvent =
    std::function<void(TAbstractExportFilter& sender, const reports::TReportInfo& info)>;

class TAbstractExportFilter {
 public:
  explicit TAbstractExportFilter(IExportHost& host) : host_(host) {}
  virtual ~TAbstractExportFilter() = default;
  TAbstractExportFilter(const TAbstractExportFilter&) = delete;
  TAbstractExportFilter& operator=(const TAbstractExportFilter&) = delete;

  // False gives the export up. A failure that the user must hear of is thrown.
  virtual bool BeginExport() = 0;
  virtual void BeginTable() = 0;
  virtual void EndTable() = 0;
  // Runs once after a successful BeginExport, whatever happened since; when ExportFailed() the
  // filter discards what it wrote instead of handing it over.
  virtual void EndExport() = 0;
  virtual void WriteHeaderCell(std::string_view text) = 0;
  virtual void WriteCell(std::string_view text) = 0;
  virtual void EndRow() = 0;
  virtual void WriteTitle(std::string_view text) = 0;
  // Runs the whole export against a report window; every failure ends in one message box.
  virtual void Export(reports::IDataInterface& source) = 0;

  // Fired after BeginExport, before the table (the main window writes the titles here) ...
  TExportEvent OnBeforeExport;
  // ... and after EndTable.
  TExportEvent OnAfterExport;

 protected:
  IExportHost& Host() { return host_; }
  bool ExportFailed() const { return exportFailed_; }
  void SetExportFailed(bool failed) { exportFailed_ = failed; }

 private:
  IExportHost& host_;
  bool exportFailed_ = false;
};

// The export template; the writing operations stay to the formats.
class TPlainExportFilter : public TAbstractExportFilter {
 public:
  using TAbstractExportFilter::TAbstractExportFilter;
  void Export(reports::IDataInterface& source) override;

 protected:
  // The data rows this export writes, counted before the titles.
  int DataRows() const { return dataRows_; }

 private:
  void WriteTable(platform::TDataSet& dataSet, const std::vector<TExportColumn>& columns,
                  const reports::TReportInfo& info);
  int dataRows_ = 0;
};

// Bytes written in place of single characters of a value: an entry per ASCII character, empty
// for the characters written as they are.
struct TEscapes {
  std::string_view For[128];
  constexpr void Set(unsigned char c, std::string_view text) { For[c] = text; }
};

// An output file written through a buffer of our own: values are encoded as code page 1251 and
// escaped straight into it, so a cell costs no allocation. The bytes go to a new file beside the
// chosen one, which takes its name only once complete (platform::TAtomicFile): a file the user
// had keeps its bytes until then. A failed create or write throws with the file's name and the
// system's reason; Discard removes the new file and nothing else.
class TExportFile {
 public:
  TExportFile() = default;
  TExportFile(const TExportFile&) = delete;
  TExportFile& operator=(const TExportFile&) = delete;

  void Create(const std::string& path);
  // Encodes UTF-8 text as code page 1251 (a character without a 1251 form becomes '?'); with
  // escapes, the listed characters are written as their replacements.
  void WriteText(std::string_view text, const TEscapes* escapes = nullptr);
  void Close();    // writes what is buffered and puts the file in place; throws on a failure
  void Discard();  // after a failure: gives the new file up without a word

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  void Flush();
  [[noreturn]] void WriteFailed();
  platform::TAtomicFile file_;
  bool open_ = false;
  std::string path_;
  std::string buffer_;
};

// A pattern of the string table with exactly one %s, split into the text around the value.
struct TSplitPattern {
  std::string_view Before;
  std::string_view After;
  explicit TSplitPattern(std::string_view pattern);
};

// What the two file formats share: the save dialog, the file and the recent-documents entry.
class TFileExportFilter : public TPlainExportFilter {
 public:
  TFileExportFilter(IExportHost& host, const res::SaveDialogText& dialog)
      : TPlainExportFilter(host), dialog_(dialog) {}

  bool BeginExport() override;
  void EndExport() override;

 protected:
  virtual void WriteHead() {}
  virtual void WriteTail() {}

  TExportFile FFile;
  bool FOpened = false;
  bool FFirstInRow = true;
  std::string FFileName;

 private:
  const res::SaveDialogText& dialog_;
};

// Quoted comma-separated values, one line per row, titles as plain lines.
class TExportToText : public TFileExportFilter {
 public:
  explicit TExportToText(IExportHost& host);
  void BeginTable() override {}
  void EndTable() override {}
  void WriteHeaderCell(std::string_view text) override { WriteCell(text); }
  void WriteCell(std::string_view text) override;
  void EndRow() override;
  void WriteTitle(std::string_view text) override;

 private:
  TSplitPattern first_, next_;
};

// A page with the titles as paragraphs and the table.
class TExportToHTML : public TFileExportFilter {
 public:
  explicit TExportToHTML(IExportHost& host);
  void BeginTable() override;
  void EndTable() override;
  void WriteHeaderCell(std::string_view text) override;
  void WriteCell(std::string_view text) override;
  void EndRow() override;
  void WriteTitle(std::string_view text) override;

 protected:
  void WriteHead() override;
  void WriteTail() override;

 private:
  void WriteMarkup(const TSplitPattern& pattern, std::string_view text, bool empty);
  TSplitPattern title_, headerFirst_, headerNext_, cellFirst_, cellNext_;
};

// A value as a spreadsheet takes it when it is typed into a cell, kept only where the cell then
// shows the same text again: a whole or decimal number (decimal separator ",", as the window
// writes them) as a number, a date dd.mm.yyyy as a date, a duration or time of day H:MM (hours
// past 24 too) as a time value; anything else stays text. So "007", "0,50", "08:00", "+5", "-0"
// and a date that does not exist stay text, since a spreadsheet would show them otherwise.
struct TTypedCell {
  enum class TKind { Text, Number, Date, Duration };
  TKind Kind = TKind::Text;
  double Value = 0;  // the number; the date's day number; the duration in days
};
TTypedCell ReadAsTyped(std::string_view text);

// The characters a worksheet cell holds.
inline constexpr size_t kSheetCellChars = 32767;

// A text as a workbook cell is to hold it so that a spreadsheet shows the window's text: the
// format's escape of a character ("_x000D_") is itself escaped, so that it shows as it is; a
// control character, which would show as nothing (a NUL would end the text), becomes its picture
// (U+2400 and on; a tab, line feed and carriage return stay); invalid UTF-8 becomes U+FFFD. A text
// longer than a cell holds (counted as stored, in UTF-16 units, so an escaped underscore
// "_x005F_" counts 7) is cut and ends with "…"; false then.
bool SheetText(std::string_view text, std::string& out);

// A new workbook: titles in column 1 from row 1, then the header row and the data. Titles and
// headers are text; each data value goes in as ReadAsTyped takes it, numbers in the general
// format, dates as dd.mm.yyyy, durations as [h]:mm, so that the spreadsheet can total them and
// shows every cell as the window does; columns of dates and long numbers widen for them. It is
// written to a file of its own in Folder and opened with the desktop's default application for
// spreadsheets, which takes it over. A table the sheet cannot hold is refused before its first row
// is written; a text longer than a cell holds is cut (SheetText) and one protocol line names the
// cell.
class TExportToExcel : public TPlainExportFilter {
 public:
  // The rows of a worksheet.
  static constexpr int kSheetRows = 1048576;

  explicit TExportToExcel(IExportHost& host);
  ~TExportToExcel() override;

  bool BeginExport() override;
  void EndExport() override;
  void BeginTable() override;
  void EndTable() override {}
  void WriteHeaderCell(std::string_view text) override;
  void WriteCell(std::string_view text) override;
  void EndRow() override;
  void WriteTitle(std::string_view text) override;

  // The date and duration formats of the cells.
  static constexpr const char* kDateFormat = "dd.mm.yyyy";
  static constexpr const char* kDurationFormat = "[h]:mm";

  // The folder the workbook is made in (the program's own, see RemoveOldWorkbooks); the
  // system's temporary folder unless set.
  std::string Folder;
  // Written as a template (.xltx), which a spreadsheet application that takes templates opens as
  // a new, unnamed document: saving it asks for a name and a place, so the user never saves into
  // the program's folder. For an application that takes templates only.
  bool AsTemplate = false;
  // The workbook's file once BeginExport has made it.
  const std::string& WorkbookPath() const { return FPath; }

 private:
  void PutCell(int32_t row, int32_t col, std::string_view text);
  void PutTyped(int32_t row, int32_t col, std::string_view text);
  void CheckWritten(int error);
  // Columns holding typed values as wide as their longest one needs.
  void WidenColumns();

  lxw_workbook* FWorkbook = nullptr;
  lxw_worksheet* FSheet = nullptr;
  lxw_format* FDateFormat = nullptr;
  lxw_format* FDurationFormat = nullptr;
  std::vector<size_t> FTypedWidths;  // characters of the longest typed value, by column
  int32_t FRow = 1;
  int32_t FCol = 1;
  std::string FPath;
  std::string FValue;  // the current value with its terminator, reused for every cell
};

// Turns the workbook at path, as TExportToExcel wrote it, into a template (.xltx) in place: only
// the content type of its workbook part changes. Empty when done; else the reason (libzip's, or
// res::kExportWorkbookNoSheetType for a package that names no workbook part), and the file is
// removed where its folder allows, with libzip's temporary file.
std::string MakeTemplate(const std::string& path);

// The program's own folder for the workbooks it hands to the spreadsheet application:
// <cache>/worktime/workbooks, each of the two used only as a folder of the program's own
// (platform::OpenOwnFolder). Empty when there is none: the workbooks then go to the temporary
// folder.
inline constexpr const char* kWorkbookFolderNames[] = {"worktime", "workbooks"};
std::filesystem::path OwnWorkbookFolder(const std::filesystem::path& cache);

// The extensions of a workbook the program writes: an ordinary one, and a template, which a
// spreadsheet application opens as a new, unnamed document.
inline constexpr std::string_view kWorkbookExtension = ".xlsx";
inline constexpr std::string_view kTemplateExtension = ".xltx";

// Records beside a workbook the program wrote in its own folder what identifies it as written
// (".<name>.written": its file, size and time of last change), so that a later start can tell a
// workbook the user saved from one nobody touched. The record is written by its name inside the
// workbook's folder: a link of that name is replaced, never followed. False when it could not be
// recorded; the workbook is then never removed, and neither is one without a record (written by
// an earlier version of the program).
bool RecordWrittenWorkbook(const std::filesystem::path& workbook);

// Workbooks handed to the spreadsheet application stay in their folder while it may still have
// them open. Removes the workbooks of earlier exports from the program's own folder under the
// cache folder ("report-*.xlsx" and "report-*.xltx", regular files) that were last written more
// than maxAge ago and are still exactly as the program recorded them, each by its name inside the
// folder opened as above, so nothing is ever removed through a link; a workbook the user saved
// there, or one without a record, stays, and so does anything that cannot be removed, silently.
// A record whose workbook the user removed goes too.
inline constexpr std::chrono::hours kWorkbookKeepTime{24};
void RemoveOldWorkbooks(const std::filesystem::path& cache, std::chrono::seconds maxAge);

// The main window's three titles: the period, the firm and the department.
void WriteExportTitles(TAbstractExportFilter& sender, const reports::TReportInfo& info);

}  // namespace exporting
