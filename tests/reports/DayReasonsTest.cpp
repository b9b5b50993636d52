// Legitimate reasons in a day: the reason state and texts, excused intervals made from the
// absence gaps, and what they do to the day's values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DayTestSupport.h"

using namespace daytest;

namespace {

using Blocks = std::vector<std::pair<int, int>>;

// 4 March 2024, the harness's date.
const TDateTime kDay = platform::EncodeDate(2024, 3, 4);

// A leave from three days before (at 06:00) to the day itself (at 00:00): only the calendar
// dates count.
TDayReasonRecord SeveralDays(const char* text, bool goodTime = true, bool butNotCalc = false) {
  // TimeStart and TimeEnd are left at their defaults, so only the dates and the two flags shape
  // this record. The cases expect GoodTime alone to give state 3 and GoodTime with ButNotCalc to
  // give state 4.
  TDayReasonRecord r;
  r.DateStart = kDay - 3 + 0.25;
  r.DateEnd = kDay;
  r.Reason = text;
  r.GoodTime = goodTime;
  r.ButNotCalc = butNotCalc;
  return r;
}

// from and to are minutes since midnight, so 720 becomes EncodeTime(12, 0). DateEnd at noon of the
// same date keeps the record within one calendar day. Passing kDay + 1 makes a reason of another
// day, which the day under test skips.
TDayReasonRecord OneDay(const char* text, int from, int to, bool goodTime = true,
                        TDateTime date = kDay) {
  TDayReasonRecord r;
  r.DateStart = date;
  r.DateEnd = date + 0.5;
  r.TimeStart = platform::EncodeTime(from / 60, from % 60, 0, 0);
  r.TimeEnd = platform::EncodeTime(to / 60, to % 60, 0, 0);
  r.Reason = text;
  r.GoodTime = goodTime;
  return r;
}

// These helpers fix the trailing fields that presence, excused and not-counted intervals are
// expected to carry, so the cases below only state the minutes.
Span Presence5(int start, int end) { return {start, end, 5, 0}; }
Span Excused(int start, int end) { return {start, end, -1, -1, true, true}; }
Span NotCounted(int start, int end) { return {start, end, -1, -1, false, true}; }

}  // namespace

// Each case sets a plan, an option change, presence blocks in minutes and reason records. It then
// checks the resulting intervals, the value array, the legitimate state, the reason texts joined
// by commas in table order, and that no warnings were raised.
TEST(DayReasons, ReasonsInADay) {
  struct Case {
    const char* name;
    TDayPlan plan;
    std::function<void(TDayOptions&)> options;
    Blocks presence;
    std::vector<TDayReasonRecord> reasons;
    std::vector<Span> intervals;
    Values values;
    int legitimate;
    std::string text;
  };
  // Leaves the harness options at their defaults.
  const auto none = [](TDayOptions&) {};
  // In NineToSix the day runs 540..1080, so a full excused day gives 540 perfected minutes.
  // Example: a reason from 08:00 to 10:00 is clipped to 540..600, which gives 60 perfected, while
  // 600..1080 stays missed as 480.
  const Case cases[] = {
      {"several-day excused reason, no passes: the working day counts", NineToSix(), none, {},
       {SeveralDays("Отпуск")}, {Excused(540, 1080)}, {.perfected = 540}, 3, "Отпуск"},
      // Nothing is late, early or absent on an excused day that does not count.
      {"excused but not counted", NineToSix(), none, {}, {SeveralDays("Отпуск", true, true)},
       {NotCounted(540, 1080)}, {}, 4, "Отпуск"},
      {"excused but not counted drops the day's presence", NineToSix(), none, {{540, 720}},
       {SeveralDays("Отпуск", true, true)}, {NotCounted(540, 1080)}, {}, 4, "Отпуск"},
      {"several-day reason on a day with passes counts only the presence", NineToSix(), none,
       {{540, 720}}, {SeveralDays("Отпуск")}, {Presence5(540, 720)},
       {.perfected = 180, .rundown = 360, .missed = 360, .dayRundown = 360}, 3, "Отпуск"},
      {"the same counted as a full day", NineToSix(),
       [](TDayOptions& o) { o.AbsenesCalcMethod = 0; }, {{540, 720}}, {SeveralDays("Отпуск")},
       {Excused(540, 1080)}, {.perfected = 540}, 3, "Отпуск"},
      // The gap 720..840 keeps 780..840 as absence.
      {"one-day reason 12:00-13:00 between two intervals", NineToSix(), none,
       {{540, 720}, {840, 1080}}, {OneDay("Врач", 720, 780)},
       {Presence5(540, 720), Excused(720, 780), Presence5(840, 1080)},
       {.perfected = 480, .missed = 60}, 3, "Врач"},
      {"one-day reason 08:00-10:00 without passes excuses 09:00-10:00 only", NineToSix(), none,
       {}, {OneDay("Врач", 480, 600)}, {Excused(540, 600)},
       {.perfected = 60, .rundown = 480, .missed = 480, .dayRundown = 480}, 3, "Врач"},
      {"a second reason that is not excused", NineToSix(), none, {},
       {SeveralDays("Отпуск"), OneDay("Прогул", 600, 660, false)}, {Excused(540, 1080)},
       {.perfected = 540}, 1, "Отпуск,Прогул"},
      {"a reason of another day is skipped", NineToSix(), none, {{540, 1080}},
       {OneDay("Врач", 600, 660, true, kDay + 1)}, {Presence5(540, 1080)}, {.perfected = 540}, 0,
       ""},
      {"a time range that ends before it starts covers nothing", NineToSix(), none,
       {{540, 720}, {840, 1080}}, {OneDay("Врач", 780, 720)},
       {Presence5(540, 720), Presence5(840, 1080)}, {.perfected = 420, .missed = 120}, 3, "Врач"},
      {"an empty time range covers nothing", NineToSix(), none, {{540, 720}, {840, 1080}},
       {OneDay("Врач", 750, 750)}, {Presence5(540, 720), Presence5(840, 1080)},
       {.perfected = 420, .missed = 120}, 3, "Врач"},
      {"a one-day reason after a several-day one finds no gaps left", NineToSix(), none, {},
       {SeveralDays("Отпуск"), OneDay("Врач", 600, 660)}, {Excused(540, 1080)},
       {.perfected = 540}, 3, "Отпуск,Врач"},
      {"several-day reason on a day without planned work", NoWork(), none, {},
       {SeveralDays("Отпуск")}, {Excused(0, 0)}, {}, 3, "Отпуск"},
      {"a day that does not count stays so under the start-to-end method", NineToSix(),
       [](TDayOptions& o) { o.SoftAbsencesMethod = saStartToEnd; }, {},
       {SeveralDays("Отпуск", true, true)}, {NotCounted(540, 1080)}, {}, 4, "Отпуск"},
      // In at 09:00, out at 10:30, back at 14:00 when the afternoon block starts; excused
      // 11:00-14:00. The reason ends where the presence resumes, so nothing is left of the gap
      // after it: the half hour 10:30-11:00 is the day's only absence, nobody is late, and the
      // short breaks are the half hour and the reason's meeting with the return.
      {"a reason that ends where the presence resumes", WithLunch(), none,
       {{540, 630}, {840, 1080}}, {OneDay("Врач", 660, 840)},
       {Presence5(540, 630), Excused(660, 840), Presence5(840, 1080)},
       {.perfected = 510, .missed = 30}, 3, "Врач"},
      {"... the same with short breaks of up to 15 minutes forgiven", WithLunch(),
       [](TDayOptions& o) {
         // With a 15-minute allowance, the 30-minute absence 630..660 is too long to forgive and
         // stays missed. The excused time and the afternoon presence come out as the single
         // interval 660..1080.
         o.SoftAbsencesMethod = saSmokeBreak;
         o.SmokeTime = 15;
       },
       {{540, 630}, {840, 1080}}, {OneDay("Врач", 660, 840)},
       {Presence5(540, 630), {660, 1080, -1, 0, true, true}}, {.perfected = 510, .missed = 30}, 3,
       "Врач"},
      {"... the same with breaks in planned time forgiven", WithLunch(),
       [](TDayOptions& o) { o.SoftAbsencesMethod = saOverlaps; }, {{540, 630}, {840, 1080}},
       {OneDay("Врач", 660, 840)}, {Presence5(540, 1080)},
       {.perfected = 540, .missed = 30, .soft = 30}, 3, "Врач"},
      {"... also when the lunch break has split it", WithLunch(),
       [](TDayOptions& o) {
         // With lunch not counted as uptime, the not-counted day is split at the lunch break
         // 780..840 into two pieces.
         o.SoftAbsencesMethod = saStartToEnd;
         o.NotDinnerAsUptime = true;
       },
       {}, {SeveralDays("Отпуск", true, true)}, {NotCounted(540, 780), NotCounted(840, 1080)}, {},
       4, "Отпуск"},
      // Both pieces of excused time that the lunch break splits are still excused time.
      {"a leave split by the lunch break", WithLunch(),
       [](TDayOptions& o) { o.NotDinnerAsUptime = true; }, {}, {SeveralDays("Отпуск")},
       {Excused(540, 780), Excused(840, 1080)}, {.perfected = 480}, 3, "Отпуск"},
      {"a visit 12:00-15:00 between two stays, split by the lunch break", WithLunch(),
       [](TDayOptions& o) { o.NotDinnerAsUptime = true; }, {{540, 720}, {900, 1080}},
       {OneDay("Врач", 720, 900)},
       {Presence5(540, 720), Excused(720, 780), Excused(840, 900), Presence5(900, 1080)},
       {.perfected = 480}, 3, "Врач"},
  };
  // A fresh harness per case keeps options, reasons and results from leaking between cases.
  // SCOPED_TRACE tags any failure with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DayHarness h;
    h.plan = c.plan;
    // Options and reasons must be in place before Run, which computes everything in one pass.
    c.options(h.options);
    h.reasons = c.reasons;
    // Presence turns the minute blocks into passes. An empty list means no passes at all that day.
    h.Run(Presence(c.presence));
    EXPECT_EQ(Spans(h.intervals), c.intervals);
    EXPECT_EQ(h.day, c.values.Array());
    EXPECT_EQ(h.dayLegitimate, c.legitimate);
    EXPECT_EQ(h.dayReason, c.text);
    EXPECT_TRUE(h.Warnings().empty());
  }
}

// Only the two flags of each reason matter here, and the order in the table decides the outcome. A
// not-excused reason drops state 3 to 1, but it does not drop a leading excused-not-counted reason
// from 4. An excused-not-counted reason after a plain excused one keeps 3.
TEST(DayReasons, StateOfTheDay) {
  struct Case {
    std::vector<std::pair<bool, bool>> reasons;  // GOODTIME, BUTNOTCALC in table order
    int state;
  };
  const Case cases[] = {
      {{}, 0},
      {{{false, false}}, 1},
      {{{true, false}}, 3},
      {{{true, true}}, 4},
      {{{true, false}, {false, false}}, 1},
      {{{false, false}, {true, false}}, 1},
      {{{true, false}, {true, true}}, 3},
      {{{true, true}, {false, false}}, 4},
  };
  for (const Case& c : cases) {
    DayHarness h;
    for (auto [good, notCalc] : c.reasons) h.reasons.push_back(SeveralDays("x", good, notCalc));
    // Uses the harness's default plan and no passes, so the state comes from the reasons alone.
    h.Run({});
    EXPECT_EQ(h.dayLegitimate, c.state) << ::testing::PrintToString(c.reasons);
  }
}

// Work on a weekend of a leave is reported; the leave itself is not.
TEST(DayReasons, WorkOnADayOffDuringALeaveIsStillReported) {
  // On a NoWork plan the 120 minutes from 10:00 to 12:00 are both perfected and overtime. The
  // leave adds nothing, yet the warning about working on a day off still appears.
  DayHarness h;
  h.plan = NoWork();
  h.reasons = {SeveralDays("Отпуск")};
  h.Run(Presence({{600, 720}}));
  EXPECT_EQ(h.day, (Values{.perfected = 120, .overtime = 120}.Array()));
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{"Работал в нерабочий день"});
}

// ApplyReasonToGaps removes from each gap the part that the reason covers and inserts that part
// into intervals in time order. The parts of a gap outside the reason stay as gaps. Example: gap
// 700..800 with reason 750..900 leaves gap 700..750 and inserts 750..800 between 540..700 and
// 800..1080.
TEST(DayReasons, ReasonRangeAgainstGaps) {
  struct Case {
    const char* name;
    Blocks gaps;
    std::pair<int, int> reason;
    Blocks intervals;
    Blocks gapsAfter;
    Blocks intervalsAfter;
  };
  const Case cases[] = {
      {"gap inside the reason", {{600, 660}}, {580, 700}, {{540, 600}, {660, 1080}}, {},
       {{540, 600}, {600, 660}, {660, 1080}}},
      {"gap over the reason's start", {{700, 800}}, {750, 900}, {{540, 700}, {800, 1080}},
       {{700, 750}}, {{540, 700}, {750, 800}, {800, 1080}}},
      {"gap over the reason's end", {{700, 800}}, {600, 750}, {{540, 700}, {800, 1080}},
       {{750, 800}}, {{540, 700}, {700, 750}, {800, 1080}}},
      {"reason inside the gap splits it", {{540, 1080}}, {600, 660}, {}, {{540, 600}, {660, 1080}},
       {{600, 660}}},
      {"one reason over two gaps", {{540, 600}, {700, 800}}, {580, 720}, {{600, 700}},
       {{540, 580}, {720, 800}}, {{580, 600}, {600, 700}, {700, 720}}},
      {"reason apart from the gap", {{700, 800}}, {500, 540}, {{540, 700}}, {{700, 800}},
       {{540, 700}}},
      // A reason inside the gap that shares an end with it leaves no gap of no length behind.
      {"reason ending with the gap", {{630, 840}}, {660, 840}, {{540, 630}, {840, 1080}},
       {{630, 660}}, {{540, 630}, {660, 840}, {840, 1080}}},
      {"reason starting with the gap", {{630, 840}}, {630, 700}, {{540, 630}, {840, 1080}},
       {{700, 840}}, {{540, 630}, {630, 700}, {840, 1080}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists are built per case, because the call changes them in place.
    model::TTimeIntervalList gaps = List(c.gaps);
    model::TTimeIntervalList intervals = List(c.intervals);
    // Only the overlap of the reason with the gaps is moved. In the case where the reason 500..540
    // lies apart from the gap, both lists stay as they were.
    ApplyReasonToGaps(*MakeInterval(c.reason.first, c.reason.second), gaps, intervals);
    EXPECT_EQ(Minutes(gaps), c.gapsAfter);
    EXPECT_EQ(Minutes(intervals), c.intervalsAfter);
  }
}

// FindInsertIndex gives the position that keeps the list ordered by time. On an empty list it
// returns 0. An interval that touches or exactly fills a space goes after the intervals ending at
// its start.
TEST(DayReasons, InsertPositionKeepsTimeOrder) {
  struct Case {
    Blocks intervals;
    std::pair<int, int> inserted;
    int at;
  };
  const Case cases[] = {
      {{}, {600, 660}, 0},
      {{{600, 700}}, {540, 600}, 0},                // before the first
      {{{540, 600}, {700, 800}}, {600, 660}, 1},    // between
      {{{540, 580}, {580, 600}}, {600, 660}, 2},    // after the last, touching it
      {{{540, 600}, {660, 720}}, {600, 660}, 1},    // filling the gap between two exactly
      // Of no length where the next interval starts: after the one that ended there.
      {{{540, 630}, {660, 840}, {840, 1080}}, {840, 840}, 2},
      {{{540, 630}, {840, 1080}}, {540, 540}, 0},
  };
  for (const Case& c : cases) {
    // n is held in a named variable so that the interval outlives the call that reads it.
    const auto n = MakeInterval(c.inserted.first, c.inserted.second);
    // A zero-length interval at 840 goes after 660..840 and before 840..1080. One at 540 goes
    // first, ahead of the interval that starts at 540.
    EXPECT_EQ(FindInsertIndex(List(c.intervals), *n), c.at)
        << ::testing::PrintToString(c.intervals) << " " << c.inserted.first;
  }
}
