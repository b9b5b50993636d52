#pragma once
// A report kind for the window and launch tests that needs no server: it opens no query and writes
// a few rows per employee (a day number, a time value and a flag the colour rule reads from the
// drawn row). Hooks let a test act between employees: stop the run, throw, look at the globals.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/UQCommand.h"
#include "model/DataInterface.h"
#include "platform/DateTime.h"
#include "reports/Report.h"
#include "reports/ReportContract.h"

namespace app {

class TLocalReport : public reports::TReport {
 public:
  static constexpr const char* kCaption = "\"Проверочный\"";

  int RowsPerEmployee = 2;
  // Called after each employee's rows, with the index of the employee.
  std::function<void(TLocalReport&, int)> AfterEmployee;
  std::function<void(TLocalReport&)> BeforeRun;  // in CheckParams, before the window exists
  bool Executed = false;
  std::vector<std::string> ExtraHidden;  // names added to the hidden columns

  void FillHiddenColumns() override {
    TReport::FillHiddenColumns();
    HiddenColumns.insert(HiddenColumns.end(), ExtraHidden.begin(), ExtraHidden.end());
  }

  std::string GetCaption() const override { return kCaption; }
  void OpenData() override { Executed = true; }  // no queries
  void CloseData() override {}

  bool StopBeforeRun = false;  // the check fails silently after BeforeRun

  bool CheckParams(std::string& err) override {
    if (BeforeRun) BeforeRun(*this);
    if (StopBeforeRun) {
      err.clear();
      return false;
    }
    return TReport::CheckParams(err);
  }

  std::shared_ptr<client::TQMemTable> CreateTable() override {
    std::vector<reports::RTableInfo> columns(reports::kIdentityColumns.begin(),
                                             reports::kIdentityColumns.end());
    columns.push_back(
        {10, platform::ftString, "DAY", reports::clInfoBk, platform::taCenter, true, "День"});
    columns.push_back({10, platform::ftString, "VALUE", reports::clInfoBk, platform::taCenter,
                       true, "Значение"});
    columns.push_back(
        {0, platform::ftInteger, "FLAG", reports::clInfoBk, platform::taCenter, false, "Флаг"});
    return CreateMemTable(columns);
  }

  reports::TReportColumnVisualInfoList CreateColumnVisualInfo() override {
    reports::TReportColumnVisualInfoList looks = CreateVisualInfoList(reports::kIdentityLooks);
    looks.push_back({reports::clInfoBk, reports::clBlack, "DAY", 60});
    looks.push_back({reports::clInfoBk, reports::clBlack, "VALUE", 80});
    looks.push_back({reports::clInfoBk, reports::clBlack, "NO_SUCH_COLUMN", 300});
    return looks;
  }

  // VALUE is red on a flagged row and green otherwise; the flag is another field of the row.
  static void GetCellColor(const platform::TField& field, reports::TColor& font,
                           reports::TColor&, bool) {
    if (!CellColorApplies(field) || field.FieldName() != "VALUE") return;
    font = field.DataSet().FieldByName("FLAG").AsInteger() != 0 ? reports::clRed
                                                                 : reports::clGreen;
  }
  reports::TGetCellColor CellColorHandler() const override { return &GetCellColor; }

  // Rows of day d: VALUE d:00 (the first day 0:00, which the colour rule leaves alone), flagged
  // on odd days.
  void ProcessEmployee() override {
    for (int d = 0; d < RowsPerEmployee; ++d) {
      Table->Append();
      FillIdentityColumns();
      Table->FieldByName("DAY").SetAsString(std::to_string(d + 1));
      Table->FieldByName("VALUE").SetAsString(std::to_string(d) + ":00");
      Table->FieldByName("FLAG").SetAsInteger(d % 2);
      Table->Post();
    }
    if (AfterEmployee) AfterEmployee(*this, EmployeeIndex);
  }
};

// Wires a local report to the fields a run needs (the launcher's part).
inline void PrepareLocalRun(TLocalReport& report, reports::IReportHost& host, model::TDomain& domain,
                            client::TQDBCommand& command, const model::TEmployeeList& employees) {
  report.Host = &host;
  report.Domain = &domain;
  report.QDBCommand = &command;
  report.SetPeriod(platform::EncodeDate(2026, 3, 2), platform::EncodeDate(2026, 3, 3));
  report.ReportEmployees = employees;
  report.WholeSelection = true;
  if (!report.OnReady) report.OnReady = [](reports::IDataInterface*) {};
  if (!report.OnTerminated) report.OnTerminated = [](reports::IDataInterface*) {};
  if (!report.OnError) report.OnError = [] {};
}

// The program's report kinds (those the main window's run button makes) stood in for by others
// while this lives; the program's own come back when it goes.
class ScopedProgramKinds {
 public:
  explicit ScopedProgramKinds(const reports::TReportKinds& kinds)
      : saved_(reports::TReportKinds::Global()) {
    reports::TReportKinds::Global() = kinds;
  }
  ~ScopedProgramKinds() { reports::TReportKinds::Global() = saved_; }
  ScopedProgramKinds(const ScopedProgramKinds&) = delete;
  ScopedProgramKinds& operator=(const ScopedProgramKinds&) = delete;

 private:
  const reports::TReportKinds saved_;
};

}  // namespace app
