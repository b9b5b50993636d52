// Cost of the day algorithm per employee-day: a working day of four passes against a schedule
// with a lunch break, with every option that walks the planned minutes switched on, and the
// schedule of a date as the full report makes it for every day.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/DataInterface.h"
#include "platform/DateTime.h"
#include "reports/DayAlgorithm.h"

using namespace reports;

namespace {

// 09:00-13:00 and 14:00-18:00 on every day, one zone.
struct Schedule {
  model::TTimeWindows windows;
  model::TAccessGroup group;
  // Builds one time window, ID 1, holding two intervals under TimeID 1, and one access zone, index
  // 5, bound to that TimeID. The passes below cite zone 5 and zone 0.
  Schedule() {
    model::TTimeWindow& w = windows.Add();
    w.ID = 1;
    w.Calendar.fill(15);
    for (auto [from, to] : {std::pair{9, 13}, std::pair{14, 18}}) {
      model::TTimeIntervalData& d = w.Add();
      d.TimeID = 1;
      d.Start = platform::EncodeTime(from, 0, 0, 0);
      d.Finish = platform::EncodeTime(to, 0, 0, 0);
      d.SetDays(0x7F);
    }
    model::TAccessZone& z = group.Zones.Add();
    z.Index = 5;
    z.TimeID = 1;
  }
};

// Forwards each step that ProcessDay calls back into to the reports function of the same name,
// using the benchmark's options, plan, reasons and date. Results land in the public members, so
// the loop can keep steps.day alive.
class Steps : public IDaySteps {
 public:
  Steps(const TDayOptions& options, const TDayPlan& plan,
        const std::vector<TDayReasonRecord>& reasons, TDateTime date, int32_t& zone,
        IDayMessages& messages)
      : options_(options),
        plan_(plan),
        reasons_(reasons),
        date_(date),
        zone_(zone),
        messages_(messages) {}
  // The same gaps member goes to both ApplyReasons and CalcDayWithIntervals, so whatever the first
  // leaves there, the second sees.
  void ApplyReasons(TTimeIntervalList& intervals) override {
    reports::ApplyReasons(plan_, options_.AbsenesCalcMethod, reasons_, date_, intervals, gaps,
                          reason, legitimate);
  }
  void CalcDayWithIntervals(TTimeIntervalList& intervals) override {
    reports::CalcDayWithIntervals(options_, plan_, intervals, gaps, breaks, day, messages_);
  }
  void CalcDayWithoutIntervals() override {
    reports::CalcDayWithoutIntervals(options_, plan_, zone_, true, day, messages_);
  }

  std::unique_ptr<TTimeIntervalList> gaps;
  TTimeIntervalList breaks;
  TDayValues day{};
  std::string reason;
  uint8_t legitimate = 0;

 private:
  // These are held by reference: a Steps must not outlive what it was built from. BM_ProcessDay
  // makes one per iteration, inside their scope.
  const TDayOptions& options_;
  const TDayPlan& plan_;
  const std::vector<TDayReasonRecord>& reasons_;
  TDateTime date_;
  int32_t& zone_;
  IDayMessages& messages_;
};

// Times one employee-day: four passes at 9:12, 12:58, 14:05 and 16:30, alternating between zone 5
// and zone 0, plus a one-hour reason from 16:00 to 17:00 marked GoodTime.
void BM_ProcessDay(benchmark::State& state) {
  const Schedule schedule;
  const TDateTime date = platform::EncodeDate(2024, 3, 4);
  // The plan is built once, outside the loop, so only ProcessDay is timed; BM_DayPlanOf times this
  // step on its own.
  const TDayPlan plan = DayPlanOf(&schedule.group, date, schedule.windows);
  TDayOptions options;
  options.CalcTardiness = true;
  options.NotDinnerAsUptime = true;
  options.SoftAbsencesMethod = saOverlaps;
  TDayEmployee employee;
  employee.Zones = &schedule.group.Zones;
  TDayReasonRecord visit;
  visit.DateStart = visit.DateEnd = date;
  visit.TimeStart = platform::EncodeTime(16, 0, 0, 0);
  visit.TimeEnd = platform::EncodeTime(17, 0, 0, 0);
  visit.GoodTime = true;
  const std::vector<TDayReasonRecord> reasons = {visit};
  auto pass = [](int zone, int h, int m) {
    return TDayPass{zone, platform::EncodeTime(h, m, 0, 0)};
  };
  const std::vector<TDayPass> passes = {pass(5, 9, 12), pass(0, 12, 58), pass(5, 14, 5),
                                        pass(0, 16, 30)};
  TQuietDay messages;
  TTimeIntervalList intervals;
  TTimeIntervalList breaks;
  int32_t zone = -1;
  int32_t continuous = 0;
  for (auto _ : state) {
    // zone goes back to -1 each iteration so that every run starts alike, since Steps and
    // ProcessDay are both handed this variable.
    zone = -1;
    // A fresh Steps per iteration starts with empty gaps, breaks and reason and a zeroed day.
    Steps steps(options, plan, reasons, date, zone, messages);
    ProcessDay(passes, employee, options, plan, intervals, breaks, zone, continuous, steps,
               messages);
    benchmark::DoNotOptimize(steps.day);
  }
  // One item per iteration, so the reported rate is employee-days per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessDay);

void BM_DayPlanOf(benchmark::State& state) {
  const Schedule schedule;
  const TDateTime date = platform::EncodeDate(2024, 3, 4);
  for (auto _ : state) {
    // DoNotOptimize keeps the build from being discarded, since nothing else reads the plan.
    TDayPlan plan = DayPlanOf(&schedule.group, date, schedule.windows);
    benchmark::DoNotOptimize(plan);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DayPlanOf);

}  // namespace

BENCHMARK_MAIN();
