#pragma once
// Small builders for the day-algorithm tests: schedules as minute blocks, intervals and passes
// from minutes, the nine day values by name, and a harness that runs whole days through
// reports::ProcessDay with the full steps.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/DataInterface.h"
#include "platform/DateTime.h"
#include "reports/DayAlgorithm.h"

namespace daytest {

using namespace reports;

// Planned blocks, both ends included (09:00-13:00 is {540, 780}). The working day runs from
// the first block's start to the last block's end.
inline TDayPlan Plan(std::vector<std::pair<int, int>> blocks) {
  model::TWorkMinutes minutes;
  for (auto [from, to] : blocks) {
    for (int m = from; m <= to; ++m) minutes.set(static_cast<std::size_t>(m));
  }
  if (blocks.empty()) return MakeDayPlan(-1, -1, minutes);
  return MakeDayPlan(blocks.front().first, blocks.back().second, minutes);
}
inline TDayPlan NineToSix() { return Plan({{540, 1080}}); }
inline TDayPlan WithLunch() { return Plan({{540, 780}, {840, 1080}}); }  // 09-13 and 14-18
inline TDayPlan NoWork() { return Plan({}); }

// An interval as the tests write it: minutes and, for pairing, zones.
struct Span {
  int start = 0;
  int end = 0;
  int startZone = -1;
  int endZone = -1;
  bool counted = true;
  bool fromReason = false;
  friend bool operator==(const Span&, const Span&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Span& s) {
    os << s.start << ".." << s.end << " (" << s.startZone << "->" << s.endZone << ")";
    if (!s.counted) os << " not counted";
    if (s.fromReason) os << " reason";
    return os;
  }
};

// Minutes only; zones, Counted and FromReason are not compared.
inline std::vector<std::pair<int, int>> Minutes(const model::TTimeIntervalList& list) {
  std::vector<std::pair<int, int>> out;
  for (const auto& i : list) out.emplace_back(i->StartMinute, i->EndMinute);
  return out;
}
inline std::vector<Span> Spans(const model::TTimeIntervalList& list) {
  std::vector<Span> out;
  for (const auto& i : list) {
    out.push_back(
        {i->StartMinute, i->EndMinute, i->StartZone, i->EndZone, i->Counted, i->FromReason});
  }
  return out;
}
inline model::TTimeIntervalList List(const std::vector<std::pair<int, int>>& minutes) {
  model::TTimeIntervalList list;
  for (auto [s, e] : minutes) list.Add(MakeInterval(s, e, 5, 0));
  return list;
}
inline model::TTimeIntervalList List(const std::vector<Span>& spans) {
  model::TTimeIntervalList list;
  for (const Span& s : spans) {
    list.Add(MakeInterval(s.start, s.end, s.startZone, s.endZone, s.counted, s.fromReason));
  }
  return list;
}

// A pass into zone at a minute of the day.
inline TDayPass Pass(int zone, int minute) {
  return TDayPass{zone, platform::EncodeTime(minute / 60, minute % 60, 0, 0)};
}
// Presence in zone 5 over the given minutes: an entry at each start, an exit at each end.
inline std::vector<TDayPass> Presence(const std::vector<std::pair<int, int>>& spans) {
  std::vector<TDayPass> passes;
  for (auto [s, e] : spans) {
    passes.push_back(Pass(5, s));
    passes.push_back(Pass(0, e));
  }
  return passes;
}

// The nine day values by name, zero unless given.
struct Values {
  int perfected = 0;
  int tardiness = 0;
  int overtime = 0;
  int rundown = 0;
  int missed = 0;
  int matutinal = 0;
  int soft = 0;
  int dayRundown = 0;
  int dayTardiness = 0;

  TDayValues Array() const {
    return {perfected, tardiness, overtime,   rundown,     missed,
            matutinal, soft,      dayRundown, dayTardiness};
  }
};

// Records the day's messages; zones are named "Зона N", and 0 and -1 "Внешний мир".
class Recorder : public IDayMessages {
 public:
  std::vector<std::pair<TDayMessageKind, std::string>> messages;

  void DayMessage(TDayMessageKind kind, const std::string& text) override {
    messages.emplace_back(kind, text);
  }
  const std::string& ZoneName(int32_t zone) override {
    std::string& name = zoneNames[zone];
    name = zone <= 0 ? "Внешний мир" : "Зона " + std::to_string(zone);
    return name;
  }
  std::map<int32_t, std::string> zoneNames;
  std::vector<std::string> Texts(TDayMessageKind kind) const {
    std::vector<std::string> out;
    for (const auto& [k, text] : messages) {
      if (k == kind) out.push_back(text);
    }
    return out;
  }
  std::vector<std::string> Warnings() const { return Texts(TDayMessageKind::Warning); }
};

// One employee's days run through ProcessDay with the full steps, as the full report runs them.
// The employee's group grants zone 5 (and whatever the test adds).
class DayHarness : public IDaySteps, public Recorder {
 public:
  TDayOptions options;
  TDayPlan plan = NineToSix();
  model::TAccessZones zones;
  TDayEmployee employee;
  std::vector<TDayReasonRecord> reasons;
  TDateTime date = platform::EncodeDate(2024, 3, 4);  // a Monday

  // The day's results and what carries over.
  model::TTimeIntervalList intervals;
  model::TTimeIntervalList breaks;
  std::unique_ptr<model::TTimeIntervalList> gaps;
  TDayValues day{};
  std::string dayReason;
  uint8_t dayLegitimate = 0;
  int32_t continuousMinutes = 0;
  int32_t positionZone = -1;

  DayHarness() {
    options.CalcTardiness = true;
    options.SoftAbsencesMethod = saNone;
    options.MessagesLevel = 1;  // warnings, no traces
    AddZone(5);
    employee.FullFIO = "Иванов Иван Иванович";
  }
  void AddZone(int32_t index) {
    zones.Add().Index = index;
    employee.Zones = &zones;
  }

  // One day, as the day loop runs it: values and reason text cleared first.
  void Run(const std::vector<TDayPass>& passes) {
    day = {};
    dayReason.clear();
    messages.clear();
    ProcessDay(passes, employee, options, plan, intervals, breaks, positionZone, continuousMinutes,
               *this, *this);
  }

  void ApplyReasons(model::TTimeIntervalList& list) override {
    reports::ApplyReasons(plan, options.AbsenesCalcMethod, reasons, date, list, gaps, dayReason,
                          dayLegitimate);
  }
  void CalcDayWithIntervals(model::TTimeIntervalList& list) override {
    reports::CalcDayWithIntervals(options, plan, list, gaps, breaks, day, *this);
  }
  void CalcDayWithoutIntervals() override {
    reports::CalcDayWithoutIntervals(options, plan, positionZone, !zones.Empty(), day, *this);
  }
};

}  // namespace daytest
