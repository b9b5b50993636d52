// The grid's item model over an in-memory table: it follows appended, changed and deleted rows,
// filters and reopened tables (with Qt's model tester watching every step), shows texts,
// alignment and colours through the roles, reads nothing while the table is busy, and leaves the
// table's cursor where its user put it.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/reportwindow/ReportTableModel.h"
#include "client/UQMemTable.h"
#include "reports/ReportContract.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/LocalReport.h"

namespace app {
namespace {

std::shared_ptr<client::TQMemTable> PeopleTable() {
  auto table = std::make_shared<client::TQMemTable>();
  table->FieldDefs().Add("ID", platform::ftInteger);
  table->FieldDefs().Add("EMPLOYEE", platform::ftString, 20);
  table->FieldDefs().Add("VALUE", platform::ftString, 10);
  table->Open();
  return table;
}

void AppendRow(platform::TDataSet& table, int id, const std::string& name,
               const std::string& value) {
  table.Append();
  table.FieldByName("ID").SetAsInteger(id);
  table.FieldByName("EMPLOYEE").SetAsString(name);
  table.FieldByName("VALUE").SetAsString(value);
  table.Post();
}

QStringList Column(const TReportTableModel& model, int column) {
  QStringList texts;
  for (int r = 0; r < model.rowCount(); ++r)
    texts << model.data(model.index(r, column)).toString();
  return texts;
}

TEST(ReportTableModel, FollowsAppendedRowsFiltersEditsAndResetsUnderTheModelTester) {
  TesterFailures failures;
  auto table = PeopleTable();
  TReportTableModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.SetDataSet(table);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.rowCount(), 0);

  // Rows appended while the grid shows the table come in one by one.
  AppendRow(*table, 1, "Иванов", "1:00");
  AppendRow(*table, 2, "Петров", "2:00");
  AppendRow(*table, 1, "Иванов", "3:00");
  AppendRow(*table, 3, "Сидоров", "4:00");
  AppendRow(*table, 2, "Петров", "5:00");
  EXPECT_EQ(Column(model, 2), QStringList({"1:00", "2:00", "3:00", "4:00", "5:00"}));

  // One employee's rows, in table order.
  table->DisableControls();
  table->SetFilter("ID = 2");
  table->SetFiltered(true);
  table->First();
  table->EnableControls();
  EXPECT_EQ(Column(model, 2), QStringList({"2:00", "5:00"}));

  // Appended while filtered: the row joins only when it passes the filter, once it is posted.
  AppendRow(*table, 2, "Петров", "6:00");
  AppendRow(*table, 1, "Иванов", "7:00");
  ProcessPending();
  EXPECT_EQ(Column(model, 2), QStringList({"2:00", "5:00", "6:00"}));

  // An edited row shows its new value; a deleted one goes.
  table->First();
  table->Next();
  table->Edit();
  table->FieldByName("VALUE").SetAsString("5:30");
  table->Post();
  ProcessPending();
  EXPECT_EQ(Column(model, 2), QStringList({"2:00", "5:30", "6:00"}));
  table->First();
  table->Delete();
  ProcessPending();
  EXPECT_EQ(Column(model, 2), QStringList({"5:30", "6:00"}));

  table->SetFiltered(false);
  EXPECT_EQ(Column(model, 2), QStringList({"1:00", "3:00", "4:00", "5:30", "6:00", "7:00"}));

  // Unfiltered edits and deletions land in place.
  table->First();
  table->Delete();
  table->Last();
  table->Edit();
  table->FieldByName("VALUE").SetAsString("7:30");
  table->Post();
  EXPECT_EQ(Column(model, 2), QStringList({"3:00", "4:00", "5:30", "6:00", "7:30"}));

  // Rows written while the controls are disabled arrive together when they are enabled.
  table->DisableControls();
  for (int i = 0; i < 100; ++i) AppendRow(*table, 4, "Кузнецов", "0:00");
  EXPECT_EQ(model.rowCount(), 5);
  table->EnableControls();
  EXPECT_EQ(model.rowCount(), 105);

  // A table reopened with other fields: new columns.
  table->Close();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  table->FieldDefs().Clear();
  table->FieldDefs().Add("ID", platform::ftInteger);
  table->FieldDefs().Add("DAY", platform::ftString, 10);
  table->Open();
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "DAY");
  table->Append();
  table->FieldByName("ID").SetAsInteger(5);
  table->FieldByName("DAY").SetAsString("1");
  table->Post();
  EXPECT_EQ(Column(model, 1), QStringList({"1"}));
  EXPECT_TRUE(failures.failures.empty()) << failures.failures.front();
}

TEST(ReportTableModel, CellsShowTextsAlignmentAndColoursOfTheLooksAndTheKindsRule) {
  TLocalReport report;
  std::shared_ptr<client::TQMemTable> table = report.CreateTable();
  const auto row = [&](int id, const char* value, int flag) {
    table->Append();
    table->FieldByName("ID").SetAsInteger(id);
    table->FieldByName("EMPLOYEE").SetAsString("Иванов И.И.");
    table->FieldByName("VALUE").SetAsString(value);
    table->FieldByName("FLAG").SetAsInteger(flag);
    table->Post();
  };
  row(1, "1:00", 1);
  row(1, "2:00", 0);
  row(1, "0:00", 1);
  row(1, "", 1);

  TReportTableModel model;
  model.SetDataSet(table);
  model.SetColumnLooks(report.CreateColumnVisualInfo());
  model.SetCellColorHandler(report.CellColorHandler());
  const int value = model.ColumnOfField("VALUE");
  const int employee = model.ColumnOfField("EMPLOYEE");
  const int flag = model.ColumnOfField("FLAG");
  ASSERT_EQ(value, 6);

  const auto at = [&](int r, int c, int role) { return model.data(model.index(r, c), role); };
  EXPECT_EQ(at(0, value, Qt::DisplayRole).toString(), "1:00");
  EXPECT_EQ(at(0, value, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignHCenter | Qt::AlignVCenter);
  EXPECT_EQ(at(0, employee, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignLeft | Qt::AlignVCenter);
  // The rule reads the row's flag: red on a flagged row, green on another; "0:00" and an empty
  // cell keep the look's black.
  EXPECT_EQ(at(0, value, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(at(1, value, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
  EXPECT_EQ(at(2, value, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  EXPECT_EQ(at(3, value, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  EXPECT_EQ(at(0, value, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 225));
  EXPECT_EQ(at(0, employee, Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
  // A column without a look keeps the view's colours and a title on the left.
  EXPECT_FALSE(at(0, flag, Qt::ForegroundRole).isValid());
  EXPECT_FALSE(at(0, flag, Qt::BackgroundRole).isValid());
  EXPECT_EQ(model.headerData(value, Qt::Horizontal).toString(), "Значение");
  EXPECT_EQ(model.headerData(value, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignCenter);
  EXPECT_EQ(model.headerData(flag, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignLeft | Qt::AlignVCenter);
}

TEST(ReportTableModel, ReadsNothingWhileARowIsEditedAndLeavesTheCursorWhereItWas) {
  auto table = PeopleTable();
  for (int i = 0; i < 200; ++i) AppendRow(*table, i, "Сотрудник " + std::to_string(i), "0:00");
  TReportTableModel model;
  model.SetDataSet(table);

  // Reading rows far from the cursor moves it back afterwards.
  table->SetRecNo(5);
  EXPECT_EQ(model.data(model.index(150, 0)).toString(), "150");
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 4);

  // A row being edited is neither posted nor lost by a read; a row not read before shows nothing
  // until the edit is over.
  table->Edit();
  table->FieldByName("VALUE").SetAsString("9:99");
  EXPECT_FALSE(model.data(model.index(20, 0)).isValid());
  EXPECT_EQ(model.data(model.index(150, 0)).toString(), "150");  // read before: kept
  EXPECT_EQ(table->State(), platform::dsEdit);
  table->Post();
  EXPECT_EQ(model.data(model.index(4, 2)).toString(), "9:99");
  EXPECT_EQ(model.data(model.index(20, 0)).toString(), "20");
}

// The widest of the column's texts as a grid draws them: among every row by brute force, and among
// the texts the model kept.
double WidestDrawn(const QFontMetricsF& metrics, const QStringList& texts) {
  double widest = 0;
  for (const QString& t : texts) widest = std::max(widest, metrics.horizontalAdvance(t));
  return widest;
}
QStringList Kept(const TReportTableModel& model, int column) {
  QStringList texts;
  for (const TWidestText& t : model.WidestTexts(column)) texts << QString::fromStdString(t.Text);
  return texts;
}

TEST(ReportTableModel, KeepsTheWidestTextsOfEveryPostedRowAlsoWhileAReportFillsTheTable) {
  auto table = PeopleTable();
  TReportTableModel model;
  QFont font;
  font.setPointSize(11);
  model.SetMeasureFont(font);
  const QFontMetricsF metrics(font);
  model.SetDataSet(table);

  // As a report fills its table: controls disabled, so no row notice reaches the model. Far past
  // the first screens come a name of few but wide letters, which is the widest as drawn, and one
  // of many narrow letters, which is the longest by characters; a row edited later widens its
  // column too.
  table->DisableControls();
  for (int i = 0; i < 3000; ++i) {
    std::string name = "Сотрудник " + std::to_string(i);
    if (i == 2500) name = "ЖЩШМ ЖЩШМ ЖЩ";
    if (i == 2600) name = "iiiiiiiiiiiiiiiiiiiiiiii";
    AppendRow(*table, i, name, std::to_string(i % 24) + ":00");
  }
  table->SetRecNo(10);
  table->Edit();
  table->FieldByName("VALUE").SetAsString("9999:59");
  table->Post();
  table->EnableControls();
  ASSERT_EQ(model.rowCount(), 3000);

  for (int column : {1, 2}) {
    SCOPED_TRACE(column);
    EXPECT_LE(model.WidestTexts(column).size(), TWidestTexts::kKept);
    EXPECT_EQ(WidestDrawn(metrics, Kept(model, column)), WidestDrawn(metrics, Column(model, column)));
  }
  EXPECT_TRUE(Kept(model, 1).contains("ЖЩШМ ЖЩШМ ЖЩ"));
  EXPECT_TRUE(Kept(model, 2).contains("9999:59"));

  // A model given a table that already has its rows finds them too.
  TReportTableModel later;
  later.SetMeasureFont(font);
  later.SetDataSet(table);
  EXPECT_TRUE(Kept(later, 1).contains("ЖЩШМ ЖЩШМ ЖЩ"));
  EXPECT_TRUE(Kept(later, 2).contains("9999:59"));
  EXPECT_EQ(table->RecNo(), 10) << "the cursor stays where its user left it";
}

}  // namespace
}  // namespace app
