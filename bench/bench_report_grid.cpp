// The report window's grid on the largest result: a day report of 10,000 employees for a month
// (310,000 rows of 19 columns). Measured: cells read through the item model a screen at a time
// (rows per second, every screen a new part of the table), scrolling from the top to the end with
// the screen painted, and switching the employee chooser to one employee and back to everybody.
// Runs under Qt's offscreen platform unless another is given.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <memory>
#include <string>

#include "app/mainwindow/Startup.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "app/reportwindow/ReportTableModel.h"
#include "client/UQMemTable.h"
#include "model/DataInterface.h"
#include "platform/DateTime.h"
#include "reports/Report.h"

using namespace platform;

namespace {

constexpr int kEmployees = 10000;
constexpr int kDays = 31;
constexpr int kScreenRows = 40;

const char* const kValueColumns[] = {"PERFECTED", "TARDINESS",    "OVERTIME",   "RUNDOWN",
                                     "MISSED",    "MATUTINALOVERTIME", "SOFTABSENCES",
                                     "DAYRUNDOWN", "DAYTARDINESS"};

// The colour rule of the day reports: red and green by column, the reason by the row's flag.
void DayReportColours(const TField& field, reports::TColor& font, reports::TColor&, bool) {
  if (field.Index() <= 4) return;
  const std::string text = field.AsString();
  if (text.empty() || text == "0:00") return;
  const std::string& name = field.FieldName();
  if (name == "REASON") {
    if (field.DataSet().FieldByName("LEGITIMATE").AsInteger() == 1) font = reports::clRed;
  } else if (name == "TARDINESS" || name == "MISSED" || name == "RUNDOWN") {
    font = reports::clRed;
  } else if (name == "PERFECTED" || name == "OVERTIME") {
    font = reports::clGreen;
  }
}

std::string Minutes(int m) {
  const std::string mm = std::to_string(m % 60);
  return std::to_string(m / 60) + ":" + (mm.size() < 2 ? "0" + mm : mm);
}

std::shared_ptr<client::TQMemTable> DayReportTable() {
  std::vector<reports::RTableInfo> columns(reports::kIdentityColumns.begin(),
                                           reports::kIdentityColumns.end());
  columns.push_back({0, ftDateTime, "TIMESTAMP", reports::clInfoBk, taLeftJustify, true, "Дата"});
  for (const char* name : kValueColumns)
    columns.push_back({10, ftString, name, reports::clInfoBk, taCenter, true, name});
  columns.push_back({100, ftString, "REASON", reports::clInfoBk, taLeftJustify, true, "Причина"});
  columns.push_back({0, ftInteger, "LEGITIMATE", reports::clInfoBk, taCenter, false, "Флаг"});
  columns.push_back({18, ftString, "DAYSTARTTIME", reports::clInfoBk, taCenter, true, "Начало"});
  columns.push_back({18, ftString, "DAYFINISHTIME", reports::clInfoBk, taCenter, true, "Конец"});
  auto table = reports::TReport::CreateMemTable(columns);

  table->DisableControls();
  const TDateTime first = EncodeDate(2026, 3, 1);
  for (int e = 0; e < kEmployees; ++e) {
    const std::string fio = "Сотрудник " + std::to_string(e) + " И.О.";
    for (int d = 0; d < kDays; ++d) {
      table->Append();
      table->Fields(0).SetAsInteger(e + 1);
      table->Fields(1).SetAsString(fio);
      table->Fields(2).SetAsString(std::to_string(1000 + e));
      table->Fields(3).SetAsString("Цех " + std::to_string(e % 40));
      table->Fields(4).SetAsString("Северный завод");
      table->Fields(5).SetAsDateTime(first + d);
      for (int c = 0; c < 9; ++c) table->Fields(6 + c).SetAsString(Minutes((e * 7 + d * 13 + c * 29) % 600));
      table->Fields(15).SetAsString(d % 9 == 0 ? "Отпуск" : "");
      table->Fields(16).SetAsInteger(d % 3);
      table->Fields(17).SetAsString(Minutes(480 + d % 30));
      table->Fields(18).SetAsString(Minutes(1020 + e % 45));
      table->Post();
    }
  }
  table->EnableControls();
  return table;
}

// The run hands the window each employee it processed.
void AddEmployees(app::TAbsractReportForm& form) {
  for (int e = 0; e < kEmployees; ++e) {
    auto employee = std::make_shared<model::TEmployee>();
    employee->ID = e + 1;
    employee->FIO = "Сотрудник " + std::to_string(e) + " И.О.";
    form.AddEmployee(employee);
  }
}

// The window over the table, filled as a finished run leaves it, shown at a usual size.
struct Window {
  Window() : table(DayReportTable()) {
    form.SetDataSet(table);
    reports::TReportColumnVisualInfoList looks;
    for (int c = 0; c < table->FieldCount(); ++c)
      looks.push_back({c < 5 ? reports::clMoneyGreen : reports::clInfoBk, reports::clBlack,
                       table->Fields(c).FieldName(), c < 5 ? 90 : 70});
    form.ResultsGrid->Model()->SetColumnLooks(looks);
    form.GetGrid().SetOnGetCellParams(&DayReportColours);
    AddEmployees(form);
    form.DataComplete();
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
  }
  std::shared_ptr<client::TQMemTable> table;
  app::TAbsractReportForm form;
};

Window& TheWindow() {
  static Window window;
  return window;
}

// Every screen is read from a part of the table not read before (the model keeps 4,096 rows).
void BM_ModelDataScreens(benchmark::State& state) {
  app::TReportTableModel& model = *TheWindow().form.ResultsGrid->Model();
  const int rows = model.rowCount();
  const int columns = model.columnCount();
  int top = 0;
  int64_t read = 0;
  for (auto _ : state) {
    for (int r = top; r < top + kScreenRows && r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const QModelIndex index = model.index(r, c);
        benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
        benchmark::DoNotOptimize(model.data(index, Qt::ForegroundRole));
        benchmark::DoNotOptimize(model.data(index, Qt::BackgroundRole));
        benchmark::DoNotOptimize(model.data(index, Qt::TextAlignmentRole));
      }
      ++read;
    }
    top = (top + 7919) % (rows - kScreenRows);
  }
  state.SetItemsProcessed(read);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ModelDataScreens)->Unit(benchmark::kMicrosecond);

// From the top to the last row, the screen painted; the rows at the end are read anew each time.
void BM_ScrollToEnd(benchmark::State& state) {
  Window& w = TheWindow();
  app::TReportGrid& grid = *w.form.ResultsGrid;
  for (auto _ : state) {
    state.PauseTiming();
    grid.scrollToTop();
    grid.viewport()->repaint();
    grid.Model()->SetCellColorHandler(&DayReportColours);  // forgets the rows read so far
    state.ResumeTiming();
    grid.scrollToBottom();
    grid.viewport()->repaint();
  }
  state.counters["last_row_shown"] =
      grid.rowAt(grid.viewport()->height() - 1) == grid.Model()->rowCount() - 1;
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond);

// The chooser set to one employee (the filter walks 310,000 rows) and back to everybody, each
// with the screen painted.
void BM_EmployeeFilterSwitch(benchmark::State& state) {
  Window& w = TheWindow();
  const bool toOne = state.range(0) == 1;
  int employee = 1;
  int shown = 0;
  for (auto _ : state) {
    if (!toOne) {
      state.PauseTiming();
      w.form.PeopleName->setCurrentIndex(employee);
      w.form.PeopleNameChange();
      state.ResumeTiming();
    }
    w.form.PeopleName->setCurrentIndex(toOne ? employee : 0);
    w.form.PeopleNameChange();
    w.form.ResultsGrid->viewport()->repaint();
    shown = w.form.ResultsGrid->Model()->rowCount();
    if (toOne) {
      state.PauseTiming();
      w.form.PeopleName->setCurrentIndex(0);
      w.form.PeopleNameChange();
      state.ResumeTiming();
    }
    employee = employee % kEmployees + 1;
  }
  state.counters["rows_shown"] = shown;
}
BENCHMARK(BM_EmployeeFilterSwitch)->Arg(1)->ArgName("to_one")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmployeeFilterSwitch)->Arg(0)->ArgName("to_all")->Unit(benchmark::kMillisecond);

// A finished run hands the window its employees one by one, then completes it: the chooser of
// 10,000 employees and the whole table shown.
void BM_WindowOpens(benchmark::State& state) {
  const std::shared_ptr<client::TQMemTable> table = TheWindow().table;
  for (auto _ : state) {
    app::TAbsractReportForm form;
    form.SetDataSet(table);
    table->DisableControls();
    AddEmployees(form);
    form.DataComplete();
    table->EnableControls();
    form.show();
    form.ResultsGrid->viewport()->repaint();
    state.counters["rows_shown"] = form.ResultsGrid->Model()->rowCount();
  }
}
BENCHMARK(BM_WindowOpens)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::InitResources();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
