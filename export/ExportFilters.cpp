#include "export/ExportFilters.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "model/ErrorText.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/Descriptor.h"
#include "platform/FormatSettings.h"
#include "platform/OwnFolder.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"

namespace exporting {

using platform::Format;
using reports::TReportInfo;

void ShowUnexpectedError(IExportHost& host, std::string_view operation,
                         const std::string& description) {
  host.ShowErrorBox(Format(res::kUnexpectedError, {operation, res::kMainWindowName, description}),
                    std::string(res::kCaptionError));
}

// ---------------------------------------------------------------------------------------------
// The template

namespace {

// Keeps the grid from following the walk; its controls come back however the export ends.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(platform::TDataSet& dataSet) : dataSet_(dataSet) {
    dataSet_.DisableControls();
  }
  ~TControlsDisabled() { dataSet_.EnableControls(); }
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  platform::TDataSet& dataSet_;
};

// The value of a field as its plain string conversion. Text fields are read in place; the other
// types are short and fit the scratch string's own storage.
std::string_view CellText(const platform::TField& field, std::string& scratch) {
  if (platform::IsStringType(field.DataType())) {
    std::string_view text;
    return field.GetText(text) ? text : std::string_view();
  }
  scratch = field.AsString();
  return scratch;
}

}  // namespace

void TPlainExportFilter::Export(reports::IDataInterface& source) {
  try {
    const std::shared_ptr<platform::TDataSet> dataSet = source.GetDataSet();
    if (!dataSet) return;  // a window without a table has nothing to export
    const TReportInfo info = source.GetReportInfo();
    const std::optional<std::vector<TExportColumn>> columns = Host().ChooseColumns(*dataSet);
    if (!columns) return;
    const TControlsDisabled controls(*dataSet);
    if (!BeginExport()) return;
    WriteTable(*dataSet, *columns, info);
  } catch (...) {
    ShowUnexpectedError(Host(), res::kOperationExport, model::CurrentExceptionText());
  }
}

void TPlainExportFilter::WriteTable(platform::TDataSet& dataSet,
                                    const std::vector<TExportColumn>& columns,
                                    const TReportInfo& info) {
  // From here on the data set goes back to its first record and EndExport runs, whatever
  // happens; the first failure is the one reported.
  std::exception_ptr failure;
  try {
    dataRows_ = dataSet.RecordCount();
    if (OnBeforeExport) OnBeforeExport(*this, info);
    BeginTable();

    // The exported fields: the visible ones whose chooser entry is checked. Hidden fields have
    // no entry, so the k-th entry belongs to the k-th visible field.
    std::vector<const platform::TField*> fields;
    size_t k = 0;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
      const platform::TField& field = dataSet.Fields(i);
      if (!field.Visible) continue;
      if (k < columns.size() && columns[k].Checked) {
        WriteHeaderCell(columns[k].Header);
        fields.push_back(&field);
      }
      ++k;
    }
    EndRow();

    std::string scratch;
    dataSet.First();
    while (!dataSet.Eof()) {
      for (const platform::TField* field : fields) WriteCell(CellText(*field, scratch));
      EndRow();
      dataSet.Next();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    dataSet.First();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!failure) {
    try {
      EndTable();
      if (OnAfterExport) OnAfterExport(*this, info);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  SetExportFailed(failure != nullptr);
  try {
    EndExport();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------------
// Output files

void TExportFile::Create(const std::string& path) {
  path_ = path;
  if (!file_.Open(path))
    throw std::runtime_error(Format(res::kExportFileCreateFailed, {path, file_.Error()}));
  open_ = true;
  buffer_.clear();
  buffer_.reserve(kFlushSize + 4096);
}

void TExportFile::WriteText(std::string_view text, const TEscapes* escapes) {
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (escapes && !escapes->For[byte].empty())
        buffer_.append(escapes->For[byte]);
      else
        buffer_.push_back(static_cast<char>(byte));
      ++pos;
      continue;
    }
    const int code = platform::UnicodeToCp1251(platform::Utf8Next(text, pos));
    buffer_.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  if (buffer_.size() >= kFlushSize) Flush();
}

void TExportFile::Flush() {
  if (!open_ || buffer_.empty()) return;
  if (!file_.Write(buffer_)) WriteFailed();
  buffer_.clear();
}

void TExportFile::Close() {
  if (!open_) return;
  Flush();
  open_ = false;
  if (!file_.Commit()) WriteFailed();
}

void TExportFile::Discard() {
  open_ = false;
  buffer_.clear();
  file_.Discard();
}

void TExportFile::WriteFailed() {
  throw std::runtime_error(Format(res::kExportFileWriteFailed, {path_, file_.Error()}));
}

TSplitPattern::TSplitPattern(std::string_view pattern) {
  const size_t at = pattern.find("%s");
  if (at == std::string_view::npos || pattern.find('%', at + 2) != std::string_view::npos ||
      pattern.substr(0, at).find('%') != std::string_view::npos)
    throw std::invalid_argument("a cell pattern needs exactly one %s: " + std::string(pattern));
  Before = pattern.substr(0, at);
  After = pattern.substr(at + 2);
}

// ---------------------------------------------------------------------------------------------
// The file formats

bool TFileExportFilter::BeginExport() {
  std::optional<std::string> name;
  try {
    name = Host().AskSaveFileName(dialog_);
  } catch (...) {
    return false;  // the dialog itself failed: the export ends without a word
  }
  // A cancelled dialog opens nothing: the export runs through and writes nothing.
  if (!name) return true;
  FFile.Create(*name);
  FFileName = *name;
  FOpened = true;
  WriteHead();
  return true;
}

void TFileExportFilter::EndExport() {
  if (!FOpened) return;
  if (ExportFailed()) {
    FFile.Discard();
    return;
  }
  try {
    WriteTail();
    FFile.Close();
  } catch (...) {
    FFile.Discard();
    throw;
  }
  Host().AddRecentDocument(FFileName);
}

namespace {

// RFC 4180: a quote inside a quoted value is doubled.
constexpr TEscapes kTextEscapes = [] {
  TEscapes e{};
  e.Set('"', "\"\"");
  return e;
}();

constexpr TEscapes kHtmlEscapes = [] {
  TEscapes e{};
  e.Set('&', "&amp;");
  e.Set('<', "&lt;");
  e.Set('>', "&gt;");
  e.Set('"', "&quot;");
  return e;
}();

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

}  // namespace

TExportToText::TExportToText(IExportHost& host)
    : TFileExportFilter(host, res::kSaveText),
      first_(res::kTextFirstCell),
      next_(res::kTextNextCell) {}

void TExportToText::WriteCell(std::string_view text) {
  if (!FOpened) return;
  const TSplitPattern& pattern = FFirstInRow ? first_ : next_;
  FFirstInRow = false;
  FFile.WriteText(pattern.Before);
  FFile.WriteText(text, &kTextEscapes);
  FFile.WriteText(pattern.After);
}

void TExportToText::EndRow() {
  if (FOpened) FFile.WriteText(res::kTextLineEnd);
  FFirstInRow = true;
}

void TExportToText::WriteTitle(std::string_view text) {
  if (!FOpened) return;
  FFile.WriteText(text);
  FFile.WriteText(res::kTextLineEnd);
}

TExportToHTML::TExportToHTML(IExportHost& host)
    : TFileExportFilter(host, res::kSaveHtml),
      title_(res::kHtmlTitle),
      headerFirst_(res::kHtmlHeaderFirst),
      headerNext_(res::kHtmlHeaderNext),
      cellFirst_(res::kHtmlCellFirst),
      cellNext_(res::kHtmlCellNext) {}

void TExportToHTML::WriteHead() {
  for (std::string_view line : res::kHtmlHead) {
    FFile.WriteText(line);
    FFile.WriteText(res::kHtmlLineEnd);
  }
}

void TExportToHTML::WriteTail() {
  for (std::string_view line : res::kHtmlTail) {
    FFile.WriteText(line);
    FFile.WriteText(res::kHtmlLineEnd);
  }
}

void TExportToHTML::WriteMarkup(const TSplitPattern& pattern, std::string_view text, bool empty) {
  FFile.WriteText(pattern.Before);
  if (empty)
    FFile.WriteText(res::kHtmlEmptyCell);
  else
    FFile.WriteText(text, &kHtmlEscapes);
  FFile.WriteText(pattern.After);
}

void TExportToHTML::WriteTitle(std::string_view text) {
  if (FOpened) WriteMarkup(title_, text, false);
}

void TExportToHTML::BeginTable() {
  if (!FOpened) return;
  FFile.WriteText(res::kHtmlTableStart);
  FFile.WriteText(res::kHtmlLineEnd);
}

void TExportToHTML::EndTable() {
  if (!FOpened) return;
  FFile.WriteText(res::kHtmlTableEnd);
  FFile.WriteText(res::kHtmlLineEnd);
}

void TExportToHTML::WriteHeaderCell(std::string_view text) {
  if (!FOpened) return;
  // A header counts as empty only without any character; a header of blanks stays.
  WriteMarkup(FFirstInRow ? headerFirst_ : headerNext_, text, text.empty());
  FFirstInRow = false;
}

void TExportToHTML::WriteCell(std::string_view text) {
  if (!FOpened) return;
  // A value of nothing but blanks and control characters shows an empty cell; any other value
  // is written untrimmed.
  WriteMarkup(FFirstInRow ? cellFirst_ : cellNext_, text, IsBlank(text));
  FFirstInRow = false;
}

void TExportToHTML::EndRow() {
  if (FOpened) {
    FFile.WriteText(res::kHtmlRowEnd);
    FFile.WriteText(res::kHtmlLineEnd);
  }
  FFirstInRow = true;
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet

namespace {

[[noreturn]] void WorkbookFailed(const std::string& path, const std::string& reason) {
  throw std::runtime_error(Format(res::kExportWorkbookFailed, {path, reason}));
}

// Turns a written workbook into a template: the one thing that differs is the content type of
// its workbook part. Empty when done, else why not.
std::string RewriteAsTemplate(const std::string& path) {
  constexpr std::string_view kTypes = "[Content_Types].xml";
  constexpr std::string_view kSheet =
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  constexpr std::string_view kTemplate =
      "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  if (!archive) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    return text;
  }
  const auto fail = [archive] {
    std::string text = zip_strerror(archive);
    zip_discard(archive);
    return text;
  };
  // A package without the workbook's content type is no workbook of ours: libzip has no reason
  // of its own to give for that.
  const auto notAWorkbook = [archive] {
    zip_discard(archive);
    return std::string(res::kExportWorkbookNoSheetType);
  };
  const zip_int64_t index = zip_name_locate(archive, std::string(kTypes).c_str(), 0);
  if (index < 0) return notAWorkbook();
  zip_stat_t st;
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) return fail();
  std::string types(static_cast<size_t>(st.size), '\0');
  zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (!part) return fail();
  const zip_int64_t read = zip_fread(part, types.data(), types.size());
  zip_fclose(part);
  if (read != static_cast<zip_int64_t>(types.size())) return fail();
  const size_t at = types.find(kSheet);
  if (at == std::string::npos) return notAWorkbook();
  types.replace(at, kSheet.size(), kTemplate);
  // The source takes the bytes over and frees them when the archive is written.
  void* bytes = std::malloc(types.size());
  if (!bytes) return std::strerror(ENOMEM);
  std::memcpy(bytes, types.data(), types.size());
  zip_source_t* source = zip_source_buffer(archive, bytes, types.size(), 1);
  if (!source) {
    std::free(bytes);
    return fail();
  }
  if (zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) != 0) {
    zip_source_free(source);
    return fail();
  }
  if (zip_close(archive) != 0) return fail();
  return {};
}

}  // namespace

std::string MakeTemplate(const std::string& path) {
  std::string failure = RewriteAsTemplate(path);
  if (!failure.empty()) ::unlink(path.c_str());
  return failure;
}

namespace {

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole digits without a leading zero ("0" alone is one), as a spreadsheet shows a number.
bool PlainDigits(std::string_view digits) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
  return digits.size() == 1 || digits[0] != '0';
}

int Digits(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

TTypedCell ReadAsTyped(std::string_view text) {
  using TKind = TTypedCell::TKind;
  // The general format shows at most 11 characters of a number before it turns to exponents.
  constexpr size_t kGeneralWidth = 11;
  const char decimal = platform::DefaultFormatSettings().DecimalSeparator;

  // H:MM, hours past 24 too.
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    const std::string_view hours = text.substr(0, colon), minutes = text.substr(colon + 1);
    if (hours.size() <= 4 && PlainDigits(hours) && minutes.size() == 2 && IsDigit(minutes[0]) &&
        IsDigit(minutes[1]) && Digits(minutes) < 60)
      return {TKind::Duration, (Digits(hours) * 60.0 + Digits(minutes)) / (24 * 60)};
    return {};
  }
  // dd.mm.yyyy of a day that exists, from 1 March 1900 on, where the spreadsheet's day numbers and
  // ours agree.
  if (text.size() == 10 && text[2] == '.' && text[5] == '.') {
    const std::string_view day = text.substr(0, 2), month = text.substr(3, 2), year = text.substr(6);
    const auto digits = [](std::string_view part) {
      return std::all_of(part.begin(), part.end(), IsDigit);
    };
    platform::TDateTime date = 0;
    if (digits(day) && digits(month) && digits(year) &&
        platform::TryEncodeDate(Digits(year), Digits(month), Digits(day), date) &&
        date >= platform::EncodeDate(1900, 3, 1))
      return {TKind::Date, date};
    return {};
  }
  // -?digits, then the decimal separator and digits that do not end in 0.
  if (text.empty() || text.size() > kGeneralWidth) return {};
  std::string_view number = text;
  if (number[0] == '-') number.remove_prefix(1);
  const size_t separator = number.find(decimal);
  const std::string_view whole = number.substr(0, separator);
  if (!PlainDigits(whole)) return {};
  std::string value(whole);
  if (separator != std::string_view::npos) {
    const std::string_view fraction = number.substr(separator + 1);
    if (fraction.empty() || !std::all_of(fraction.begin(), fraction.end(), IsDigit) ||
        fraction.back() == '0')
      return {};
    value += '.';
    value += fraction;
  } else if (text == "-0") {
    return {};  // shows as 0
  }
  return {TKind::Number, (text[0] == '-' ? -1 : 1) * std::strtod(value.c_str(), nullptr)};
}

TExportToExcel::TExportToExcel(IExportHost& host) : TPlainExportFilter(host) {}

TExportToExcel::~TExportToExcel() {
  if (FWorkbook) lxw_workbook_free(FWorkbook);
}

bool TExportToExcel::BeginExport() {
  try {
    // A file of its own, named so that the spreadsheet application knows its type.
    const std::string_view extension = AsTemplate ? kTemplateExtension : kWorkbookExtension;
    const std::string pattern = (Folder.empty() ? TemporaryFolder() : Folder) + "/report-XXXXXX" +
                                std::string(extension);
    std::string name = pattern;
    const int fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
    if (fd < 0)
      throw std::runtime_error(
          Format(res::kExportFileCreateFailed, {pattern, std::strerror(errno)}));
    ::close(fd);
    FPath = name;
    // Rows are written in order, so the library keeps one row in memory at a time.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    FWorkbook = workbook_new_opt(FPath.c_str(), &options);
    if (!FWorkbook) WorkbookFailed(FPath, std::strerror(errno));
    FSheet = workbook_add_worksheet(FWorkbook, nullptr);
    if (!FSheet) WorkbookFailed(FPath, std::strerror(errno));
    FDateFormat = workbook_add_format(FWorkbook);
    FDurationFormat = workbook_add_format(FWorkbook);
    if (!FDateFormat || !FDurationFormat) WorkbookFailed(FPath, std::strerror(errno));
    format_set_num_format(FDateFormat, kDateFormat);
    format_set_num_format(FDurationFormat, kDurationFormat);
  } catch (const std::exception&) {
    if (FWorkbook) lxw_workbook_free(FWorkbook);
    FWorkbook = nullptr;
    FSheet = nullptr;
    if (!FPath.empty()) ::unlink(FPath.c_str());
    // The two boxes of a spreadsheet that cannot be started: the cause, then the failure.
    ShowUnexpectedError(Host(), res::kOperationCreateObject, model::CurrentExceptionText());
    Host().ShowErrorBox(std::string(res::kExcelStartFailed), std::string(res::kCaptionError));
    return false;
  }
  return true;
}

void TExportToExcel::BeginTable() {
  // The titles stand above; the header row and the data follow.
  const int64_t rows = static_cast<int64_t>(FRow) - 1 + 1 + DataRows();
  if (rows > kSheetRows)
    throw std::runtime_error(Format(res::kExcelTooManyRows, {rows, kSheetRows}));
}

void TExportToExcel::CheckWritten(int error) {
  if (error != LXW_NO_ERROR) WorkbookFailed(FPath, lxw_strerror(static_cast<lxw_error>(error)));
}

namespace {

// Whether text holds the workbook format's escape of one character, "_xHHHH_", at pos.
bool EscapeAt(std::string_view text, size_t pos) {
  if (pos + 7 > text.size() || text[pos] != '_' || (text[pos + 1] != 'x' && text[pos + 1] != 'X') ||
      text[pos + 6] != '_')
    return false;
  for (size_t i = pos + 2; i < pos + 6; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

}  // namespace

bool SheetText(std::string_view text, std::string& out) {
  out.clear();
  size_t units = 0;        // UTF-16 units of the text as stored
  size_t fitting = 0;      // bytes of out that leave room for the mark of a cut
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '_' && EscapeAt(text, pos)) {
      // The escape's own underscore, escaped: the sheet shows the seven characters as they are.
      out += "_x005F_";
      units += 7;
      ++pos;
    } else if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
      // A control character would vanish (a NUL would end the text): its picture shows instead.
      platform::AppendUtf8(out, byte == 0x7F ? U'\u2421' : U'\u2400' + byte);
      ++units;
      ++pos;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++units;
      ++pos;
    } else {
      const char32_t code = platform::Utf8Next(text, pos);
      platform::AppendUtf8(out, code);
      units += code > 0xFFFF ? 2 : 1;
    }
    if (units <= kSheetCellChars - 1) fitting = out.size();
  }
  if (units <= kSheetCellChars) return true;
  out.resize(fitting);
  platform::AppendUtf8(out, U'\u2026');
  return false;
}

void TExportToExcel::PutCell(int32_t row, int32_t col, std::string_view text) {
  if (!SheetText(text, FValue)) {
    char cell[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(cell, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(col - 1));
    Host().ProtocolWarning(Format(res::kExcelCellCut, {std::string_view(cell), kSheetCellChars}));
  }
  CheckWritten(worksheet_write_string(FSheet, static_cast<lxw_row_t>(row - 1),
                                      static_cast<lxw_col_t>(col - 1), FValue.c_str(), nullptr));
}

void TExportToExcel::PutTyped(int32_t row, int32_t col, std::string_view text) {
  const TTypedCell cell = ReadAsTyped(text);
  lxw_format* format = nullptr;
  switch (cell.Kind) {
    case TTypedCell::TKind::Text:
      PutCell(row, col, text);
      return;
    case TTypedCell::TKind::Number:
      break;
    case TTypedCell::TKind::Date:
      format = FDateFormat;
      break;
    case TTypedCell::TKind::Duration:
      format = FDurationFormat;
      break;
  }
  CheckWritten(worksheet_write_number(FSheet, static_cast<lxw_row_t>(row - 1),
                                      static_cast<lxw_col_t>(col - 1), cell.Value, format));
  // The typed texts are ASCII: their bytes are their characters.
  const size_t column = static_cast<size_t>(col - 1);
  if (FTypedWidths.size() <= column) FTypedWidths.resize(column + 1);
  FTypedWidths[column] = std::max(FTypedWidths[column], text.size());
}

void TExportToExcel::WidenColumns() {
  // A number or date wider than its column shows as "###"; the default column holds 8 digits.
  constexpr size_t kDefaultDigits = 8;
  // The library refuses only columns beyond the sheet, which a written cell never is.
  for (size_t c = 0; c < FTypedWidths.size(); ++c) {
    if (FTypedWidths[c] <= kDefaultDigits) continue;
    worksheet_set_column(FSheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         static_cast<double>(FTypedWidths[c]) + 2, nullptr);
  }
}

void TExportToExcel::WriteTitle(std::string_view text) {
  if (FWorkbook) PutCell(FRow, 1, text);
  ++FRow;
}

void TExportToExcel::WriteHeaderCell(std::string_view text) {
  if (FWorkbook) PutCell(FRow, FCol, text);
  ++FCol;
}

void TExportToExcel::WriteCell(std::string_view text) {
  if (FWorkbook) PutTyped(FRow, FCol, text);
  ++FCol;
}

void TExportToExcel::EndRow() {
  ++FRow;
  FCol = 1;
}

void TExportToExcel::EndExport() {
  if (!FWorkbook) return;
  if (!ExportFailed()) WidenColumns();
  lxw_workbook* workbook = FWorkbook;
  FWorkbook = nullptr;
  FSheet = nullptr;
  if (ExportFailed()) {
    // Half a table is not handed over.
    lxw_workbook_free(workbook);
    ::unlink(FPath.c_str());
    return;
  }
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    ::unlink(FPath.c_str());
    WorkbookFailed(FPath, lxw_strerror(error));
  }
  if (AsTemplate) {
    if (const std::string failure = MakeTemplate(FPath); !failure.empty())
      WorkbookFailed(FPath, failure);
  }
  // In the program's own folder, which a later start clears of the workbooks nobody saved.
  if (!Folder.empty()) RecordWrittenWorkbook(FPath);
  if (!Host().OpenDocument(FPath))
    throw std::runtime_error(Format(res::kExportOpenFailed, {FPath}));
}

namespace {

using platform::TDescriptor;

// The workbook folder under the cache folder (see OwnWorkbookFolder), or -1.
int OpenWorkbookFolder(const std::filesystem::path& cache) {
  std::string why;
  return platform::OpenOwnFolder(cache, kWorkbookFolderNames, why);
}

}  // namespace

std::filesystem::path OwnWorkbookFolder(const std::filesystem::path& cache) {
  const TDescriptor folder(OpenWorkbookFolder(cache));
  if (folder.fd < 0) return {};
  std::filesystem::path path = cache;
  for (const char* name : kWorkbookFolderNames) path /= name;
  return path;
}

namespace {

constexpr std::string_view kWorkbookPrefix = "report-";
constexpr std::string_view kRecordSuffix = ".written";

bool IsWorkbookName(std::string_view name) {
  return name.starts_with(kWorkbookPrefix) &&
         (name.ends_with(kWorkbookExtension) || name.ends_with(kTemplateExtension));
}

// The record of a workbook beside it: ".<workbook>.written".
std::string RecordName(std::string_view workbook) {
  return "." + std::string(workbook) + std::string(kRecordSuffix);
}

// What identifies the workbook as written: its file, size and time of last change, to the
// nanosecond. A spreadsheet that saves it changes at least one of them.
std::string WrittenState(const struct stat& st) {
  return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
         std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + "\n";
}

// The record's text, read without following a link; empty when there is none.
std::string ReadRecord(int folder, const std::string& name) {
  const TDescriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.fd < 0) return {};
  char text[128];
  const ssize_t n = ::read(fd.fd, text, sizeof text);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

bool OlderThan(const struct stat& st, std::chrono::system_clock::time_point now,
               std::chrono::seconds maxAge) {
  return now - std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec)) >
         maxAge;
}

}  // namespace

bool RecordWrittenWorkbook(const std::filesystem::path& workbook) {
  // By name inside the folder, as the clean-up reads and removes them: whatever stands at the
  // record's name, a link too, is replaced, never followed.
  const TDescriptor folder(
      ::open(workbook.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) return false;
  const std::string name = workbook.filename().string();
  struct stat st {};
  if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return false;
  platform::TAtomicFile record;
  return record.OpenAt(folder.fd, RecordName(name)) && record.Write(WrittenState(st)) &&
         record.Commit();
}

void RemoveOldWorkbooks(const std::filesystem::path& cache, std::chrono::seconds maxAge) {
  const TDescriptor folder(OpenWorkbookFolder(cache));
  if (folder.fd < 0) return;
  // The listing reads through a descriptor of its own; the removals go by name inside the folder.
  DIR* listing = ::fdopendir(::dup(folder.fd));
  if (!listing) return;
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    struct stat st {};
    if (::fstatat(folder.fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        !OlderThan(st, now, maxAge))
      continue;
    if (IsWorkbookName(name)) {
      // Only a workbook exactly as the program wrote it: one the user saved (or any the program
      // has no record of) is the user's.
      const std::string record = RecordName(name);
      if (ReadRecord(folder.fd, record) != WrittenState(st)) continue;
      if (::unlinkat(folder.fd, entry->d_name, 0) == 0) ::unlinkat(folder.fd, record.c_str(), 0);
    } else if (name.starts_with(".") && name.ends_with(kRecordSuffix)) {
      // The record of a workbook the user removed himself.
      const std::string_view workbook =
          name.substr(1, name.size() - 1 - kRecordSuffix.size());
      struct stat gone {};
      if (IsWorkbookName(workbook) &&
          ::fstatat(folder.fd, std::string(workbook).c_str(), &gone, AT_SYMLINK_NOFOLLOW) != 0 &&
          errno == ENOENT)
        ::unlinkat(folder.fd, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

// ---------------------------------------------------------------------------------------------
// Titles

void WriteExportTitles(TAbstractExportFilter& sender, const TReportInfo& info) {
  sender.WriteTitle(Format(res::kExportTitlePeriod,
                           {platform::DateToStr(info.DateFrom), platform::DateToStr(info.DateTo)}));
  sender.WriteTitle(info.FirmName.empty() ? std::string(res::kExportTitleAllFirms)
                                          : Format(res::kExportTitleFirm, {info.FirmName}));
  sender.WriteTitle(info.DepartmentName.empty()
                        ? std::string(res::kExportTitleAllDepartments)
                        : Format(res::kExportTitleDepartment, {info.DepartmentName}));
}

}  // namespace exporting
