#pragma once
// A finished report window as its readers (export filters, the main window's export actions) see
// it: a result table and the title data, offered through the window contract. The calls of a
// report run are accepted and ignored.
#include <memory>

#include "client/UQMemTable.h"
#include "reports/ReportContract.h"

namespace testcommon {

class FakeReportData : public reports::IDataInterface {
 public:
  FakeReportData() : Table(std::make_shared<client::TQMemTable>("Result")) {}

  std::shared_ptr<platform::TDataSet> GetDataSet() const override { return Table; }
  void SetDataSet(std::shared_ptr<platform::TDataSet>) override {}
  reports::TReportInfo GetReportInfo() const override { return Info; }
  void SetReport(const reports::TReport&, reports::TReportColumnVisualInfoList) override {}
  void DataComplete() override {}
  void AddEmployee(std::shared_ptr<model::TEmployee>) override {}
  reports::IReportGrid& GetGrid() override { return grid_; }

  std::shared_ptr<client::TQMemTable> Table;
  reports::TReportInfo Info;

 private:
  struct NoGrid : reports::IReportGrid {
    void SetOnGetCellParams(reports::TGetCellColor) override {}
  } grid_;
};

}  // namespace testcommon
