// The three file formats: the exact bytes of a small text and HTML export, every format read back
// by a real reader (Python's csv, its HTML parser and a browser when one is installed, openpyxl),
// and the failures that must reach the user once and leave no half file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ExportTestSupport.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"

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
  window.Info = {platform::EncodeDateTime(2024, 3, 1, 0, 0, 1, 1),
                 platform::EncodeDateTime(2024, 3, 31, 23, 59, 59, 59), "ООО \"Ромашка\" & Co", ""};
}

const ReadBack kAwkwardExpected = {
    {"За период с 01.03.2024 по 31.03.2024", "По фирме ООО \"Ромашка\" & Co", "По всем отделам"},
    {
        {"Сотрудник", "Таб. №", "Отдел & <цех>", "Дата", "Время, ч"},
        {"Иванов \"Ваня\" И.И.", "17", "Склад <№1> & двор", "01.03.2024", "8:00"},
        {"Петров, Пётр", "", "", "", " 7:30 "},
        {"O'Brien a,b \"c\"", "0", "Ёлка</td><b>", "31.03.2024", "\""},
    }};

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
  if (browser.empty()) GTEST_SKIP() << "no browser installed";
  TempDir dir;
  const std::string page = AwkwardPage(dir);
  const std::string dom = dir.File("dom.html");
  RunCommand(browser + " --headless --no-sandbox --disable-gpu --dump-dom 'file://" + page +
             "' > '" + dom + "' 2>/dev/null");
  ExpectReadBack(ReadExport("dom", dom), kAwkwardExpected);
}

TEST(ExportReadBackTest, WorkbookThroughOpenpyxlWithEveryValueAsText) {
  FakeReportData window;
  LoadAwkwardReport(window);
  FakeExportHost host;
  TempDir dir;
  TExportToExcel filter(host);
  filter.Folder = dir.Path().string();
  filter.OnBeforeExport = exporting::WriteExportTitles;
  filter.Export(window);
  EXPECT_TRUE(host.Boxes.empty());
  ASSERT_EQ(host.Opened.size(), 1u);
  EXPECT_EQ(host.Opened[0], filter.WorkbookPath());
  EXPECT_EQ(std::filesystem::path(host.Opened[0]).parent_path(), dir.Path());
  EXPECT_EQ(std::filesystem::path(host.Opened[0]).extension(), ".xlsx");
  // The reader fails on any cell stored as something other than text (17 and the dates too).
  ExpectReadBack(ReadExport("xlsx", host.Opened[0]), kAwkwardExpected);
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
