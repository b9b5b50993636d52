// The report window as a run fills it and a user reads it: caption, chooser, visible columns,
// widths and colours, the employee filter with the rights tree and its kept width, the single
// employee's window, closing refused while it fills, a failed run's window, and the table freed
// with the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <stdexcept>

#include "app/common/AppGlobals.h"
#include "app/connect/ConnectSequence.h"
#include "app/launch/DesktopReportHost.h"
#include "app/launch/ReportLauncher.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "qttext/QtText.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/LocalReport.h"
#include "tests/app/TextFit.h"
#include "tests/app/WindowProbes.h"

namespace app {

using qttext::ToQt;
namespace {

class ReportFormTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    FillDemoDomain();
    w = std::make_unique<TFormZentrixMain>();
    w->ProgramParams().SetSoundableAlerts(false);
    w->resize(1100, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  void TearDown() override {
    w.reset();
    ClearDemoDomain();
  }

  // The first n employees of the demo domain, in its order.
  static model::TEmployeeList Employees(int n) {
    model::TEmployeeList list;
    for (int i = 0; i < n; ++i) list.Add(Domain().Employees.ItemPtr(i));
    return list;
  }

  // Runs the report as the launcher would (without the progress dialog), tells its window to the
  // frame as the launcher tells it, and returns the window.
  TAbsractReportForm* Run(TLocalReport& report, const model::TEmployeeList& employees) {
    TDesktopReportHost host(w.get(), w->MdiArea());
    report.OnReady = [this](reports::IDataInterface* window) {
      emit w->Launcher().Ready(dynamic_cast<QMdiSubWindow*>(window));
    };
    report.OnError = [this] { ++errors; };
    PrepareLocalRun(report, host, Domain(), w->Connection().QDBCommand(), employees);
    report.Execute();
    ProcessPending();
    return dynamic_cast<TAbsractReportForm*>(report.ReportForm);
  }

  static void Choose(TAbsractReportForm* form, int item) {
    form->PeopleName->setCurrentIndex(item);
    emit form->PeopleName->activated(item);
    ProcessPending();
  }

  static QStringList ChooserItems(const TAbsractReportForm* form) {
    QStringList items;
    for (int i = 0; i < form->PeopleName->count(); ++i) items << form->PeopleName->itemText(i);
    return items;
  }

  // The values of a column in every shown row.
  static QStringList ColumnValues(const TAbsractReportForm* form, const char* field) {
    const TReportTableModel* model = form->ResultsGrid->Model();
    const int column = model->ColumnOfField(field);
    QStringList values;
    for (int r = 0; r < model->rowCount(); ++r)
      values << model->data(model->index(r, column)).toString();
    return values;
  }

  static QStringList VisibleColumns(const TAbsractReportForm* form) {
    const TReportTableModel* model = form->ResultsGrid->Model();
    QStringList names;
    for (int c = 0; c < model->columnCount(); ++c)
      if (!form->ResultsGrid->isColumnHidden(c))
        names << ToQt(model->FieldOfColumn(c)->FieldName());
    return names;
  }

  std::unique_ptr<TFormZentrixMain> w;
  int errors = 0;
};

TEST_F(ReportFormTest, AWindowOfSeveralEmployeesShowsEveryRowWithTheLooksAndNoTree) {
  TLocalReport report;
  report.FirmName = "Северный завод";
  report.ExtraHidden = {"NO_SUCH_COLUMN"};
  TAbsractReportForm* form = Run(report, Employees(3));
  ASSERT_NE(form, nullptr);

  EXPECT_EQ(form->windowTitle(), "\"Проверочный\" (с 02.03.2026 по 03.03.2026)");
  EXPECT_TRUE(w->Children().List().contains(form));
  EXPECT_EQ(ChooserItems(form),
            QStringList({"(--- Все сотрудники ---)", "Иванов И.И.", "Ивашкина Е.П.", "Петров П.П."}));
  EXPECT_EQ(form->PeopleName->currentIndex(), 0);
  EXPECT_EQ(ColumnValues(form, "ID"),
            QStringList({"1010", "1010", "1020", "1020", "1030", "1030"}));
  EXPECT_FALSE(RightsTreeShown(form));
  EXPECT_FALSE(SplitterEnabled(form));

  // ID and FLAG are invisible columns of the kind, FIRM repeats the report's firm; a hidden name
  // and a look without a column change nothing.
  EXPECT_EQ(VisibleColumns(form), QStringList({"EMPLOYEE", "TIMENUMBER", "DEPARTMENT", "DAY", "VALUE"}));
  EXPECT_FALSE(form->GetDataSet()->FieldByName("FIRM").Visible);
  EXPECT_EQ(form->GetDataSet()->FieldCount(), 8) << "a hidden column stays in the table";
  const TReportTableModel* model = form->ResultsGrid->Model();
  const TReportGrid* grid = form->ResultsGrid;
  EXPECT_EQ(grid->columnWidth(model->ColumnOfField("EMPLOYEE")), grid->ScaledWidth(100));
  EXPECT_EQ(grid->columnWidth(model->ColumnOfField("DAY")), grid->ScaledWidth(60));
  EXPECT_EQ(grid->columnWidth(model->ColumnOfField("VALUE")), grid->ScaledWidth(80));
  // The second day of an employee is flagged: its VALUE is red by the kind's rule.
  const QModelIndex cell = model->index(1, model->ColumnOfField("VALUE"));
  EXPECT_EQ(model->data(cell).toString(), "1:00");
  EXPECT_EQ(model->data(cell, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

  const reports::TReportInfo info = form->GetReportInfo();
  EXPECT_EQ(info.DateFrom, report.DateFrom);
  EXPECT_EQ(info.DateTo, report.DateTo);
  EXPECT_EQ(info.FirmName, "Северный завод");
  EXPECT_EQ(info.DepartmentName, "");
}

TEST_F(ReportFormTest, ColumnsAndTheChooserFitTextsThatComeOnlyFarPastTheFirstScreens) {
  // The third employee's rows start at row 800, with a department and a name wider than any
  // before them and than the chooser's 200 pixels.
  model::TEmployee& late = Domain().Employees.Items(2);
  late.DepName = "Служба главного механика";
  late.FIO = "Преображенская-Милославская Е.В.";
  TLocalReport report;
  report.RowsPerEmployee = 400;
  TAbsractReportForm* form = Run(report, Employees(3));
  ASSERT_NE(form, nullptr);
  ASSERT_GT(form->PeopleName->fontMetrics().horizontalAdvance(ToQt(late.FIO)), 200);

  const TReportTableModel* model = form->ResultsGrid->Model();
  ASSERT_EQ(model->rowCount(), 1200);
  constexpr int kLateRow = 1000;
  for (const char* field : {"EMPLOYEE", "DEPARTMENT"}) {
    const QModelIndex cell = model->index(kLateRow, model->ColumnOfField(field));
    const int needed = form->ResultsGrid->sizeHintForIndex(cell).width() + 1;  // and the grid line
    EXPECT_LE(needed, form->ResultsGrid->columnWidth(cell.column()))
        << field << " " << cell.data().toString().toStdString();
  }
  EXPECT_EQ(model->index(kLateRow, model->ColumnOfField("DEPARTMENT")).data().toString(),
            "Служба главного механика");
  // Every row, every title, the chooser's entries (the long name among them).
  const std::vector<std::string> cut = CutTexts(*form, model->rowCount());
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
}

TEST_F(ReportFormTest, ChoosingAnEmployeeFiltersTheRowsAndShowsTheRightsTreeAtTheKeptWidth) {
  TLocalReport report;
  TAbsractReportForm* form = Run(report, Employees(3));
  ASSERT_NE(form, nullptr);

  Choose(form, 2);
  EXPECT_EQ(ColumnValues(form, "ID"), QStringList({"1020", "1020"}));
  EXPECT_EQ(form->GetDataSet()->Filter(), "ID = 1020");
  ASSERT_TRUE(RightsTreeShown(form));
  EXPECT_TRUE(SplitterEnabled(form));
  EXPECT_EQ(form->RightsTree->width(), 250);
  ASSERT_EQ(form->RightsTree->topLevelItemCount(), 1);
  EXPECT_EQ(form->RightsTree->topLevelItem(0)->text(0), "Ивашкина Е.П.");

  // The user drags the splitter; the next employee's tree comes back at that width.
  const int total = form->Splitter->width() - form->Splitter->handleWidth();
  form->Splitter->setSizes({total - 320, 320});
  emit form->Splitter->splitterMoved(total - 320, 1);
  Choose(form, 3);
  EXPECT_EQ(ColumnValues(form, "ID"), QStringList({"1030", "1030"}));
  EXPECT_EQ(form->RightsTree->topLevelItem(0)->text(0), "Петров П.П.");
  EXPECT_EQ(form->RightsTree->width(), 320);

  Choose(form, 0);
  EXPECT_EQ(ColumnValues(form, "ID").size(), 6);
  EXPECT_FALSE(RightsTreeShown(form));
  EXPECT_FALSE(SplitterEnabled(form));
}

TEST_F(ReportFormTest, AWindowOfOneEmployeeShowsThatEmployeeAloneWithTheRights) {
  TLocalReport report;
  TAbsractReportForm* form = Run(report, Employees(1));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ChooserItems(form), QStringList({"Иванов И.И."}));
  EXPECT_EQ(ColumnValues(form, "ID"), QStringList({"1010", "1010"}));
  ASSERT_TRUE(RightsTreeShown(form));
  EXPECT_EQ(form->RightsTree->topLevelItem(0)->text(0), "Иванов И.И.");
}

TEST_F(ReportFormTest, TheWindowRefusesToCloseWhileItFillsAndFreesItsTableWithItself) {
  auto report = std::make_unique<TLocalReport>();
  QPointer<TAbsractReportForm> form;
  std::weak_ptr<platform::TDataSet> table;
  report->AfterEmployee = [&](TLocalReport& r, int) {
    form = dynamic_cast<TAbsractReportForm*>(r.ReportForm);
    table = form->GetDataSet();
    form->close();
    ProcessPending();
    EXPECT_FALSE(form.isNull()) << "closed while the run fills it";
    EXPECT_TRUE(form->isVisible());
  };
  Run(*report, Employees(2));
  report.reset();  // as the launcher frees it after the run
  ASSERT_FALSE(form.isNull());
  EXPECT_FALSE(table.expired()) << "the window keeps the table after the report is gone";

  form->close();
  ProcessPending();
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(table.expired()) << "the window's table goes with it";
  EXPECT_TRUE(w->Children().List().isEmpty());
}

TEST_F(ReportFormTest, AFailedRunStillCompletesItsWindowSoItCanBeClosed) {
  TLocalReport report;
  report.AfterEmployee = [](TLocalReport&, int i) {
    if (i == 1) throw std::runtime_error("сбой запроса");
  };
  QPointer<TAbsractReportForm> form = Run(report, Employees(3));
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(form->DataCompleteFlag);
  EXPECT_EQ(ColumnValues(form, "ID"), QStringList({"1010", "1010", "1020", "1020"}));
  EXPECT_TRUE(w->Children().List().contains(form.data()));
  form->close();
  ProcessPending();
  EXPECT_TRUE(form.isNull());
}

}  // namespace
}  // namespace app
