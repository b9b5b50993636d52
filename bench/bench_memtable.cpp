// Speed of the in-memory table on the pass-event shape the reports filter: a date, a date-time,
// five integers and two short strings per row.
#include <benchmark/benchmark.h>

#include <memory>

#include "client/UQMemTable.h"
#include "platform/DateTime.h"
#include "reports/RowIndex.h"

using namespace client;
using namespace platform;

namespace {

constexpr int kRows = 1000000;
constexpr int kEmployees = 200;

void DefinePassColumns(TQMemTable& t) {
  t.FieldDefs().Add("DATA", ftDate);
  t.FieldDefs().Add("TIMEVAL", ftDateTime);
  t.FieldDefs().Add("HOZORGAN", ftInteger);
  t.FieldDefs().Add("MODE", ftInteger);
  t.FieldDefs().Add("SIGN", ftInteger);
  t.FieldDefs().Add("ACCESSZONEINDEX", ftInteger);
  t.FieldDefs().Add("EVENT", ftInteger);
  t.FieldDefs().Add("REMARK", ftString, 40);
  t.FieldDefs().Add("NAME", ftString, 40);
}

struct PassFields {
  explicit PassFields(TQMemTable& t)
      : data(t.FieldByName("DATA")),
        timeval(t.FieldByName("TIMEVAL")),
        hozorgan(t.FieldByName("HOZORGAN")),
        mode(t.FieldByName("MODE")),
        sign(t.FieldByName("SIGN")),
        zone(t.FieldByName("ACCESSZONEINDEX")),
        event(t.FieldByName("EVENT")),
        remark(t.FieldByName("REMARK")),
        name(t.FieldByName("NAME")) {}
  TField &data, &timeval, &hozorgan, &mode, &sign, &zone, &event, &remark, &name;
};

// Appends the rows of a month of passes, ordered by employee and time as the query returns them.
void AppendPasses(TQMemTable& t, int rows) {
  PassFields f(t);
  const TDateTime first = EncodeDate(2024, 3, 1);
  const int perEmployee = rows / kEmployees;
  for (int i = 0; i < rows; ++i) {
    const int employee = i / perEmployee;
    const int k = i % perEmployee;
    const TDateTime when = first + k / 160 + (8.0 + (k % 160) * 0.05) / 24.0;
    t.Append();
    f.data.SetAsDateTime(DateOf(when));
    f.timeval.SetAsDateTime(when);
    f.hozorgan.SetAsInteger(employee);
    f.mode.SetAsInteger(1 + (k & 1));
    f.sign.SetAsInteger(0);
    f.zone.SetAsInteger(k & 1);
    f.event.SetAsInteger(32);
    f.remark.SetAsString("");
    f.name.SetAsString(k & 1 ? "Выход 2" : "Вход 1");
    t.Post();
  }
}

void BM_FilterScan(benchmark::State& state) {
  TQMemTable t("PassEvents");
  DefinePassColumns(t);
  t.Open();
  AppendPasses(t, kRows);
  t.SetFilter("HOZORGAN = 12");
  t.SetFiltered(true);
  int passed = 0;
  for (auto _ : state) {
    // The record count of a filtered table evaluates the filter on every row.
    passed = t.RecordCount();
    benchmark::DoNotOptimize(passed);
  }
  if (passed != kRows / kEmployees) state.SkipWithError("wrong number of rows passed the filter");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}
BENCHMARK(BM_FilterScan)->Unit(benchmark::kMillisecond);

void BM_AppendPost(benchmark::State& state) {
  for (auto _ : state) {
    TQMemTable t("PassEvents");
    DefinePassColumns(t);
    t.Open();
    AppendPasses(t, kRows);
    benchmark::DoNotOptimize(t.RecordCount());
    state.PauseTiming();
    t.Close();  // freeing the rows is not part of the measure
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}
BENCHMARK(BM_AppendPost)->Unit(benchmark::kMillisecond);

// The reports' per-employee-day selections served by an index: building it in one walk of the
// table, then walking every employee's every day through it (each selection a filter would have
// scanned the whole table for).
void OpenWithPasses(TQMemTable& t) {
  DefinePassColumns(t);
  t.Open();
  AppendPasses(t, kRows);
}

void BM_DayIndexBuild(benchmark::State& state) {
  TQMemTable t("PassEvents");
  OpenWithPasses(t);
  for (auto _ : state) {
    reports::TRowIndex index;
    reports::BuildEmployeeDayIndex(t, "HOZORGAN", "DATA", index);
    benchmark::DoNotOptimize(index.GroupCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}
BENCHMARK(BM_DayIndexBuild)->Unit(benchmark::kMillisecond);

void BM_DaySelectionsWalk(benchmark::State& state) {
  TQMemTable t("PassEvents");
  OpenWithPasses(t);
  reports::TRowIndex index;
  reports::BuildEmployeeDayIndex(t, "HOZORGAN", "DATA", index);
  const TField& zone = t.FieldByName("ACCESSZONEINDEX");
  const auto first = static_cast<int32_t>(EncodeDate(2024, 3, 1));
  int64_t walked = 0;
  int64_t zones = 0;
  for (auto _ : state) {
    walked = 0;
    reports::TRowSelection day;
    for (int employee = 0; employee < kEmployees; ++employee) {
      for (int d = 0; d < 32; ++d) {
        day.SelectRows(t, index.Rows(reports::EmployeeDayKey(employee, first + d)));
        for (day.First(); !day.Eof(); day.Next()) {
          ++walked;
          zones += zone.AsInteger();
        }
      }
    }
    benchmark::DoNotOptimize(zones);
  }
  if (walked != kRows) state.SkipWithError("the selections missed rows");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}
BENCHMARK(BM_DaySelectionsWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
