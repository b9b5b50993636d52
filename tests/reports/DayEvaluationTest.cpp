// Evaluation of a day into the nine day values, planned breaks and soft absences. Each row
// runs a whole day from its passes; the expected minutes are worked out by hand in the rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DayTestSupport.h"
#include "resources/ReportStrings.h"

using namespace daytest;

namespace {

using Options = std::function<void(TDayOptions&)>;
using Blocks = std::vector<std::pair<int, int>>;

// 08:00-12:00, 13:00-15:00 and 15:15-17:00: breaks 720..780 and 900..915.
TDayPlan ThreeBlocks() { return Plan({{480, 720}, {780, 900}, {915, 1020}}); }

const Options kDefaults = [](TDayOptions&) {};
const Options kOvertimeApart = [](TDayOptions& o) { o.IncludeOvertimeInAll = false; };
const Options kBreaksApart = [](TDayOptions& o) { o.NotDinnerAsUptime = true; };
Options SoftMethod(TSoftAbsencesMethod method, int smokeTime = 0) {
  return [=](TDayOptions& o) {
    o.SoftAbsencesMethod = method;
    o.SmokeTime = smokeTime;
  };
}

}  // namespace

TEST(DayEvaluation, DaysWithPresence) {
  struct Case {
    const char* name;
    TDayPlan plan;
    Options options;
    Blocks presence;   // in zone 5, entry at the start and exit at the end
    Blocks intervals;  // the day's intervals after evaluation
    Values values;
  };
  const Case cases[] = {
      {"08:50-18:10 around 09-13/14-18", WithLunch(), kDefaults, {{530, 1090}}, {{530, 1090}},
       {.perfected = 560, .overtime = 10, .matutinal = 10}},
      {"the same without overtime in the worked time", WithLunch(), kOvertimeApart,
       {{530, 1090}}, {{530, 1090}}, {.perfected = 540, .overtime = 10, .matutinal = 10}},
      // Gaps 540..560, 780..850 and 1050..1080; the return at 14:10 is 10 minutes late; the
      // morning block's last minute 780 is covered, only the last block's end counts.
      {"09:20-13:00 and 14:10-17:30", WithLunch(), kDefaults, {{560, 780}, {850, 1050}},
       {{560, 780}, {850, 1050}},
       {.perfected = 420, .tardiness = 20, .rundown = 30, .missed = 120, .dayRundown = 30,
        .dayTardiness = 10}},
      {"the same with the lunch break not worked: 780..840 leaves the absence", WithLunch(),
       kBreaksApart, {{560, 780}, {850, 1050}}, {{560, 780}, {850, 1050}},
       {.perfected = 420, .tardiness = 20, .rundown = 30, .missed = 60, .dayRundown = 30,
        .dayTardiness = 10}},
      {"lunch cut out of one long interval", WithLunch(), kBreaksApart, {{530, 1090}},
       {{530, 780}, {840, 1090}}, {.perfected = 500, .overtime = 10, .matutinal = 10}},
      {"each interval meets both breaks of three blocks", ThreeBlocks(), kBreaksApart,
       {{480, 750}, {775, 1020}}, {{480, 720}, {780, 900}, {915, 1020}}, {.perfected = 465}},
      // The gap 700..710 was taken for the absence before the merge.
      {"smoke breaks of up to 15 minutes", NineToSix(), SoftMethod(saSmokeBreak, 15),
       {{540, 700}, {710, 1080}}, {{540, 1080}}, {.perfected = 540, .missed = 10, .soft = 10}},
      {"a longer gap is no smoke break", NineToSix(), SoftMethod(saSmokeBreak, 15),
       {{540, 700}, {716, 1080}}, {{540, 700}, {716, 1080}},
       {.perfected = 524, .missed = 16, .dayTardiness = 0}},
      {"overlap method merges gaps inside planned time", WithLunch(), SoftMethod(saOverlaps),
       {{540, 600}, {610, 620}, {630, 1080}}, {{540, 1080}},
       {.perfected = 540, .missed = 20, .soft = 20}},
      // 770..790 reaches into the lunch break; the morning block ends 10 minutes early.
      {"overlap method keeps a gap with unplanned minutes", WithLunch(), SoftMethod(saOverlaps),
       {{540, 770}, {790, 1080}}, {{540, 770}, {790, 1080}},
       {.perfected = 520, .missed = 20, .dayRundown = 10}},
      // Planned minutes 700..720, both ends included.
      {"start-to-end method", WithLunch(), SoftMethod(saStartToEnd), {{540, 700}, {720, 1080}},
       {{540, 1080}}, {.perfected = 540, .missed = 20, .soft = 21}},
      {"a date without planned work: all presence is overtime", NoWork(), kDefaults,
       {{600, 720}}, {{600, 720}}, {.perfected = 120, .overtime = 120}},
      {"the same without overtime in the worked time", NoWork(), kOvertimeApart, {{600, 720}},
       {{600, 720}}, {.overtime = 120}},
      // Early presence 06:00-07:00, back at 08:00: the gap 07:00-08:00 is before the day.
      {"a gap before the working day is no absence", NineToSix(), kDefaults,
       {{360, 420}, {480, 1080}}, {{360, 420}, {480, 1080}},
       {.perfected = 660, .matutinal = 120}},
      {"a gap of one minute is no gap", NineToSix(), kDefaults, {{540, 720}, {721, 1080}},
       {{540, 720}, {721, 1080}}, {.perfected = 539}},
      // The absence stops at the end of the working day: 540, not 660.
      {"arrival at 20:00 against 09-18", NineToSix(), kDefaults, {{1200, 1320}},
       {{1200, 1320}}, {.perfected = 120, .overtime = 120, .missed = 540}},
      // Out at 12:00 and in again at 12:30: no late arrival, the absence counts; left at 17:00.
      {"a break inside one block and an early leaving", NineToSix(), kDefaults,
       {{540, 720}, {750, 1020}}, {{540, 720}, {750, 1020}},
       {.perfected = 450, .rundown = 60, .missed = 90, .dayRundown = 60}},
      // Out at 17:00, back at 18:00 sharp for the evening: the hour away is absent once.
      {"a return right at the end of the working day", NineToSix(), kDefaults,
       {{540, 1020}, {1080, 1200}}, {{540, 1020}, {1080, 1200}},
       {.perfected = 600, .overtime = 120, .rundown = 60, .missed = 60, .dayRundown = 60}},
      // Present 07:00-08:00 only before a late arrival at 09:30: late both at the start and as
      // a late return after the block start.
      {"early presence before the day and a late arrival", NineToSix(), kDefaults,
       {{420, 480}, {570, 1080}}, {{420, 480}, {570, 1080}},
       {.perfected = 570, .tardiness = 30, .missed = 30, .matutinal = 60, .dayTardiness = 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DayHarness h;
    h.plan = c.plan;
    c.options(h.options);
    h.Run(Presence(c.presence));
    EXPECT_EQ(Minutes(h.intervals), c.intervals);
    EXPECT_EQ(h.day, c.values.Array());
    EXPECT_EQ(h.continuousMinutes, 0);  // every day ends with an exit
  }
}

TEST(DayEvaluation, WorkOnADayWithoutPlannedWorkIsReported) {
  DayHarness h;
  h.plan = NoWork();
  h.Run(Presence({{600, 720}}));
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{std::string(res::kWorkedOnDayOff)});
  h.plan = NineToSix();
  h.Run(Presence({{600, 720}}));
  EXPECT_TRUE(h.Warnings().empty());
}

TEST(DayEvaluation, TardinessPartNeedsItsOption) {
  DayHarness h;
  h.plan = WithLunch();
  h.options.CalcTardiness = false;
  h.Run(Presence({{560, 780}, {850, 1050}}));
  // The early leaving of the day is computed whatever the option.
  EXPECT_EQ(h.day,
            (Values{.perfected = 420, .tardiness = 20, .rundown = 30, .missed = 120}.Array()));
}

TEST(DayEvaluation, DaysWithoutIntervals) {
  const std::vector<std::string> present = {std::string(res::kPresentWholeDay)};
  const std::vector<std::string> absent = {std::string(res::kAbsentWholeDay)};
  struct Case {
    const char* name;
    TDayPlan plan;
    Options options;
    int zone;
    bool groupHasZones;
    Values values;
    std::vector<std::string> traces;
  };
  const Case cases[] = {
      {"inside all day on a working day", WithLunch(), kDefaults, 5, true,
       {.perfected = 1440, .overtime = 360, .matutinal = 540}, present},
      {"the same without overtime in the worked time", WithLunch(), kOvertimeApart, 5, true,
       {.perfected = 540, .overtime = 360, .matutinal = 540}, present},
      {"inside all day without planned work", NoWork(), kDefaults, 5, true,
       {.perfected = 1440, .overtime = 1440}, present},
      {"the same without overtime in the worked time", NoWork(), kOvertimeApart, 5, true,
       {.overtime = 1440}, present},
      // Both ends of each block are planned: 241 + 241.
      {"outside all day on a working day", WithLunch(), kDefaults, -1, true, {.missed = 482},
       absent},
      // A day off stayed away from is nobody's truancy.
      {"outside all day without planned work", NoWork(), kDefaults, -1, true, {}, {}},
      {"outside all day, a group without zones counts nothing", WithLunch(), kDefaults, -1,
       false, {}, {}},
      {"position 0 is outside", NineToSix(), kDefaults, 0, true, {.missed = 541}, absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    TDayOptions options;
    options.MessagesLevel = 0;
    c.options(options);
    TDayValues day{};
    CalcDayWithoutIntervals(options, c.plan, c.zone, c.groupHasZones, day, rec);
    EXPECT_EQ(day, c.values.Array());
    EXPECT_EQ(rec.Texts(TDayMessageKind::Trace), c.traces);
    EXPECT_TRUE(rec.Warnings().empty());
  }
  // Above level 0 no trace is built.
  Recorder rec;
  TDayOptions options;
  options.MessagesLevel = 1;
  TDayValues day{};
  CalcDayWithoutIntervals(options, NineToSix(), -1, true, day, rec);
  EXPECT_TRUE(rec.messages.empty());
}

TEST(DayEvaluation, InsideAllDayWithoutPassThroughTheWholeDay) {
  DayHarness h;
  h.plan = WithLunch();
  h.positionZone = 5;
  h.Run({});
  EXPECT_TRUE(h.intervals.Empty());  // the lone all-day interval is taken away
  EXPECT_EQ(h.day, (Values{.perfected = 1440, .overtime = 360, .matutinal = 540}.Array()));
  EXPECT_EQ(h.positionZone, 5);
  EXPECT_EQ(h.continuousMinutes, 1440);
}

TEST(DayEvaluation, ScheduleBreaks) {
  struct Case {
    const char* name;
    TDayPlan plan;
    Blocks intervals;
    Blocks breaks;
    Blocks after;
  };
  const Case cases[] = {
      {"one break splits a long interval", WithLunch(), {{530, 1090}}, {{780, 840}},
       {{530, 780}, {840, 1090}}},
      {"presence only within the break goes", WithLunch(), {{790, 830}}, {{780, 840}}, {}},
      {"an interval ending at the break start stays, one starting in it is moved to its end",
       WithLunch(), {{540, 780}, {800, 900}}, {{780, 840}}, {{540, 780}, {840, 900}}},
      {"a split piece meets the next break in its turn", ThreeBlocks(), {{470, 1030}},
       {{720, 780}, {900, 915}}, {{470, 720}, {780, 900}, {915, 1030}}},
      {"no breaks in one block", NineToSix(), {{530, 1090}}, {}, {{530, 1090}}},
      {"no breaks without planned work", NoWork(), {{530, 1090}}, {}, {{530, 1090}}},
      {"no breaks on a day without intervals", WithLunch(), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::TTimeIntervalList intervals = List(c.intervals);
    model::TTimeIntervalList breaks = List(Blocks{{1, 2}});  // left from an earlier day
    CutScheduleBreaks(c.plan, intervals, breaks);
    EXPECT_EQ(Minutes(breaks), c.breaks);
    EXPECT_EQ(Minutes(intervals), c.after);
  }
}

// A holiday's interval may give a working day whose end is not a planned minute; the scan for
// breaks must still come to an end.
TEST(DayEvaluation, ScheduleBreaksEndWhenTheEndOfTheDayIsNotPlanned) {
  model::TWorkMinutes minutes;
  for (int m = 540; m <= 700; ++m) minutes.set(static_cast<std::size_t>(m));
  const TDayPlan plan = MakeDayPlan(540, 1080, minutes);
  model::TTimeIntervalList intervals = List(Blocks{{540, 1080}});
  model::TTimeIntervalList breaks;
  CutScheduleBreaks(plan, intervals, breaks);
  EXPECT_TRUE(breaks.Empty());
  EXPECT_EQ(Minutes(intervals), (Blocks{{540, 1080}}));
}

TEST(DayEvaluation, PlannedBlocksOfADate) {
  const Blocks cases[] = {
      {},
      {{0, 0}},
      {{1439, 1439}},
      {{0, 1439}},
      {{63, 64}, {127, 128}},        // across word boundaries
      {{100, 200}, {202, 202}},      // one unplanned minute between
      {{0, 5}, {1380, 1439}},        // the first and the last minutes of the day
  };
  for (const Blocks& blocks : cases) {
    EXPECT_EQ(Plan(blocks).Blocks, blocks) << ::testing::PrintToString(blocks);
  }
}

TEST(DayEvaluation, LastIntervalBeforeAMinute) {
  const model::TTimeIntervalList intervals = List(Blocks{{540, 600}, {700, 780}, {840, 1000}});
  const std::pair<int, int> cases[] = {
      {1080, 2},  // ended closest before
      {800, 1},   // the one after 800 has not started
      {700, 0},   // the next one starts at 700, not before it
      {780, -1},  // present until 780 counts as present at it
      {900, -1},  // present at 900
      {540, -1},  // nothing starts before 540
  };
  for (auto [minute, expected] : cases) {
    EXPECT_EQ(LastIntervalBefore(intervals, minute), expected) << minute;
  }
}

TEST(DayEvaluation, ClassifyBreakAgainstGap) {
  struct Case {
    std::pair<int, int> brk;
    std::pair<int, int> gap;
    TBreakOverlap kind;
  };
  const Case cases[] = {
      {{700, 760}, {780, 850}, TBreakOverlap::Apart},       // before, apart
      {{700, 780}, {780, 850}, TBreakOverlap::Apart},       // before, touching
      {{900, 960}, {780, 850}, TBreakOverlap::Apart},       // after
      {{780, 840}, {780, 840}, TBreakOverlap::Covers},      // the same
      {{760, 900}, {780, 850}, TBreakOverlap::Covers},      // covers
      {{790, 830}, {780, 850}, TBreakOverlap::Inside},      // inside
      {{780, 840}, {780, 850}, TBreakOverlap::Inside},      // inside from the gap's start
      {{800, 900}, {780, 850}, TBreakOverlap::OverEnd},     // over the gap's end
      {{760, 800}, {780, 850}, TBreakOverlap::OverStart},   // over the gap's start
  };
  for (const Case& c : cases) {
    const auto brk = MakeInterval(c.brk.first, c.brk.second);
    const auto gap = MakeInterval(c.gap.first, c.gap.second);
    EXPECT_EQ(ClassifyOverlap(*brk, *gap), c.kind) << c.brk.first << ".." << c.brk.second;
  }
}

TEST(DayEvaluation, MissedWithBreaksSplitsAndDropsGaps) {
  // Gaps 540..600 (before the break), 760..860 (around it) and 790..830 (inside it).
  auto gaps =
      std::make_unique<model::TTimeIntervalList>(List(Blocks{{540, 600}, {760, 860}, {790, 830}}));
  const model::TTimeIntervalList breaks = List(Blocks{{780, 840}});
  EXPECT_EQ(CalcMissed(gaps, &breaks, 560), 40 + 20 + 20);
  EXPECT_EQ(gaps, nullptr);  // consumed
  EXPECT_EQ(CalcMissed(gaps, &breaks, 560), 0);
}

// A late block that ends at the day's last minute: the scan of late returns stops there.
TEST(DayEvaluation, LateReturnToABlockEndingAtTheLastMinute) {
  DayHarness h;
  h.plan = Plan({{540, 780}, {1320, 1439}});
  h.Run({Pass(5, 540), Pass(0, 780), Pass(5, 1330)});
  // Away from 13:00 to 22:10, an absence (the stretch between the blocks is cut out only with
  // its option); back 10 minutes after the 22:00 block start; the minute after 23:59 is
  // overtime.
  EXPECT_EQ(Minutes(h.intervals), (Blocks{{540, 780}, {1330, 1440}}));
  EXPECT_EQ(h.day, (Values{.perfected = 350, .overtime = 1, .missed = 550, .dayTardiness = 10}
                        .Array()));
}
