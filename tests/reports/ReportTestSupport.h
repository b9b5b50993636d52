#pragma once
// Fakes of what a report run asks of the desktop (host, window, progress bar, status label), all
// writing into one log so that tests can check the order of calls, and a harness that wires a
// report to them and to its four events.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/DataInterface.h"
#include "platform/FormatSettings.h"
#include "reports/CalculatedFullReport.h"
#include "reports/LaunchSettings.h"
#include "reports/Report.h"
#include "reports/ReportColumns.h"
#include "reports/ReportContract.h"
#include "reports/ReportHost.h"

namespace reporttest {

using Log = std::vector<std::string>;

class FakeGrid : public reports::IReportGrid {
 public:
  void SetOnGetCellParams(reports::TGetCellColor handler) override { Handler = handler; }
  reports::TGetCellColor Handler = nullptr;
};

// A report window that keeps what it is given and logs each call.
class FakeWindow : public reports::IDataInterface {
 public:
  explicit FakeWindow(Log& log) : log_(log) {}

  std::shared_ptr<platform::TDataSet> GetDataSet() const override { return DataSet; }
  void SetDataSet(std::shared_ptr<platform::TDataSet> dataSet) override {
    log_.push_back("SetDataSet");
    DataSet = std::move(dataSet);
  }
  reports::TReportInfo GetReportInfo() const override { return Info; }
  void SetReport(const reports::TReport& report,
                 reports::TReportColumnVisualInfoList visualInfo) override {
    log_.push_back("SetReport " + report.GetCaption());
    Info = {report.DateFrom, report.DateTo, report.FirmName, report.DepartmentName};
    Hidden = report.HiddenColumns;
    Looks = std::move(visualInfo);
  }
  void DataComplete() override { log_.push_back("DataComplete"); }
  void AddEmployee(std::shared_ptr<model::TEmployee> employee) override {
    log_.push_back("AddEmployee " + std::to_string(employee->ID));
    Employees.push_back(std::move(employee));
  }
  reports::IReportGrid& GetGrid() override {
    log_.push_back("GetGrid");
    return Grid;
  }

  std::shared_ptr<platform::TDataSet> DataSet;
  reports::TReportInfo Info;
  std::vector<std::string> Hidden;
  reports::TReportColumnVisualInfoList Looks;
  std::vector<std::shared_ptr<model::TEmployee>> Employees;
  FakeGrid Grid;

 private:
  Log& log_;
};

class FakeHost : public reports::IReportHost {
 public:
  explicit FakeHost(Log& log) : log_(log) {}

  reports::TMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                        reports::TMessageBoxKind) override {
    log_.push_back("MessageBox " + caption + ": " + text);
    return Answer;
  }
  void SetCursor(reports::TCursor cursor) override {
    log_.push_back(cursor == reports::TCursor::crHourGlass ? "Cursor busy" : "Cursor default");
  }
  void ProcessMessages() override {
    ++Processed;
    if (OnProcessMessages) OnProcessMessages();
  }
  reports::IDataInterface* CreateReportForm() override {
    log_.push_back("CreateReportForm");
    Windows.push_back(std::make_unique<FakeWindow>(log_));
    return Windows.back().get();
  }

  reports::TMessageBoxAnswer Answer = reports::TMessageBoxAnswer::Ok;
  std::function<void()> OnProcessMessages;  // a stop request arrives here
  int Processed = 0;
  std::vector<std::unique_ptr<FakeWindow>> Windows;  // the application owns the windows

 private:
  Log& log_;
};

class FakeProgressBar : public model::IProgressBar {
 public:
  explicit FakeProgressBar(Log& log) : log_(log) {}
  int Min() const override { return 0; }
  void SetMax(int max) override {
    Max = max;
    log_.push_back("Progress max " + std::to_string(max));
  }
  void SetPosition(int position) override { Position = position; }
  void StepIt() override { ++Position; }
  void SetVisible(bool visible) override { Visible = visible; }

  int Max = 100;
  int Position = 0;
  bool Visible = false;

 private:
  Log& log_;
};

class FakeStatusLabel : public model::IStatusLabel {
 public:
  void SetText(const std::string& text) override { Texts.push_back(text); }
  std::vector<std::string> Texts;
};

// One protocol message of a run.
struct Message {
  uint8_t Kind;
  std::string Text;
  friend bool operator==(const Message&, const Message&) = default;
};

// The desktop side of a run: a domain, the fakes, and the events wired to the log.
struct Harness {
  Harness() {
    Domain.CurrentProgressBar = &Bar;
    Domain.CurrentStatusLabel = &Label;
  }

  // Gives the report the host, the domain and handlers for its four events.
  void Wire(reports::TReport& report) {
    report.Host = &Host;
    report.Domain = &Domain;
    report.OnReady = [this](reports::IDataInterface* w) {
      log.push_back(w ? "OnReady window" : "OnReady nil");
    };
    report.OnTerminated = [this](reports::IDataInterface* w) {
      log.push_back(w ? "OnTerminated window" : "OnTerminated nil");
    };
    report.OnError = [this] { log.push_back("OnError"); };
    report.OnMessage = [this](uint8_t kind, const std::string& text) {
      Messages.push_back({kind, text});
    };
  }

  FakeWindow* Window() { return Host.Windows.empty() ? nullptr : Host.Windows.back().get(); }

  Log log;
  FakeHost Host{log};
  FakeProgressBar Bar{log};
  FakeStatusLabel Label;
  model::TDomain Domain;
  std::vector<Message> Messages;
};

// Every row of a table, each as its field texts joined by "|".
inline std::vector<std::string> TableRows(platform::TDataSet& table) {
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (int i = 0; i < table.FieldCount(); ++i) row += table.Fields(i).AsString() + "|";
    rows.push_back(std::move(row));
  }
  return rows;
}

// Turns the order of a loaded table's rows round: the same rows, values and nulls, last first.
// A report fed its reasons so sees the rows of one date in the other order a server may store
// them in.
inline void ReverseRows(platform::TDataSet& table) {
  std::vector<std::vector<platform::Variant>> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::vector<platform::Variant>& row = rows.emplace_back();
    for (int i = 0; i < table.FieldCount(); ++i) row.push_back(table.Fields(i).Value());
  }
  while (!table.IsEmpty()) {
    table.First();
    table.Delete();
  }
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    table.Append();
    for (int i = 0; i < table.FieldCount(); ++i)
      table.Fields(i).SetValue((*row)[static_cast<size_t>(i)]);
    table.Post();
  }
  table.First();
}

// A calculated kind that may turn its reason rows round as soon as it has loaded them.
template <class Kind>
class TReasonsReversible : public Kind {
 public:
  bool ReverseReasons = false;  // the reasons come in the reverse of the server's order

  void OpenData() override {
    Kind::OpenData();
    if (ReverseReasons && this->Reasons) ReverseRows(*this->Reasons);
  }
};

inline std::shared_ptr<model::TEmployee> MakeEmployee(int32_t id, std::string fio,
                                                      int32_t schedule = -1) {
  auto e = std::make_shared<model::TEmployee>();
  e->ID = id;
  e->FIO = std::move(fio);
  e->FullFIO = e->FIO;
  e->TabNumber = id * 10;
  e->Schedule = schedule;
  e->DepName = "Отдел";
  e->Company = "Фирма";
  return e;
}

// A calculated kind for tests: one row per employee and day that writes out what the day loop
// gave the day (the selected passes as zone@time, the employee's reasons by id, the position at
// minute 0), so that the rows show the selections. A test may set the day's values in DayHook.
class TTestCalculatedReport : public reports::TCalculatedFullReport {
 public:
  std::string GetCaption() const override { return "Проверочный отчёт"; }

  std::shared_ptr<client::TQMemTable> CreateTable() override {
    std::vector<reports::RTableInfo> columns(reports::kIdentityColumns.begin(),
                                             reports::kIdentityColumns.end());
    columns.push_back(
        {10, platform::ftString, "DAY", reports::clInfoBk, platform::taCenter, true, "День"});
    columns.push_back(
        {0, platform::ftInteger, "ZONE", reports::clInfoBk, platform::taCenter, true, "Зона"});
    columns.push_back({0, platform::ftString, "PASSES", reports::clInfoBk, platform::taLeftJustify,
                       true, "Проходы"});
    columns.push_back({0, platform::ftString, "REASONS", reports::clInfoBk, platform::taLeftJustify,
                       true, "Причины"});
    return CreateMemTable(columns);
  }
  reports::TReportColumnVisualInfoList CreateColumnVisualInfo() override {
    return CreateVisualInfoList(reports::kIdentityLooks);
  }
  static void GetCellColor(const platform::TField& field, reports::TColor& font, reports::TColor&,
                           bool) {
    if (CellColorApplies(field)) font = reports::clRed;
  }
  reports::TGetCellColor CellColorHandler() const override { return &GetCellColor; }

  void OpenData() override {
    reports::TCalculatedFullReport::OpenData();
    if (AfterOpen) AfterOpen(*this);
  }

  std::function<void(TTestCalculatedReport&)> AfterOpen;
  std::function<void(TTestCalculatedReport&)> DayHook;
  std::vector<std::string> Hooks;
  std::vector<model::TEmployeePosition> StartPositions;  // each employee's, as the day loop began
  std::vector<reports::TDayValues> DayValues;            // Day as each EndDay saw it

 protected:
  void ProcessDay(int32_t positionIndex) override {
    zone_ = Positions->Items(positionIndex).Zone;  // before the day moves it on
    reports::TCalculatedFullReport::ProcessDay(positionIndex);
    passes_.clear();
    for (DayPasses.First(); !DayPasses.Eof(); DayPasses.Next()) {
      passes_ += std::to_string(PassEvents->FieldByName("ACCESSZONEINDEX").AsInteger()) + "@" +
                 platform::DateTimeToStr(PassEvents->FieldByName("TIMEVAL").AsDateTime()) + " ";
    }
    reasons_.clear();
    SelectEmployeeReasons(Employee->ID);
    for (EmployeeReasons.First(); !EmployeeReasons.Eof(); EmployeeReasons.Next())
      reasons_ += Reasons->FieldByName("REASON").AsString() + " ";
    if (DayHook) DayHook(*this);
  }
  void BeginEmployee() override {
    Hooks.push_back("Begin " + std::to_string(Employee->ID));
    StartPositions.push_back(Positions->Items(PositionIndex));
  }
  void EndDay() override {
    Hooks.push_back("Day " + std::to_string(Employee->ID) + " " + platform::DateToStr(CurrentDate));
    DayValues.push_back(Day);
    Table->Append();
    FillIdentityColumns();
    Table->FieldByName("DAY").SetAsString(platform::DateToStr(CurrentDate));
    Table->FieldByName("ZONE").SetAsInteger(zone_);
    Table->FieldByName("PASSES").SetAsString(passes_);
    Table->FieldByName("REASONS").SetAsString(reasons_);
    Table->Post();
  }
  void EndEmployee() override {
    Hooks.push_back("End " + std::to_string(Employee->ID) + " " + std::to_string(Totals[0]));
  }

 private:
  int32_t zone_ = -1;
  std::string passes_;
  std::string reasons_;
};

}  // namespace reporttest
