// The export template: the order of the writing calls, which columns go out under which headers,
// which rows, and how the table and the grid are left whatever happens.
#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "reports/LaunchSettings.h"
#include "resources/AppStrings.h"

namespace exporttest {
namespace {

using platform::Variant;
using testcommon::FakeReportData;
using Log = std::vector<std::string>;

// Logs every operation the template calls, with its text.
class RecordingFilter : public exporting::TPlainExportFilter {
 public:
  explicit RecordingFilter(exporting::IExportHost& host) : TPlainExportFilter(host) {}

  // Returning beginResult lets a test refuse the export. The refused case expects only this call:
  // no before-event, no EndExport, no message box, and the grid left enabled.
  bool BeginExport() override {
    calls.push_back("BeginExport");
    return beginResult;
  }
  void BeginTable() override { calls.push_back("BeginTable"); }
  void EndTable() override { calls.push_back("EndTable"); }
  void EndExport() override {
    // ExportFailed() is read at this point so the log shows whether EndExport was told of a
    // failure. The grid state is also captured here, before the template re-enables it, so a test
    // can check the grid was disabled while writing.
    calls.push_back(ExportFailed() ? "EndExport failed" : "EndExport");
    controlsDisabledAtEnd = table->ControlsDisabled();
  }
  void WriteHeaderCell(std::string_view text) override {
    calls.push_back("Header " + std::string(text));
  }
  void WriteCell(std::string_view text) override {
    // Throwing on a chosen cell text imitates a writer failing mid-table. The exception message
    // must then reappear inside the error box's text.
    if (text == failOn) throw std::runtime_error("сбой записи");
    calls.push_back("Cell " + std::string(text));
  }
  void EndRow() override { calls.push_back("EndRow"); }
  void WriteTitle(std::string_view text) override { calls.push_back("Title " + std::string(text)); }

  Log calls;
  bool beginResult = true;
  std::string failOn = "\x01";  // no cell holds it
  bool controlsDisabledAtEnd = false;
  // SetUp points this at the window's table for EndExport to read. The titles test leaves it null
  // and expects only Title calls.
  platform::TDataSet* table = nullptr;
};

class ExportTemplateTest : public ::testing::Test {
 protected:
  // The fixture has two rows. The second row's D is an empty Variant, which every expected log
  // shows as "Cell " with empty text.
  void SetUp() override {
    // ID and B are hidden, as a report hides its columns: the chooser offers A, C and D only.
    testcommon::LoadRows(*window.Table,
                         {{"ID", platform::ftInteger},
                          {"A", platform::ftString, 10},
                          {"B", platform::ftString, 10},
                          {"C", platform::ftInteger},
                          {"D", platform::ftString, 10}},
                         {{Variant::Integer(7), Variant::String("a1"), Variant::String("b1"),
                           Variant::Integer(1), Variant::String("d1")},
                          {Variant::Integer(8),
                           Variant::String("a2"),
                           Variant::String("b2"),
                           Variant::Integer(2),
                           {}}});
    window.Table->FieldByName("ID").Visible = false;
    window.Table->FieldByName("B").Visible = false;
    // Header "Цэ" in the expected logs shows that headers take the display label, not the field
    // name.
    window.Table->FieldByName("C").SetDisplayLabel("Цэ");
    filter.table = window.Table.get();
    // The event checks that it receives this very filter and logs the firm name. Its place in the
    // log puts it after BeginExport and before BeginTable, while "After" lands between EndTable
    // and EndExport.
    filter.OnBeforeExport = [this](exporting::TAbstractExportFilter& f,
                                   const reports::TReportInfo& info) {
      EXPECT_EQ(&f, &filter);
      filter.calls.push_back("Before " + info.FirmName);
    };
    filter.OnAfterExport = [this](exporting::TAbstractExportFilter&, const reports::TReportInfo&) {
      filter.calls.push_back("After");
    };
    // This is set after the lambdas are made, yet "Before Фирма" shows it, so the event reads the
    // report info when it runs.
    window.Info.FirmName = "Фирма";
  }

  FakeReportData window;
  FakeExportHost host;
  // Members are built in declaration order, so host exists before filter takes a reference to it.
  RecordingFilter filter{host};
};

TEST_F(ExportTemplateTest, WritesTheVisibleColumnsInFieldOrderBetweenTheEvents) {
  // With the chooser left untouched, all three visible columns go out. The header row and each
  // data row end with EndRow.
  filter.Export(window);
  EXPECT_EQ(filter.calls,
            (Log{"BeginExport", "Before Фирма", "BeginTable", "Header A", "Header Цэ", "Header D",
                 "EndRow", "Cell a1", "Cell 1", "Cell d1", "EndRow", "Cell a2", "Cell 2", "Cell ",
                 "EndRow", "EndTable", "After", "EndExport"}));
  // The chooser runs once. The grid is disabled during writing, enabled again afterwards, and no
  // box is shown.
  EXPECT_EQ(host.ChooserRuns, 1);
  EXPECT_TRUE(filter.controlsDisabledAtEnd);
  EXPECT_FALSE(window.Table->ControlsDisabled());
  EXPECT_TRUE(host.Boxes.empty());
}

TEST_F(ExportTemplateTest, UncheckedColumnsStayOutAndRenamedHeadersKeepTheirData) {
  // The chooser's entries line up with the visible fields: A unchecked, C renamed.
  host.Columns = {{"A", false}, {"Номер", true}, {"D", true}};
  filter.Export(window);
  // "Header Номер" is followed by C's values 1 and 2, so a renamed entry keeps its field's data.
  // Unchecked A appears neither as a header nor as cells.
  EXPECT_EQ(filter.calls, (Log{"BeginExport", "Before Фирма", "BeginTable", "Header Номер",
                               "Header D", "EndRow", "Cell 1", "Cell d1", "EndRow", "Cell 2",
                               "Cell ", "EndRow", "EndTable", "After", "EndExport"}));
}

TEST_F(ExportTemplateTest, OnlyTheRowsThatPassTheWindowsFilterGoOut) {
  // Filtering on ID = 8 leaves only the second row. With only A checked, the only data cell is
  // "a2".
  window.Table->SetFilter("ID = 8");
  window.Table->SetFiltered(true);
  host.Columns = {{"A", true}, {"C", false}, {"D", false}};
  filter.Export(window);
  EXPECT_EQ(filter.calls, (Log{"BeginExport", "Before Фирма", "BeginTable", "Header A", "EndRow",
                               "Cell a2", "EndRow", "EndTable", "After", "EndExport"}));
}

TEST_F(ExportTemplateTest, EmptyTableGivesTheHeaderOnly) {
  // Deleting from the last record until the table is empty leaves no data rows, but the header row
  // and its EndRow still go out.
  window.Table->Last();
  while (!window.Table->IsEmpty()) window.Table->Delete();
  host.Columns = {{"A", true}, {"C", false}, {"D", false}};
  filter.Export(window);
  EXPECT_EQ(filter.calls, (Log{"BeginExport", "Before Фирма", "BeginTable", "Header A", "EndRow",
                               "EndTable", "After", "EndExport"}));
}

TEST_F(ExportTemplateTest, CancelledChooserOrRefusedBeginEndsQuietly) {
  window.Table->Last();
  host.CancelChooser = true;
  // A cancelled chooser logs nothing, not even BeginExport, so the chooser runs before
  // BeginExport.
  filter.Export(window);
  EXPECT_TRUE(filter.calls.empty());

  host.CancelChooser = false;
  filter.beginResult = false;
  filter.Export(window);
  EXPECT_EQ(filter.calls, (Log{"BeginExport"}));
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_FALSE(window.Table->ControlsDisabled());
}

TEST_F(ExportTemplateTest, FailureEndsTheExportOnceAndStillRestoresTheTable) {
  // The cursor starts on the last record, so RecNo 1 at the end proves the template moves back to
  // the first record.
  window.Table->Last();
  // Failing on "d1" breaks the third cell of the first data row, after "Cell a1" and "Cell 1" were
  // written.
  filter.failOn = "d1";
  filter.Export(window);
  // No EndTable or after-event for a broken table; EndExport runs once, told of the failure.
  EXPECT_EQ(filter.calls, (Log{"BeginExport", "Before Фирма", "BeginTable", "Header A", "Header Цэ",
                               "Header D", "EndRow", "Cell a1", "Cell 1", "EndExport failed"}));
  ASSERT_EQ(host.Boxes.size(), 1u);
  EXPECT_EQ(host.Boxes[0].Caption, res::kCaptionError);
  // The box text is kUnexpectedError filled with the operation's name, the main window's name and
  // the exception message, in that order.
  EXPECT_EQ(host.Boxes[0].Text,
            platform::Format(res::kUnexpectedError,
                             {"Экспорт отчёта", res::kMainWindowName, "сбой записи"}));
  // The grid follows the table again and stands on the first record.
  EXPECT_FALSE(window.Table->ControlsDisabled());
  EXPECT_EQ(window.Table->RecNo(), 1);
}

// The main window's titles: the period in the short date format, then the firm and the
// department or the texts for all of them.
TEST(WriteExportTitlesTest, NamesThePeriodFirmAndDepartment) {
  struct Case {
    std::string Firm, Department;
    Log Titles;
  };
  // An empty firm or department gives the "all" text for that line. A non-empty one is named after
  // its prefix, quotes and symbols kept as given.
  const Case cases[] = {
      {"", "", {"За период с 05.01.2025 по 31.01.2025", "По всем фирмам", "По всем отделам"}},
      {"ООО \"Север\"",
       "Цех №2",
       {"За период с 05.01.2025 по 31.01.2025", "По фирме ООО \"Север\"", "По отделу Цех №2"}},
      {"", "Склад", {"За период с 05.01.2025 по 31.01.2025", "По всем фирмам", "По отделу Склад"}},
  };
  for (const Case& c : cases) {
    FakeExportHost host;
    RecordingFilter filter(host);
    // Both period bounds go into the first title in the short date format.
    const reports::TReportInfo info{reports::PeriodDateFrom(platform::EncodeDate(2025, 1, 5)),
                                    reports::PeriodDateTo(platform::EncodeDate(2025, 1, 31)),
                                    c.Firm, c.Department};
    exporting::WriteExportTitles(filter, info);
    Log expected;
    for (const std::string& t : c.Titles) expected.push_back("Title " + t);
    // Streaming firm and department names the failing case, since all cases share one test.
    EXPECT_EQ(filter.calls, expected) << c.Firm << " / " << c.Department;
  }
}

}  // namespace
}  // namespace exporttest
