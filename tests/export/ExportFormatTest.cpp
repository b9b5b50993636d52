// The three file formats: the exact bytes of a small text and HTML export, every format read back
// by a real reader (Python's csv, its HTML parser and a browser when one is installed, openpyxl and
// LibreOffice for the workbook, whose cells are typed as a spreadsheet reads the window's texts),
// and the failures that must reach the user once and leave no half file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "common/ChildProcess.h"
#include "common/FileSizeLimit.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "reports/LaunchSettings.h"
#include "resources/AppStrings.h"
#include "resources/ExportStrings.h"

namespace exporttest {
namespace {

using exporting::TExportToExcel;
using exporting::TExportToHTML;
using exporting::TExportToText;
using platform::Variant;
using testcommon::ColumnDef;
using testcommon::FakeReportData;

Variant S(const char* text) { return Variant::String(text); }
Variant I(int32_t value) { return Variant::Integer(value); }

// A report window with the awkward values: quotes, commas, "<" and "&", Cyrillic (ё and Ё
// included), values with outer blanks, and empty cells; the ID column is hidden.
void LoadAwkwardReport(FakeReportData& window) {
  testcommon::LoadRows(*window.Table,
                       {{"ID", platform::ftInteger},
                        {"EMPLOYEE", platform::ftString, 60},
                        {"TIMENUMBER", platform::ftInteger},
                        {"DEPARTMENT", platform::ftString, 60},
                        {"DAYDATE", platform::ftDate},
                        {"PERFECTED", platform::ftString, 10}},
                       {
                           {I(1), S("Иванов \"Ваня\" И.И."), I(17), S("Склад <№1> & двор"),
                            Variant::DateTime(platform::EncodeDate(2024, 3, 1)), S("8:00")},
                           {I(2), S("Петров, Пётр"), {}, {}, {}, S(" 7:30 ")},
                           {I(3), S("O'Brien a,b \"c\""), I(0), S("Ёлка</td><b>"),
                            Variant::DateTime(platform::EncodeDate(2024, 3, 31)), S("\"")},
                       });
  platform::TDataSet& t = *window.Table;
  t.FieldByName("ID").Visible = false;
  t.FieldByName("EMPLOYEE").SetDisplayLabel("Сотрудник");
  t.FieldByName("TIMENUMBER").SetDisplayLabel("Таб. №");
  t.FieldByName("DEPARTMENT").SetDisplayLabel("Отдел & <цех>");
  t.FieldByName("DAYDATE").SetDisplayLabel("Дата");
  t.FieldByName("PERFECTED").SetDisplayLabel("Время, ч");
  window.Info = {reports::PeriodDateFrom(platform::EncodeDate(2024, 3, 1)),
                 reports::PeriodDateTo(platform::EncodeDate(2024, 3, 31)), "ООО \"Ромашка\" & Co",
                 ""};
}

const ReadBack kAwkwardExpected = {
    {"За период с 01.03.2024 по 31.03.2024", "По фирме ООО \"Ромашка\" & Co", "По всем отделам"},
    {
        {"Сотрудник", "Таб. №", "Отдел & <цех>", "Дата", "Время, ч"},
        {"Иванов \"Ваня\" И.И.", "17", "Склад <№1> & двор", "01.03.2024", "8:00"},
        {"Петров, Пётр", "", "", "", " 7:30 "},
        {"O'Brien a,b \"c\"", "0", "Ёлка</td><b>", "31.03.2024", "\""},
    },
    {},
    {},
    {}};

void ExpectReadBack(const ReadBack& got, const ReadBack& expected) {
  EXPECT_EQ(got.Titles, expected.Titles);
  ASSERT_EQ(got.Rows.size(), expected.Rows.size());
  for (size_t r = 0; r < expected.Rows.size(); ++r)
    EXPECT_EQ(got.Rows[r], expected.Rows[r]) << "row " << r;
}

template <class Filter>
void RunExport(FakeReportData& window, FakeExportHost& host) {
  Filter filter(host);
  filter.OnBeforeExport = exporting::WriteExportTitles;
  filter.Export(window);
}

// The window as a workbook with the report's titles, made in dir; gives the workbook's path.
std::string ExportTitledWorkbook(FakeReportData& window, FakeExportHost& host, const TempDir& dir) {
  TExportToExcel filter(host);
  filter.Folder = dir.Path().string();
  filter.OnBeforeExport = exporting::WriteExportTitles;
  filter.Export(window);
  return filter.WorkbookPath();
}

// Each writer's bytes for a small table, worked out by hand: two rows of two columns, a quote to
// double or escape, a blank value and an empty header.
class ExactBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testcommon::LoadRows(*window.Table,
                         {{"A", platform::ftString, 20}, {"B", platform::ftString, 20}},
                         {{S("Ток \"А\""), S("x<y & z>w")}, {S("  "), S(" 1 ")}});
    host.Columns = {{"A", true}, {"", true}};  // the user cleared the second header
    host.SaveAs = dir.File("out");
  }
  std::string Export(exporting::TAbstractExportFilter& filter) {
    filter.OnBeforeExport = [](exporting::TAbstractExportFilter& f, const reports::TReportInfo&) {
      f.WriteTitle("Заголовок");
    };
    filter.Export(window);
    EXPECT_TRUE(host.Boxes.empty());
    return ReadBytes(*host.SaveAs);
  }
  FakeReportData window;
  FakeExportHost host;
  TempDir dir;
};

TEST_F(ExactBytesTest, TextQuotesEveryValueAndDoublesInnerQuotes) {
  TExportToText filter(host);
  EXPECT_EQ(Export(filter), platform::Utf8ToCp1251("Заголовок\r\n"
                                                   "\"A\", \"\"\r\n"
                                                   "\"Ток \"\"А\"\"\", \"x<y & z>w\"\r\n"
                                                   "\"  \", \" 1 \"\r\n"));
  ASSERT_EQ(host.Dialogs.size(), 1u);
  EXPECT_EQ(host.Dialogs[0]->FileName, "report.txt");
  EXPECT_EQ(host.Dialogs[0]->DefaultExt, "txt");
  EXPECT_EQ(host.Dialogs[0]->Filter, "Текстовые файлы|*.txt|Все файлы|*.*");
  EXPECT_EQ(host.Recent, std::vector<std::string>{*host.SaveAs});
}

TEST_F(ExactBytesTest, HtmlEscapesTextAndMarksEmptyCells) {
  TExportToHTML filter(host);
  EXPECT_EQ(Export(filter),
            platform::Utf8ToCp1251(
                "<html>\r\n<head>\r\n<title>Отчет</title>\r\n"
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
                "</head>\r\n<body>\r\n"
                "<p bgcolor=\"#FFFFCC\">Заголовок</p>\r\n"
                "<table  border=\"1\">\r\n"
                "<tr><th  align=\"center\" bgcolor=\"#66FF66\">A</th>"
                "<th  align=\"center\" bgcolor=\"#66FF66\">&nbsp;</th>  </tr>\r\n\r\n"
                "<tr><td align=\"center\" bgcolor=\"#FFFFCC\">Ток &quot;А&quot;</td>\r\n"
                "<td align=\"center\" bgcolor=\"#FFFFCC\">x&lt;y &amp; z&gt;w</td>\r\n"
                "  </tr>\r\n\r\n"
                "<tr><td align=\"center\" bgcolor=\"#FFFFCC\">&nbsp;</td>\r\n"
                "<td align=\"center\" bgcolor=\"#FFFFCC\"> 1 </td>\r\n  </tr>\r\n\r\n"
                "</table>\r\n</body>\r\n</html>\r\n"));
  ASSERT_EQ(host.Dialogs.size(), 1u);
  EXPECT_EQ(host.Dialogs[0]->FileName, "Report.htm");
  EXPECT_EQ(host.Dialogs[0]->DefaultExt, "htm");
  EXPECT_EQ(host.Dialogs[0]->Filter, "ФАйлы HTML (*.htm)|*.htm|Все файлы (*.*)|*.*");
}

TEST_F(ExactBytesTest, HtmlHeaderOfBlanksStaysAndEmptyTableKeepsItsHeader) {
  host.Columns = {{"A", true}, {" ", true}};
  while (!window.Table->IsEmpty()) {
    window.Table->First();
    window.Table->Delete();
  }
  TExportToHTML filter(host);
  const std::string page = platform::Cp1251ToUtf8(Export(filter));
  EXPECT_NE(page.find("<table  border=\"1\">\r\n"
                      "<tr><th  align=\"center\" bgcolor=\"#66FF66\">A</th>"
                      "<th  align=\"center\" bgcolor=\"#66FF66\"> </th>  </tr>\r\n\r\n"
                      "</table>\r\n"),
            std::string::npos)
      << page;
}

// Every format read back by a real reader gives every title and cell as the table holds it.
TEST(ExportReadBackTest, TextThroughPythonCsv) {
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  TempDir dir;
  host.SaveAs = dir.File("report.txt");
  RunExport<TExportToText>(window, host);
  EXPECT_TRUE(host.Boxes.empty());
  ExpectReadBack(ReadExport("text", *host.SaveAs, "3"), kAwkwardExpected);
}

// The awkward report exported as a page into the folder; the page's path.
std::string AwkwardPage(const TempDir& dir) {
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  host.SaveAs = dir.File("Report.htm");
  RunExport<TExportToHTML>(window, host);
  EXPECT_TRUE(host.Boxes.empty());
  return *host.SaveAs;
}

TEST(ExportReadBackTest, HtmlThroughPythonParser) {
  TempDir dir;
  ExpectReadBack(ReadExport("html", AwkwardPage(dir)), kAwkwardExpected);
}

TEST(ExportReadBackTest, HtmlThroughBrowser) {
  const std::string browser = FindBrowser();
  if (browser.empty()) {
    std::string names;
    for (const char* name : kBrowsers) names += std::string(names.empty() ? "" : ", ") + name;
    GTEST_SKIP() << "no browser installed (none of " << names << " is on the PATH)";
  }
  TempDir dir;
  const std::string page = AwkwardPage(dir);
  const std::string dom = dir.File("dom.html");
  RunCommand(browser + " --headless --no-sandbox --disable-gpu --dump-dom 'file://" + page +
             "' > '" + dom + "' 2>/dev/null");
  ExpectReadBack(ReadExport("dom", dom), kAwkwardExpected);
}

// The awkward report's workbook: a spreadsheet application shows every title and cell as the
// window does, the numbers and dates among them typed.
TEST(ExportReadBackTest, WorkbookThroughLibreOfficeShowsTheWindowsTexts) {
  if (!HaveCalc()) GTEST_SKIP() << "no LibreOffice installed";
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  TempDir dir;
  const std::string workbook = ExportTitledWorkbook(window, host, dir);
  EXPECT_TRUE(host.Boxes.empty());
  ASSERT_EQ(host.Opened.size(), 1u);
  EXPECT_EQ(host.Opened[0], workbook);
  EXPECT_EQ(std::filesystem::path(host.Opened[0]).parent_path(), dir.Path());
  EXPECT_EQ(std::filesystem::path(host.Opened[0]).extension(), ".xlsx");
  ExpectReadBack(ReadExport("calc", host.Opened[0]), kAwkwardExpected);
}

// A workbook written as a template is one by its content type, so that a spreadsheet application
// opens it as a new, unnamed document, and holds the same cells as the ordinary one.
TEST(ExportReadBackTest, AWorkbookAsTemplateIsATemplateWithTheSameCells) {
  FakeReportData window;
  LoadAwkwardReport(window);
  TempDir dir;
  for (const bool asTemplate : {false, true}) {
    SCOPED_TRACE(asTemplate ? "template" : "workbook");
    FakeExportHost host;
    TExportToExcel filter(host);
    filter.Folder = dir.Path().string();
    filter.AsTemplate = asTemplate;
    filter.OnBeforeExport = exporting::WriteExportTitles;
    filter.Export(window);
    EXPECT_TRUE(host.Boxes.empty());
    ASSERT_EQ(host.Opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(host.Opened[0]).extension(), asTemplate ? ".xltx" : ".xlsx");
    const ReadBack typed = ReadExport("xlsx", host.Opened[0]);
    EXPECT_EQ(typed.Template, asTemplate);
    EXPECT_EQ(typed.Titles, kAwkwardExpected.Titles);
    if (HaveCalc()) ExpectReadBack(ReadExport("calc", host.Opened[0]), kAwkwardExpected);
  }
}

// The record of a written workbook is made by its name inside the workbook's folder, as the
// clean-up reads it: a link standing at that name is replaced, and the file it led to keeps its
// bytes.
TEST(WorkbookRecordTest, ALinkAtTheRecordsNameIsReplacedNotFollowed) {
  TempDir dir;
  const std::filesystem::path folder = dir.Path() / "workbooks";
  const std::filesystem::path elsewhere = dir.Path() / "elsewhere";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "report-a1b2c3.xlsx") << "workbook";
  std::ofstream(elsewhere) << "another file";
  const std::filesystem::path record = folder / ".report-a1b2c3.xlsx.written";
  std::filesystem::create_symlink(elsewhere, record);
  ASSERT_TRUE(exporting::RecordWrittenWorkbook(folder / "report-a1b2c3.xlsx"));
  EXPECT_FALSE(std::filesystem::is_symlink(record));
  EXPECT_TRUE(std::filesystem::is_regular_file(record));
  std::ifstream in(elsewhere);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "another file");
}

// How a spreadsheet takes a typed value, and where it would show another text so that the value
// stays text; worked out by hand.
TEST(ReadAsTypedTest, TypesOnlyWhatShowsTheSameTextAgain) {
  using TKind = exporting::TTypedCell::TKind;
  struct Case {
    const char* text;
    TKind kind;
    double value;
  };
  const std::vector<Case> cases = {
      // Numbers, the window's decimal separator ","
      {"17", TKind::Number, 17},
      {"0", TKind::Number, 0},
      {"-3", TKind::Number, -3},
      {"7,5", TKind::Number, 7.5},
      {"-0,25", TKind::Number, -0.25},
      {"12345678901", TKind::Number, 12345678901.0},  // 11 characters still show whole
      {"123456789012", TKind::Text, 0},                // 12 turn to an exponent
      {"007", TKind::Text, 0},                         // would show 7
      {"0,50", TKind::Text, 0},                        // 0,5
      {",5", TKind::Text, 0},
      {"5,", TKind::Text, 0},
      {"7.5", TKind::Text, 0},  // not this window's separator
      {"-0", TKind::Text, 0},
      {"+5", TKind::Text, 0},
      {" 5", TKind::Text, 0},
      {"5 ", TKind::Text, 0},
      {"1e5", TKind::Text, 0},
      {"-", TKind::Text, 0},
      {"", TKind::Text, 0},
      // Dates, as day numbers
      {"01.11.2026", TKind::Date, 46327},
      {"29.02.2024", TKind::Date, 45351},
      {"01.03.1900", TKind::Date, 61},
      {"28.02.1900", TKind::Text, 0},  // the spreadsheet's own day numbers differ before March 1900
      {"29.02.2026", TKind::Text, 0},
      {"1.11.2026", TKind::Text, 0},
      {"01.11.26", TKind::Text, 0},
      {"01.13.2026", TKind::Text, 0},
      {"01.03.2024 8:05", TKind::Text, 0},
      // Durations and times of day, in days
      {"8:00", TKind::Duration, 8.0 / 24},
      {"0:00", TKind::Duration, 0},
      {"24:00", TKind::Duration, 1},
      {"316:46", TKind::Duration, (316 * 60 + 46) / 1440.0},
      {"9999:59", TKind::Duration, (9999 * 60 + 59) / 1440.0},
      {"08:00", TKind::Text, 0},  // would show 8:00
      {"8:0", TKind::Text, 0},
      {"8:60", TKind::Text, 0},
      {"-1:05", TKind::Text, 0},
      {" 7:30 ", TKind::Text, 0},
      {"8:00:00", TKind::Text, 0},
      {"Нет входа", TKind::Text, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const exporting::TTypedCell cell = exporting::ReadAsTyped(c.text);
    EXPECT_EQ(cell.Kind, c.kind);
    if (c.kind != TKind::Text) {
      EXPECT_DOUBLE_EQ(cell.Value, c.value);
    }
  }
}

// A day report's kinds of values: openpyxl sees numbers, dates and durations typed with their
// formats and the rest as text; LibreOffice shows every cell as the window does; a SUM over the
// worked time shows the window's total.
TEST(ExportReadBackTest, WorkbookTypesItsCellsAndTotalsAsTheWindow) {
  FakeReportData window;
  testcommon::LoadRows(*window.Table,
                       {{"TIMENUMBER", platform::ftString, 12},
                        {"DAY", platform::ftDate},
                        {"PERFECTED", platform::ftString, 10},
                        {"DAYSTARTTIME", platform::ftString, 18},
                        {"VALUE", platform::ftString, 20}},
                       {
                           {S("007"), Variant::DateTime(platform::EncodeDate(2026, 11, 1)),
                            S("316:46"), S("8:05"), S("7,5")},
                           {S("17"), Variant::DateTime(platform::EncodeDate(2026, 11, 2)),
                            S("24:00"), S("Нет входа"), S("0,50")},
                           {S("12345678901"), {}, S("1:30"), S("08:00"), S("-3")},
                       });
  window.Info = {platform::EncodeDate(2026, 11, 1), platform::EncodeDate(2026, 11, 30), "", ""};
  // The window's total of PERFECTED, worked out by hand: 316:46 + 24:00 + 1:30.
  const std::string total = "342:16";
  FakeExportHost host;
  TempDir dir;
  ExportTitledWorkbook(window, host, dir);
  ASSERT_TRUE(host.Boxes.empty());
  ASSERT_EQ(host.Opened.size(), 1u);

  const std::vector<std::vector<std::string>> shown = {
      {"TIMENUMBER", "DAY", "PERFECTED", "DAYSTARTTIME", "VALUE"},
      {"007", "01.11.2026", "316:46", "8:05", "7,5"},
      {"17", "02.11.2026", "24:00", "Нет входа", "0,50"},
      {"12345678901", "", "1:30", "08:00", "-3"},
  };
  const std::string date = TExportToExcel::kDateFormat, time = TExportToExcel::kDurationFormat;
  // openpyxl reads a duration as a time value ("d") by its format.
  const std::vector<std::vector<std::string>> types = {
      {"s", "s", "s", "s", "s"},
      {"s", "d", "d", "d", "n"},
      {"n", "d", "d", "s", "s"},
      {"n", "", "d", "s", "n"},
  };
  const std::vector<std::vector<std::string>> formats = {
      {"General", "General", "General", "General", "General"},
      {"General", date, time, time, "General"},
      {"General", date, time, "General", "General"},
      {"General", "General", time, "General", "General"},
  };
  const ReadBack typed = ReadExport("xlsx", host.Opened[0]);
  EXPECT_EQ(typed.Titles[0], "За период с 01.11.2026 по 30.11.2026");
  EXPECT_EQ(typed.Types, types);
  EXPECT_EQ(typed.Formats, formats);

  if (!HaveCalc()) GTEST_SKIP() << "no LibreOffice installed";
  const ReadBack calc = ReadExport("calc", host.Opened[0], "C");
  EXPECT_EQ(calc.Rows, shown);
  EXPECT_EQ(calc.Sum, total);
}

// What a workbook cell holds for a text, worked out by hand: the format's escape of a character
// escaped in turn, control characters as their pictures, invalid UTF-8 as U+FFFD, and a text past
// the 32,767 UTF-16 units of a cell cut with "…", never inside an escape or a character.
TEST(SheetTextTest, EscapesTheEscapeShowsControlCharactersAndCutsWhatACellCannotHold) {
  using exporting::kSheetCellChars;
  const std::string x(kSheetCellChars - 1, 'x');
  struct Case {
    std::string text;
    std::string held;
    bool whole;
  };
  const Case cases[] = {
      {"A_x000D_B", "A_x005F_x000D_B", true},
      {"_X00aF_ and _x12G4_ and _x000D", "_x005F_X00aF_ and _x12G4_ and _x000D", true},
      {std::string("A\0B", 3), "A\u2400B", true},
      {"\x01\x1F\x7F", "\u2401\u241F\u2421", true},
      {"a\tb\nc\rd", "a\tb\nc\rd", true},
      {"\xFF\xD0", "\uFFFD\uFFFD", true},
      {x + "y", x + "y", true},
      {x + "yz", x + "\u2026", false},
      {x + "\U0001F600", x + "\u2026", false},  // two units: past the cell by one
      {std::string(kSheetCellChars - 7, 'x') + "_x000D_",
       std::string(kSheetCellChars - 7, 'x') + "\u2026", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string held;
    EXPECT_EQ(exporting::SheetText(c.text, held), c.whole);
    EXPECT_TRUE(held == c.held) << held.substr(0, 80);
  }
}

// Through a spreadsheet: LibreOffice shows "_x000D_" as it is written and a control character's
// picture (the table itself keeps no NUL: a text field ends at one), and the export goes on past a text too long for a cell, which one protocol line names by its cell.
TEST(ExportReadBackTest, WorkbookShowsEscapesAndControlsAndCutsAnOverlongText) {
  FakeReportData window;
  const std::string longText(40000, 'w');
  testcommon::LoadRows(*window.Table, {{"NAME", platform::ftString, 50000}},
                       {{S("A_x000D_B")},
                        {S("A\x01" "B")},
                        {Variant::String(longText)},
                        {S("после")}});
  window.Info = {platform::EncodeDate(2026, 11, 1), platform::EncodeDate(2026, 11, 30), "", ""};
  FakeExportHost host;
  TempDir dir;
  ExportTitledWorkbook(window, host, dir);
  EXPECT_TRUE(host.Boxes.empty());
  ASSERT_EQ(host.Opened.size(), 1u);
  // Titles in rows 1 to 3, the header in row 4: the long text is in A7.
  EXPECT_EQ(host.Warnings,
            std::vector<std::string>{platform::Format(res::kExcelCellCut, {"A7", 32767})});
  if (!HaveCalc()) GTEST_SKIP() << "no LibreOffice installed";
  const ReadBack calc = ReadExport("calc", host.Opened[0]);
  const std::vector<std::vector<std::string>> shown = {
      {"NAME"},
      {"A_x000D_B"},
      {"A\u2401B"},
      {std::string(exporting::kSheetCellChars - 1, 'w') + "\u2026"},
      {"после"},
  };
  EXPECT_TRUE(calc.Rows == shown);
}

// ---------------------------------------------------------------------------------------------
// Failures

// A format that fails on the first value of the second row, half way through the table, as a
// failed read of the table or a failed write would.
template <class Filter>
class FailingHalfWay : public Filter {
 public:
  using Filter::Filter;
  void WriteCell(std::string_view text) override {
    if (text == "Петров, Пётр") throw std::runtime_error("сбой на второй строке");
    Filter::WriteCell(text);
  }
};

struct FailureCase {
  const char* Name;
  std::function<std::unique_ptr<exporting::TAbstractExportFilter>(FakeExportHost&,
                                                                  bool failHalfWay)>
      Make;
};

template <class Filter>
std::unique_ptr<exporting::TAbstractExportFilter> Make(FakeExportHost& host, bool failHalfWay) {
  if (failHalfWay) return std::make_unique<FailingHalfWay<Filter>>(host);
  return std::make_unique<Filter>(host);
}

class FileFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { LoadAwkwardReport(window); }
  std::string ExportTo(const std::string& path) {
    host.SaveAs = path;
    std::unique_ptr<exporting::TAbstractExportFilter> filter = GetParam().Make(host, failHalfWay);
    filter->OnBeforeExport = exporting::WriteExportTitles;
    filter->Export(window);
    return path;
  }
  // The one box a failed export shows: the unexpected-error box naming the export.
  void ExpectOneExportBox(const std::string& description) {
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_EQ(host.Boxes[0].Caption, res::kCaptionError);
    EXPECT_EQ(host.Boxes[0].Text,
              platform::Format(res::kUnexpectedError,
                               {res::kOperationExport, res::kMainWindowName, description}));
  }
  FakeReportData window;
  FakeExportHost host;
  TempDir dir;
  bool failHalfWay = false;
};

TEST_P(FileFailureTest, FileThatCannotBeCreatedIsReported) {
  const std::string path = ExportTo(dir.File("missing/report"));
  ExpectOneExportBox(
      platform::Format(res::kExportFileCreateFailed, {path, "No such file or directory"}));
  EXPECT_TRUE(host.Recent.empty());
  EXPECT_FALSE(window.Table->ControlsDisabled());
}

TEST_P(FileFailureTest, FullDiskIsReportedOnceAndTheDeviceIsLeftAlone) {
  // /dev/full accepts the open and fails every write with "no space".
  struct stat before {};
  if (::stat("/dev/full", &before) != 0) GTEST_SKIP() << "no /dev/full";
  ExportTo("/dev/full");
  ExpectOneExportBox(
      platform::Format(res::kExportFileWriteFailed, {"/dev/full", "No space left on device"}));
  struct stat after {};
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_TRUE(host.Recent.empty());
}

TEST_P(FileFailureTest, FailureHalfWayRemovesThePartialFile) {
  failHalfWay = true;
  const std::string path = ExportTo(dir.File("report"));
  ExpectOneExportBox("сбой на второй строке");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(host.Recent.empty());
  EXPECT_TRUE(host.Opened.empty());
  EXPECT_FALSE(window.Table->ControlsDisabled());
  EXPECT_EQ(window.Table->RecNo(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileFailureTest,
                         ::testing::Values(FailureCase{"Text", Make<TExportToText>},
                                           FailureCase{"Html", Make<TExportToHTML>}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExportSaveDialogTest, CancelledSaveWritesNothingAndSaysNothing) {
  FakeReportData window;
  LoadAwkwardReport(window);
  window.Table->Last();
  FakeExportHost host;  // SaveAs unset: the dialog is cancelled
  RunExport<TExportToText>(window, host);
  EXPECT_EQ(host.Dialogs.size(), 1u);
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_TRUE(host.Recent.empty());
  EXPECT_EQ(window.Table->RecNo(), 1);  // the walk ran through and came back to the start
}

TEST(ExcelFailureTest, WorkbookThatCannotBeMadeShowsTheTwoStartBoxes) {
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  TempDir dir;
  TExportToExcel filter(host);
  filter.Folder = dir.File("missing");
  filter.Export(window);
  ASSERT_EQ(host.Boxes.size(), 2u);
  EXPECT_EQ(host.Boxes[0].Text,
            platform::Format(res::kUnexpectedError,
                             {res::kOperationCreateObject, res::kMainWindowName,
                              platform::Format(res::kExportFileCreateFailed,
                                               {dir.File("missing/report-XXXXXX.xlsx"),
                                                "No such file or directory"})}));
  EXPECT_EQ(host.Boxes[1].Text, res::kExcelStartFailed);
  EXPECT_EQ(host.Boxes[1].Caption, res::kCaptionError);
  EXPECT_TRUE(host.Opened.empty());
}

TEST(ExcelFailureTest, FailedWalkHandsNoHalfWorkbookOver) {
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  TempDir dir;
  FailingHalfWay<TExportToExcel> filter(host);
  filter.Folder = dir.Path().string();
  filter.Export(window);
  ASSERT_EQ(host.Boxes.size(), 1u);
  EXPECT_NE(host.Boxes[0].Text.find("сбой на второй строке"), std::string::npos);
  EXPECT_TRUE(host.Opened.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A workbook that cannot be made a template gives a reason a user can read and leaves nothing
// behind: a file that is no zip package, a package that names no workbook part (or no content
// types at all), a folder the user may not write (run as "nobody" when the test runs as root),
// where the workbook itself cannot go but nothing new is left beside it.
TEST(ExcelFailureTest, AWorkbookThatCannotBeMadeATemplateGivesItsReasonAndIsRemoved) {
  TempDir dir;
  const auto zipOf = [](const std::string& path, const std::string& types) {
    RunCommand("python3 -c 'import sys, zipfile\n"
               "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
               "  if sys.argv[2]: z.writestr(\"[Content_Types].xml\", sys.argv[2])\n"
               "  z.writestr(\"xl/workbook.xml\", \"<workbook/>\")' " +
               path + " '" + types + "'");
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"no zip package", [](const std::string& path) { std::ofstream(path) << "not a zip"; },
       "Not a zip archive"},
      {"a package without the workbook's type",
       [&](const std::string& path) {
         zipOf(path, "<Types><Override ContentType=\"text/plain\"/></Types>");
       },
       "файл не является книгой Microsoft Excel"},
      {"a package without content types", [&](const std::string& path) { zipOf(path, ""); },
       std::string(res::kExportWorkbookNoSheetType)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("report-a1b2c3.xltx");
    c.make(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(exporting::MakeTemplate(path), c.reason);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "a file was left";
  }

  // A real workbook in a folder its user may not write: libzip cannot make its new file there.
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  const std::filesystem::path folder = dir.Path() / "read-only";
  std::filesystem::create_directory(folder);
  TExportToExcel filter(host);
  filter.Folder = folder.string();
  filter.Export(window);
  ASSERT_EQ(host.Opened.size(), 1u);
  const std::string workbook = host.Opened[0];
  const std::string bytes = ReadBytes(workbook);
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = entries();  // the workbook and its record
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(workbook.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::string report = testcommon::RunInChild(
      [&] {
        testcommon::Report r;
        const std::string reason = exporting::MakeTemplate(workbook);
        r.Expect(reason.find(std::strerror(EACCES)) != std::string::npos, "reason: " + reason);
        return r.Text;
      },
      testcommon::Privileges::DropRoot);
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(report, "");
  EXPECT_EQ(entries(), before) << "a new file was left";
  EXPECT_TRUE(ReadBytes(workbook) == bytes);
}

// A full disk as the workbook is written (here a file-size limit), for a workbook and a template:
// the box says so, nothing is handed to the spreadsheet application and nothing stays behind.
TEST(ExcelFailureTest, AWorkbookThatCannotBeWrittenWholeIsNotHandedOver) {
  FakeReportData window;
  LoadAwkwardReport(window);
  for (const bool asTemplate : {false, true}) {
    SCOPED_TRACE(asTemplate ? "template" : "workbook");
    FakeExportHost host;
    TempDir dir;
    TExportToExcel filter(host);
    filter.Folder = dir.Path().string();
    filter.AsTemplate = asTemplate;
    {
      const testcommon::FileSizeLimit limit(2000);
      filter.Export(window);
    }
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

// A sheet holds 1,048,576 rows: three titles, the header and 1,048,572 data rows fit. One row
// more is refused in Russian before the header is written, and no workbook is handed over.
TEST(ExcelFailureTest, ATableTheSheetCannotHoldIsRefusedBeforeAnyRowIsWritten) {
  FakeReportData window;
  client::TQMemTable& table = *window.Table;
  testcommon::LoadRows(table, {{"ID", platform::ftInteger}}, {});
  for (int i = 0; i < 1048573; ++i) {
    table.Append();
    table.Fields(0).SetAsInteger(i);
    table.Post();
  }
  // The rows the export counts are those the window shows: its filter decides.
  struct Case {
    const char* filter;
    bool fits;
  };
  for (const Case& c : {Case{"ID > 0", true}, Case{"", false}}) {
    SCOPED_TRACE(c.filter);
    table.SetFilter(c.filter);
    table.SetFiltered(*c.filter != '\0');
    FakeExportHost host;
    host.Columns = {{"ID", true}};
    // A format that stops at the header: the walk of a fitting table is not the point here.
    struct HeaderOnly : TExportToExcel {
      using TExportToExcel::TExportToExcel;
      void WriteHeaderCell(std::string_view) override { throw std::runtime_error("заголовок"); }
    } filter(host);
    TempDir dir;
    filter.Folder = dir.Path().string();
    filter.OnBeforeExport = exporting::WriteExportTitles;
    filter.Export(window);
    ASSERT_EQ(host.Boxes.size(), 1u);
    const std::string description =
        c.fits ? "заголовок"
               : "Отчёт не поместится на лист Microsoft Excel: вместе с заголовками в нём 1048577 "
                 "строк, а лист вмещает не больше 1048576. Выберите меньший период или меньше "
                 "сотрудников.";
    EXPECT_EQ(host.Boxes[0].Text,
              platform::Format(res::kUnexpectedError,
                               {res::kOperationExport, res::kMainWindowName, description}));
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
}

TEST(ExcelFailureTest, NoApplicationToOpenTheWorkbookIsReported) {
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  host.OpenSucceeds = false;
  TempDir dir;
  TExportToExcel filter(host);
  filter.Folder = dir.Path().string();
  filter.Export(window);
  ASSERT_EQ(host.Boxes.size(), 1u);
  EXPECT_EQ(host.Boxes[0].Text,
            platform::Format(res::kUnexpectedError,
                             {res::kOperationExport, res::kMainWindowName,
                              platform::Format(res::kExportOpenFailed, {filter.WorkbookPath()})}));
  // The workbook is complete: it stays where the message says.
  EXPECT_TRUE(std::filesystem::exists(filter.WorkbookPath()));
}

}  // namespace
}  // namespace exporttest
