// Pairing of passes into presence intervals, the over-midnight prohibition and the limit of
// continuous presence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DayTestSupport.h"
#include "platform/TextFormat.h"
#include "resources/ReportStrings.h"

using namespace daytest;
using platform::Format;

namespace {

std::string WithoutRights(const char* time, const char* zone) {
  return Format(res::kPassWithoutRights, {time, zone});
}

}  // namespace

TEST(DayPairing, PassSequencesToIntervals) {
  struct Case {
    const char* name;
    std::vector<int> zones;  // the group's zones
    int startZone;
    std::vector<TDayPass> passes;
    std::vector<Span> expected;
    int nextZone;
    int continuous;  // the stay after the day, 100 minutes carried in
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"entry at 09:00, exit at 18:00", {5}, -1, {Pass(5, 540), Pass(0, 1080)},
       {{540, 1080, 5, 0}}, -1, 0, {}},
      // The stay is counted from the return.
      {"inside at midnight, out at 08:00, back at 20:00: the night continues tomorrow",
       {5}, 5, {Pass(0, 480), Pass(5, 1200)},
       {{0, 480, 5, 0}, {1200, 1440, 5, 5}}, 5, 240, {}},
      {"inside at midnight without a pass: the whole day", {5}, 5, {}, {{0, 1440, 5, 5}}, 5,
       100 + 1440, {}},
      // A day that begins outside carries no stay in.
      {"outside at midnight, in at 20:00", {5}, -1, {Pass(5, 1200)}, {{1200, 1440, 5, 5}}, 5, 240,
       {}},
      {"second entry into the same zone is ignored", {5}, -1,
       {Pass(5, 540), Pass(5, 545), Pass(0, 1080)}, {{540, 1080, 5, 0}}, -1, 0,
       {Format(res::kPassIntoCurrentZone, {"9:05:00", "Зона 5"})}},
      {"exit while outside, zone 0 listed in the group", {0, 5}, -1, {Pass(0, 600)}, {}, -1, 0,
       {Format(res::kPassOutWithoutEntry, {"10:00:00"})}},
      {"exit while outside, zone 0 not listed: no rights to the outside world", {5}, -1,
       {Pass(0, 600)}, {}, -1, 0, {WithoutRights("10:00:00", "Внешний мир")}},
      {"half an hour in a foreign zone is no presence", {5}, -1,
       {Pass(5, 540), Pass(7, 720), Pass(5, 750), Pass(0, 1080)},
       {{540, 720, 5, 7}, {750, 1080, 5, 0}}, -1, 0, {}},
      // ... and the stay from before midnight ends there: it begins again at the return.
      {"inside at midnight, half an hour in a foreign zone", {5}, 5, {Pass(7, 720), Pass(5, 750)},
       {{0, 720, 5, 7}, {750, 1440, 5, 5}}, 5, 1440 - 750, {}},
      {"a move between own zones keeps the stay from before midnight", {5, 6}, 5,
       {Pass(6, 720)}, {{0, 720, 5, 6}, {720, 1440, 6, 6}}, 6, 100 + 1440, {}},
      {"entry into a foreign zone from outside is ignored", {5}, -1,
       {Pass(7, 540), Pass(5, 600), Pass(0, 1080)}, {{600, 1080, 5, 0}}, -1, 0,
       {WithoutRights("9:00:00", "Зона 7")}},
      {"a move between own zones closes one interval and opens the next", {5, 6}, -1,
       {Pass(5, 540), Pass(6, 720), Pass(0, 1080)}, {{540, 720, 5, 6}, {720, 1080, 6, 0}}, -1, 0,
       {}},
      {"passes without a zone are skipped", {5}, -1,
       {Pass(5, 540), Pass(-1, 600), Pass(0, 1080)}, {{540, 1080, 5, 0}}, -1, 0, {}},
      {"into zone 0 from a foreign zone, zone 0 listed: outside again, position 0", {0, 5}, -1,
       {Pass(5, 540), Pass(7, 720), Pass(0, 780)}, {{540, 720, 5, 7}}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    model::TAccessZones zones;
    for (int z : c.zones) zones.Add().Index = z;
    model::TTimeIntervalList intervals;
    int32_t continuous = 100;
    const int32_t next = PairPasses(c.passes, &zones, c.startZone, 1, intervals, continuous, rec);
    EXPECT_EQ(Spans(intervals), c.expected);
    EXPECT_EQ(next, c.nextZone);
    EXPECT_EQ(continuous, c.continuous);
    EXPECT_EQ(rec.Warnings(), c.warnings);
  }
}

TEST(DayPairing, WarningsOnlyUpToMessageLevelOne) {
  model::TAccessZones zones;
  zones.Add().Index = 5;
  const std::vector<TDayPass> passes = {Pass(5, 540), Pass(5, 545), Pass(7, 600), Pass(0, 1080)};
  for (uint8_t level : {0, 1, 2}) {
    Recorder rec;
    model::TTimeIntervalList intervals;
    int32_t continuous = 0;
    PairPasses(passes, &zones, -1, level, intervals, continuous, rec);
    EXPECT_EQ(rec.Warnings().size(), level <= 1 ? 2u : 0u) << int(level);
  }
}

TEST(DayPairing, EmployeeWithoutLoadedGroupHasNoZones) {
  Recorder rec;
  model::TTimeIntervalList intervals;
  int32_t continuous = 0;
  const int32_t next =
      PairPasses(Presence({{540, 1080}}), nullptr, -1, 1, intervals, continuous, rec);
  EXPECT_TRUE(intervals.Empty());
  EXPECT_EQ(next, -1);
  EXPECT_EQ(rec.Warnings(), (std::vector<std::string>{WithoutRights("9:00:00", "Зона 5"),
                                                      WithoutRights("18:00:00", "Внешний мир")}));
}

// The stay with which a period starts, replayed from the passes before it as the day loop would
// have counted it: the period starts on Thursday 7 March 2024, the limit is 24 hours.
TEST(DayPairing, TheStayCarriedIntoThePeriod) {
  const TDateTime monday = platform::EncodeDate(2024, 3, 4);
  const auto at = [&](int day, int zone, int minute) {
    TDayPass pass = Pass(zone, minute);
    pass.TimeVal += monday + day;
    return pass;
  };
  struct Case {
    const char* name;
    std::vector<TDayPass> passes;
    bool inside;
    int stay;
  };
  const Case cases[] = {
      {"in on Wednesday at 20:00", {at(2, 5, 1200)}, true, 240},
      {"in on Tuesday at 08:00: 16:00 + 24:00 is past the limit at Wednesday's end",
       {at(1, 5, 480)}, false, 0},
      {"in on Tuesday at 08:00, out and back on Wednesday at 12:00", {at(1, 5, 480), at(2, 0, 700),
       at(2, 5, 720)}, true, 720},
      // The limit sent him out at Tuesday's end; a pass into another zone of his then opens a
      // new stay, as it would in the day loop.
      {"in on Monday at 08:00, into zone 6 on Wednesday at 10:00", {at(0, 5, 480), at(2, 6, 600)},
       true, 840},
      {"a move between his zones keeps the stay", {at(2, 5, 120), at(2, 6, 600)}, true,
       1440 - 120},
  };
  model::TAccessZones zones;
  zones.Add().Index = 5;
  zones.Add().Index = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t stay = -1;
    EXPECT_EQ(StayIntoPeriod(c.passes, &zones, monday + 3, 24, stay), c.inside);
    EXPECT_EQ(stay, c.stay);
  }
}

TEST(DayLimits, OverMidnightProhibition) {
  struct Case {
    const char* name;
    TOverDayForbidMode mode;
    TDayPlan plan;
    int positionZone;
    std::vector<std::pair<int, int>> before;
    std::vector<std::pair<int, int>> after;
    bool startLimited;
    bool endLimited;
  };
  const Case cases[] = {
      {"mode 1 clips the night at both ends to the working day", odPlannedDay, NineToSix(), 5,
       {{0, 600}, {1000, 1440}}, {{540, 600}, {1000, 1080}}, true, true},
      {"mode 1 deletes the morning continuation that ended before the start, no warning",
       odPlannedDay, NineToSix(), -1, {{0, 300}, {600, 1080}}, {{600, 1080}}, false, false},
      {"mode 1 deleting the interval that runs into the next day limits the end", odPlannedDay,
       NineToSix(), 5, {{540, 1000}, {1100, 1440}}, {{540, 1000}}, false, true},
      {"mode 1 without planned work removes only what reaches midnight", odPlannedDay, NoWork(),
       5, {{600, 700}, {1200, 1440}}, {{600, 700}}, false, true},
      {"mode 1 inside all day: the working day only", odPlannedDay, NineToSix(), 5, {},
       {{540, 1080}}, true, true},
      {"mode 1 inside all day without planned work: nothing of it", odPlannedDay, NoWork(), 5, {},
       {}, true, true},
      {"mode 1 outside all day: nothing to limit", odPlannedDay, NineToSix(), -1, {}, {}, false,
       false},
      {"mode 2 drops the night continuation and the night start", odFirstLastPass, NineToSix(), 5,
       {{0, 480}, {540, 1080}, {1200, 1440}}, {{540, 1080}}, true, true},
      {"mode 2 without intervals limits both ends even outside", odFirstLastPass, NineToSix(), -1,
       {}, {}, true, true},
      {"mode 3 drops intervals outside planned time at both ends", odFirstLastPassInPlan,
       NineToSix(), 5, {{0, 600}, {700, 800}, {1000, 1440}}, {{700, 800}}, true, true},
      {"mode 3 without intervals limits both ends", odFirstLastPassInPlan, NineToSix(), 5, {}, {},
       true, true},
      {"mode 2 keeps a day that neither begins at 0 nor ends at midnight", odFirstLastPass,
       NineToSix(), -1, {{500, 1100}}, {{500, 1100}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    model::TTimeIntervalList intervals = List(c.before);
    const bool limited = LimitDay(c.mode, c.plan, c.positionZone, intervals, rec);
    EXPECT_EQ(Minutes(intervals), c.after);
    EXPECT_EQ(limited, c.startLimited || c.endLimited);
    std::vector<std::string> warnings;
    if (c.startLimited) warnings.emplace_back(res::kDayStartLimited);
    if (c.endLimited) warnings.emplace_back(res::kDayEndLimited);
    EXPECT_EQ(rec.Warnings(), warnings);
  }
}

// The whole day: a limited day sends the employee outside for the next day.
TEST(DayLimits, LimitedNightNeitherCountsAsWorkedNorCarriesOver) {
  DayHarness h;
  h.employee.OverDayForbidden = true;
  h.options.OverDayForbidMode = odPlannedDay;
  h.Run({Pass(5, 1200)});  // came in at 20:00 and stayed
  EXPECT_TRUE(h.intervals.Empty());
  EXPECT_EQ(h.positionZone, 0);
  EXPECT_EQ(h.day, (Values{.missed = 541}.Array()));  // absent from the working day
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{std::string(res::kDayEndLimited)});

  h.Run({Pass(0, 480)});  // the exit next morning finds him outside
  EXPECT_EQ(h.day, (Values{.missed = 541}.Array()));
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{WithoutRights("8:00:00", "Внешний мир")});
}

TEST(DayLimits, ProhibitionAppliesOnlyToEmployeesWhoMayNotStayOverMidnight) {
  DayHarness h;
  h.options.OverDayForbidMode = odFirstLastPass;
  h.Run({Pass(5, 1200)});
  EXPECT_EQ(Minutes(h.intervals), (std::vector<std::pair<int, int>>{{1200, 1440}}));
  EXPECT_EQ(h.positionZone, 5);
}

// Presence from before midnight carries over to the next day through the position.
TEST(DayProcess, PresenceFromTheEveningCarriesOverMidnight) {
  DayHarness h;
  h.Run({Pass(5, 1200)});
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{1200, 1440, 5, 5}}));
  // Evening presence after the working day, absent from the working day.
  EXPECT_EQ(h.day, (Values{.perfected = 240, .overtime = 240, .missed = 540}.Array()));
  EXPECT_EQ(h.positionZone, 5);
  EXPECT_EQ(h.continuousMinutes, 240);

  h.Run({Pass(0, 480)});
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{0, 480, 5, 0}}));
  // Present until 08:00, gone for the working day: the early leaving is the whole day.
  EXPECT_EQ(h.day, (Values{.perfected = 480, .rundown = 600, .missed = 540, .matutinal = 480,
                           .dayRundown = 600}
                        .Array()));
  EXPECT_EQ(h.positionZone, -1);
  EXPECT_EQ(h.continuousMinutes, 0);  // the stay ended with the exit
}

TEST(DayProcess, ContinuousPresenceFromMondayToWednesday) {
  DayHarness h;
  const std::vector<std::string> limitWarnings = {
      Format(res::kContinuousPresenceExceeded, {"Иванов Иван Иванович"}),
      Format(res::kContinuousPresenceStopped, {24, "40:00"})};

  h.Run({Pass(5, 480)});  // Monday: in at 08:00, no further pass
  EXPECT_EQ(h.day, (Values{.perfected = 960, .overtime = 360, .matutinal = 60}.Array()));
  EXPECT_EQ(h.continuousMinutes, 960);
  EXPECT_EQ(h.positionZone, 5);
  EXPECT_TRUE(h.Warnings().empty());

  h.Run({});  // Tuesday: inside all day, 960 + 1440 = 2400 > 24 hours
  EXPECT_EQ(h.day, (Values{.perfected = 1440, .overtime = 360, .matutinal = 540}.Array()));
  EXPECT_EQ(h.Warnings(), limitWarnings);
  EXPECT_EQ(h.positionZone, 0);
  EXPECT_EQ(h.continuousMinutes, 0);

  h.Run({Pass(0, 600)});  // Wednesday: outside from the start, his exit is ignored
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{WithoutRights("10:00:00", "Внешний мир")});
  EXPECT_EQ(h.day, (Values{.missed = 541}.Array()));
  EXPECT_EQ(h.positionZone, 0);
  EXPECT_EQ(h.continuousMinutes, 0);
}

TEST(DayProcess, ZeroHoursAllowedWarnsAfterEveryDayThatEndsInside) {
  DayHarness h;
  h.options.MaximumHoursAllowed = 0;
  h.Run(Presence({{540, 1080}}));  // gone home at 18:00: the stay is over
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(h.positionZone, -1);
  EXPECT_EQ(h.continuousMinutes, 0);

  h.Run({Pass(5, 540)});  // in at 09:00 and still inside at midnight
  EXPECT_EQ(h.Warnings(), (std::vector<std::string>{
                              Format(res::kContinuousPresenceExceeded, {"Иванов Иван Иванович"}),
                              Format(res::kContinuousPresenceStopped, {0, "15:00"})}));
  EXPECT_EQ(h.positionZone, 0);
  EXPECT_EQ(h.continuousMinutes, 0);

  h.Run({});  // outside all day: nothing counted, nothing to warn about
  EXPECT_TRUE(h.Warnings().empty());
}

// The count of continuous presence is one stay: a day that ends with the employee gone home
// ends it, so an evening's arrival after a day at work is counted from that arrival.
TEST(DayProcess, AStayIsCountedFromTheLastArrival) {
  DayHarness h;
  h.Run(Presence({{540, 1080}}));  // Monday 09:00-18:00
  EXPECT_EQ(h.continuousMinutes, 0);
  EXPECT_EQ(h.positionZone, -1);

  h.Run({Pass(5, 480)});  // Tuesday: in at 08:00 and inside at midnight, 960 minutes
  EXPECT_EQ(h.day, (Values{.perfected = 960, .overtime = 360, .matutinal = 60}.Array()));
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(h.continuousMinutes, 960);
  EXPECT_EQ(h.positionZone, 5);

  // Wednesday: out at 07:00 after 23 hours; the early leaving and the absence are the working
  // day after 07:00 (660 and 540).
  h.Run({Pass(0, 420)});
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{0, 420, 5, 0}}));
  EXPECT_EQ(h.day, (Values{.perfected = 420, .rundown = 660, .missed = 540, .matutinal = 420,
                           .dayRundown = 660}
                        .Array()));
  EXPECT_EQ(h.continuousMinutes, 0);
}

// A day that ends inside after an exit counts the stay from the return: two stays of 11 hours
// 4 hours apart (Monday 23:00 - Tuesday 10:00, Tuesday 14:00 - Wednesday 01:00) are 10:00 long
// at Tuesday's end, not the day's 20:00 worked. Under 16 hours nothing warns and Wednesday's exit
// counts; under 9 hours the second stay itself is too long, and the warning says by how much.
TEST(DayProcess, AReturnAfterAnExitStartsTheStayAgain) {
  DayHarness h;
  h.options.MaximumHoursAllowed = 16;
  h.Run({Pass(5, 1380)});  // Monday: in at 23:00
  EXPECT_EQ(h.day, (Values{.perfected = 60, .overtime = 60, .missed = 540}.Array()));
  EXPECT_EQ(h.continuousMinutes, 60);

  h.Run({Pass(0, 600), Pass(5, 840)});  // Tuesday: out at 10:00, back at 14:00
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{0, 600, 5, 0}, {840, 1440, 5, 5}}));
  EXPECT_EQ(h.day, (Values{.perfected = 1200, .overtime = 360, .missed = 240, .matutinal = 540}
                        .Array()));
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(h.continuousMinutes, 600);
  EXPECT_EQ(h.positionZone, 5);

  h.Run({Pass(0, 60)});  // Wednesday: out at 01:00
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{0, 60, 5, 0}}));
  EXPECT_EQ(h.day, (Values{.perfected = 60, .rundown = 1020, .missed = 540, .matutinal = 60,
                           .dayRundown = 1020}
                        .Array()));
  EXPECT_EQ(h.continuousMinutes, 0);
  EXPECT_EQ(h.positionZone, -1);

  DayHarness strict;
  strict.options.MaximumHoursAllowed = 9;
  strict.Run({Pass(5, 1380)});
  strict.Run({Pass(0, 600), Pass(5, 840)});
  EXPECT_EQ(strict.Warnings(),
            (std::vector<std::string>{
                Format(res::kContinuousPresenceExceeded, {"Иванов Иван Иванович"}),
                Format(res::kContinuousPresenceStopped, {9, "10:00"})}));
  EXPECT_EQ(strict.positionZone, 0);
  EXPECT_EQ(strict.continuousMinutes, 0);
}

// A stay ends when he leaves his zones, also through a zone he has no rights to, whose exit to
// the street is refused: Monday in at 08:00, into the foreign zone 2 at 12:00, out at 12:10
// (refused: the outside world is not his), back at 20:00; Tuesday out at 06:00, in 09:00-18:00.
// The stay at Monday's end is the four hours from the return, as it is when he goes out
// straight to the street; counted from 08:00 it would be 16:00, past the limit of 12 hours, and
// Tuesday's exit at 06:00 would be refused, leaving 9:00 worked.
TEST(DayProcess, AStayEndsAlsoThroughAZoneWithoutRights) {
  struct Case {
    const char* name;
    std::vector<TDayPass> monday;
    std::vector<std::string> mondayWarnings;
  };
  const Case cases[] = {
      {"through zone 2", {Pass(5, 480), Pass(2, 720), Pass(0, 730), Pass(5, 1200)},
       {WithoutRights("12:10:00", "Внешний мир")}},
      {"straight out", {Pass(5, 480), Pass(0, 730), Pass(5, 1200)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DayHarness h;
    h.options.MaximumHoursAllowed = 12;
    h.Run(c.monday);
    EXPECT_EQ(h.Warnings(), c.mondayWarnings);
    EXPECT_EQ(h.continuousMinutes, 240);  // 4:00, from 20:00
    EXPECT_EQ(h.positionZone, 5);

    h.Run({Pass(0, 360), Pass(5, 540), Pass(0, 1080)});
    EXPECT_TRUE(h.Warnings().empty());
    EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{0, 360, 5, 0}, {540, 1080, 5, 0}}));
    EXPECT_EQ(h.day[dvPerfected], 900);  // 15:00
    EXPECT_EQ(h.continuousMinutes, 0);
  }
}

// A stay is time on the site, whatever the options make of the day's worked time: with overtime
// apart and the lunch break cut out, a day inside from midnight to midnight is still 24 hours of
// it, and one from 09:00 still 15.
TEST(DayProcess, AStayIsTimeOnTheSiteWhateverTheOptions) {
  DayHarness h;
  h.plan = WithLunch();
  h.options.IncludeOvertimeInAll = false;
  h.options.NotDinnerAsUptime = true;
  h.options.MaximumHoursAllowed = 48;
  h.Run({Pass(5, 540)});
  EXPECT_EQ(h.day, (Values{.perfected = 480, .overtime = 360}.Array()));
  EXPECT_EQ(h.continuousMinutes, 900);
  h.Run({});
  EXPECT_EQ(h.day, (Values{.perfected = 540, .overtime = 360, .matutinal = 540}.Array()));
  EXPECT_EQ(h.continuousMinutes, 900 + 1440);
  EXPECT_TRUE(h.Warnings().empty());
}

// Time excused by a reason counts as worked but is no time on the site.
TEST(DayProcess, ReasonTimeAddsNothingToTheStay) {
  DayHarness h;
  // A leave from Monday to Wednesday, excused and counted, nobody there: 540 worked a day.
  h.reasons = {{h.date, h.date + 2, 0, 0, "Отпуск", true, false}};
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE(day);
    h.date = platform::EncodeDate(2024, 3, 4) + day;
    h.Run({});
    EXPECT_EQ(h.day, (Values{.perfected = 540}.Array()));
    EXPECT_TRUE(h.Warnings().empty());
    EXPECT_EQ(h.continuousMinutes, 0);
  }

  // At the doctor's 09:00-12:00 (excused), then in at 12:00 for the night: 900 worked, of which
  // 720 on the site, under a limit of 14 hours (840).
  h.options.MaximumHoursAllowed = 14;
  h.date = platform::EncodeDate(2024, 3, 7);
  h.reasons = {{h.date, h.date, platform::EncodeTime(9, 0, 0, 0),
                platform::EncodeTime(12, 0, 0, 0), "Врач", true, false}};
  h.Run({Pass(5, 720)});
  EXPECT_EQ(h.day, (Values{.perfected = 900, .overtime = 360}.Array()));
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(h.continuousMinutes, 720);
  EXPECT_EQ(h.positionZone, 5);

  // Out at 08:00 the next morning: still inside, so the exit counts.
  h.date += 1;
  h.Run({Pass(0, 480)});
  EXPECT_TRUE(h.Warnings().empty());
  EXPECT_EQ(h.day[dvPerfected], 480);

  // With overtime apart, only the excused part inside the working day was worked time: an
  // excused 07:00-09:00 before the start (gap 420..540 between early presence and the return)
  // adds nothing, and nothing is taken off for it.
  h.options.IncludeOvertimeInAll = false;
  h.options.MaximumHoursAllowed = 24;
  h.date += 1;
  h.reasons = {{h.date, h.date, platform::EncodeTime(7, 0, 0, 0),
                platform::EncodeTime(9, 0, 0, 0), "Врач", true, false}};
  h.Run({Pass(5, 360), Pass(0, 420), Pass(5, 540)});
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{360, 420, 5, 0},
                                                   {420, 540, -1, -1, true, true},
                                                   {540, 1440, 5, 5}}));
  EXPECT_EQ(h.day, (Values{.perfected = 540, .overtime = 360, .matutinal = 180}.Array()));
  EXPECT_EQ(h.continuousMinutes, 900);  // the stay from the return at 09:00
}

// The protocol of a day at the most detailed message level, every text written out.
TEST(DayProcess, ProtocolTexts) {
  DayHarness h;
  h.options.MessagesLevel = 0;
  h.employee.OverDayForbidden = true;
  h.options.OverDayForbidMode = odFirstLastPass;
  h.Run({Pass(5, 540), Pass(5, 545), Pass(0, 570), Pass(7, 600), Pass(0, 660), Pass(5, 1200)});
  const std::vector<std::pair<TDayMessageKind, std::string>> expected = {
      {TDayMessageKind::Warning,
       "9:05:00 пытается войти в зону \"Зона 5\", где он уже находится. Запись игнорируется."},
      {TDayMessageKind::Warning,
       "10:00:00 пытается войти в зону \"Зона 7\", не имея прав на это. Запись игнорируется."},
      {TDayMessageKind::Warning,
       "11:00:00 пытается войти в зону \"Внешний мир\", не имея прав на это. Запись "
       "игнорируется."},
      {TDayMessageKind::Trace, "За день выбрали 2 интервал (ов)"},
      {TDayMessageKind::Trace,
       "Вошел в зону \"Зона 5\" в 9:00 и вышел в зону \"Внешний мир\" в 9:30 "},
      {TDayMessageKind::Trace,
       "Вошел в зону \"Зона 5\" в 20:00 и вышел в зону \"Зона 5\" в 24:00 "},
      {TDayMessageKind::Warning, "Конец дня ограничен в виду запрета перехода через сутки"},
      {TDayMessageKind::Trace, "За день выбрали 1 интервал (ов) (После обработки интервалов)"},
      {TDayMessageKind::Trace,
       "Вошел в зону \"Зона 5\" в 9:00 и вышел в зону \"Внешний мир\" в 9:30 "},
  };
  EXPECT_EQ(h.messages, expected);

  h.options.OverDayForbidMode = odIgnore;
  h.options.MessagesLevel = 2;
  h.Run(Presence({{540, 1080}}));
  h.options.MessagesLevel = 0;
  h.plan = NoWork();
  h.Run(Presence({{600, 720}}));
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{"Работал в нерабочий день"});

  h.options.MaximumHoursAllowed = 1;
  h.positionZone = 5;
  h.Run({});
  EXPECT_EQ(h.messages,
            (std::vector<std::pair<TDayMessageKind, std::string>>{
                {TDayMessageKind::Trace, "За день выбрали 0 интервал (ов)"},
                {TDayMessageKind::Trace, "Целые сутки работал"},
                {TDayMessageKind::Warning,
                 "Иванов Иван Иванович превысил(а) максимально допустимое количество часов "
                 "нахождения на объекте"},
                {TDayMessageKind::Warning,
                 "Разрешённый максимум 1, отработано непрерывно 24:00 Расчёт прекрашён."},
                {TDayMessageKind::Trace,
                 "За день выбрали 0 интервал (ов) (После обработки интервалов)"}}));

  h.plan = NineToSix();
  h.Run({});
  EXPECT_EQ(h.Texts(TDayMessageKind::Trace)[1], "Целые сутки прогулял");
}
