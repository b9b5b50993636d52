// Speed of the export formats on the largest result a report makes: 310,000 rows of 20 columns
// (the identity columns, a date and sixteen "h:mm" value columns, as the day reports write them).
// Each run writes the whole file to the temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "client/UQMemTable.h"
#include "export/ExportFilters.h"
#include "platform/DateTime.h"

using namespace platform;

namespace {

// Six fixed fields plus kValueColumns - 1 = 14 VALUE fields give the table 20 fields.
constexpr int kRows = 310000;
constexpr int kValueColumns = 15;

// A host that exports every column to a file of the benchmark's own.
class BenchHost : public exporting::IExportHost {
 public:
  // Offers each visible field under its display label, flagged true; the ID field is hidden in the
  // table's constructor, so it is left out.
  std::optional<std::vector<exporting::TExportColumn>> ChooseColumns(TDataSet& ds) override {
    std::vector<exporting::TExportColumn> columns;
    for (int i = 0; i < ds.FieldCount(); ++i)
      if (ds.Fields(i).Visible) columns.push_back({ds.Fields(i).DisplayLabel(), true});
    return columns;
  }
  // Every export writes to the same Path, which BM_Export builds from the process id.
  std::optional<std::string> AskSaveFileName(const res::SaveDialogText&) override { return Path; }
  // An error sets Failed, which the loop turns into a skipped benchmark.
  void ShowErrorBox(const std::string& text, const std::string&) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    Failed = true;
  }
  // If the exporter opens the document, its size is recorded and the file is removed here, so the
  // loop's own check finds nothing left.
  bool OpenDocument(const std::string& path) override {
    Bytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    return true;
  }
  void AddRecentDocument(const std::string&) override {}
  void ProtocolWarning(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }

  std::string Path;
  uintmax_t Bytes = 0;
  bool Failed = false;
};

class ReportWindow : public reports::IDataInterface {
 public:
  // Fills the table once. Each employee is r / 31 and gets 31 consecutive rows dated through r %
  // 31; row 40, for example, is employee 1 on the tenth of March.
  ReportWindow() : table_(std::make_shared<client::TQMemTable>("Result")) {
    client::TQMemTable& t = *table_;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("EMPLOYEE", ftString, 60);
    t.FieldDefs().Add("TIMENUMBER", ftInteger);
    t.FieldDefs().Add("DEPARTMENT", ftString, 60);
    t.FieldDefs().Add("FIRM", ftString, 60);
    t.FieldDefs().Add("DAYDATE", ftDate);
    for (int c = 0; c < kValueColumns - 1; ++c)
      t.FieldDefs().Add("VALUE" + std::to_string(c), ftString, 10);
    t.Open();
    t.FieldByName("ID").Visible = false;
    const TDateTime first = EncodeDate(2024, 3, 1);
    for (int r = 0; r < kRows; ++r) {
      const int employee = r / 31;
      t.Append();
      t.Fields(0).SetAsInteger(employee);
      t.Fields(1).SetAsString("Сотрудникова-" + std::to_string(employee) + " Анна Петровна");
      t.Fields(2).SetAsInteger(1000 + employee);
      t.Fields(3).SetAsString("Отдел \"Снабжение\" №" + std::to_string(employee % 40));
      t.Fields(4).SetAsString("ООО Север & Юг");
      t.Fields(5).SetAsDateTime(first + r % 31);
      // Value column c of row r holds (r + c) % 12, a colon, then 10 + 3c; row 5, column 2 gives
      // "7:16".
      for (int c = 0; c < kValueColumns - 1; ++c)
        t.Fields(6 + c).SetAsString(std::to_string((r + c) % 12) + ":" +
                                    std::to_string(10 + c * 3));
      t.Post();
    }
  }
  std::shared_ptr<TDataSet> GetDataSet() const override { return table_; }
  void SetDataSet(std::shared_ptr<TDataSet>) override {}
  reports::TReportInfo GetReportInfo() const override {
    return {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), "ООО Север & Юг", ""};
  }
  void SetReport(const reports::TReport&, reports::TReportColumnVisualInfoList) override {}
  void DataComplete() override {}
  void AddEmployee(std::shared_ptr<model::TEmployee>) override {}
  // A call aborts the whole benchmark process.
  reports::IReportGrid& GetGrid() override { std::abort(); }

 private:
  std::shared_ptr<client::TQMemTable> table_;
};

// A function-local static builds the 310,000-row table on first use and shares it among all three
// export benchmarks, so filling it is never timed.
ReportWindow& Window() {
  static ReportWindow window;
  return window;
}

template <class Filter>
void BM_Export(benchmark::State& state) {
  ReportWindow& window = Window();
  BenchHost host;
  host.Path =
      (std::filesystem::temp_directory_path() / ("bench-export-" + std::to_string(::getpid())))
          .string();
  // A new filter each iteration, with WriteExportTitles as its before-export hook.
  for (auto _ : state) {
    Filter filter(host);
    filter.OnBeforeExport = exporting::WriteExportTitles;
    filter.Export(window);
    if (host.Failed) state.SkipWithError("the export failed");
    // Whichever of OpenDocument and this check meets the file first records its size and deletes
    // it, so Bytes ends as the size of the last file written.
    if (std::filesystem::exists(host.Path)) {
      host.Bytes = std::filesystem::file_size(host.Path);
      std::filesystem::remove(host.Path);
    }
  }
  state.counters["rows"] = kRows;
  // Decimal megabytes of the last file written.
  state.counters["MB"] = static_cast<double>(host.Bytes) / 1e6;
}

}  // namespace

// Iteration counts are fixed: two runs each for text and HTML, one for the spreadsheet, all
// reported in milliseconds.
BENCHMARK(BM_Export<exporting::TExportToText>)
    ->Name("Export/Text")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_Export<exporting::TExportToHTML>)
    ->Name("Export/HTML")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_Export<exporting::TExportToExcel>)
    ->Name("Export/Spreadsheet")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
