// Every report kind against the stand-in server, over a small organisation written for the test:
// five employees on a five-day week 09:00-13:00 and 14:00-18:00 (482 planned minutes, S 540,
// E 1080), Monday 2 to Sunday 8 March 2026. Their passes reach lateness, early leaving, morning
// and evening overtime, absence, reasons of every state, a night over midnight, a pass into a
// zone without rights, a free work plan and the limit of continuous presence. Every expected
// cell was worked out by hand from the day rules; the comments give the minutes.
//
//   Аксёнов (11)  Mon 9:12-18:40; Tue 8:40-12:00, 12:45-17:30; Wed 8:55-13:10, 14:25-18:00;
//                 Thu 12:10-18:05 with a doctor's visit 9:00-12:00 (excused, counted); Fri absent.
//   Борисова (12) Mon 9:00-18:00; Tue absent with a reason not excused; Wed-Thu on sick leave
//                 (excused, counted, no passes); Fri 10:30-16:00 with a note 15:00-18:00 that is
//                 excused but not counted.
//   Власов (13)   inside since Sunday 20:00; Mon out 7:30, 9:05-18:00; Tue 9:00-18:00 and from
//                 20:00 over the night; Wed out 7:30; Thu 9:30-17:00; Fri absent.
//   Громова (14)  warehouse only, Mon-Fri 8:58-18:03.
//   Дмитриев (15) free work plan: Mon 10:00-11:00 and 11:30-16:00 (the half hour in the server
//                 room he has no rights to); Tue a refused pass into the server room at 8:50, then
//                 9:00-18:00; Thu only a refused pass at 12:00; Fri a refused exit at 7:00 and in
//                 from 20:00, inside over Saturday until the limit of 24 hours sends him out.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "common/DemoDomain.h"
#include "tests/common/ScopedClock.h"
#include "testserver/Loopback.h"
#include "platform/DateTime.h"
#include "reports/CalculatedReport.h"
#include "reports/DetailedReport.h"
#include "reports/StandardFormReport.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDate;

namespace {

const char* kOrganisation = R"(
INSERT INTO "AccessZone" ("ID", "Name", "Index") VALUES
 (101, 'Офис', 1), (102, 'Склад', 2), (104, 'Серверная', 4);
INSERT INTO "Doors" ("Index", "Name") VALUES (1, 'Главный вход'), (2, 'Склад'), (3, 'Серверная');
INSERT INTO "TIMECONT" ("TIMEID", "NUM", "START", "FINISH", "DAYS") VALUES
 (1, 1, '09:00:00.000', '13:00:00.000', 31), (1, 2, '14:00:00.000', '18:00:00.000', 31);
INSERT INTO "Groups" ("ID", "NAME") VALUES (2, 'Офис'), (3, 'Склад');
INSERT INTO "GrAccess" ("GroupID", "TimeID", "Type", "DoorID") VALUES
 (2, 1, 1, 101), (2, 1, 1, 102), (3, 1, 1, 102);
INSERT INTO "PDIVISION" ("ID", "NAME", "GROUPID") VALUES (1, 'Бухгалтерия', NULL), (2, 'Склад', NULL);
INSERT INTO "PLIST" ("ID", "TABNUMBER", "NAME", "FIRSTNAME", "MIDNAME", "SECTION", "SCHEDULE", "SPACK",
 "COMPANY") VALUES
 (11, 101, 'Аксёнов', 'Алексей', 'Андреевич', 1, 2, 0, 'ООО Ромашка'),
 (12, 102, 'Борисова', 'Богдана', 'Борисовна', 1, 2, 0, 'ООО Ромашка'),
 (13, 103, 'Власов', 'Виктор', 'Витальевич', 1, 2, 0, 'ООО Ромашка'),
 (14, 104, 'Громова', 'Галина', 'Геннадьевна', 2, 3, 0, 'ООО Ромашка'),
 (15, 105, 'Дмитриев', 'Дмитрий', 'Дмитриевич', 1, 2, 128, 'ООО Ромашка');
INSERT INTO "pLogData" ("TimeVal", "HozOrgan", "DoorIndex", "AccessZoneIndex", "Event", "Mode", "Sign",
 "Remark") VALUES
 ('2026-03-01 20:00:00.000', 13, 1, 1, 32, 1, 0, NULL),
 ('2026-03-02 09:12:00.000', 11, 1, 1, 32, 1, 0, NULL),
 ('2026-03-02 13:00:00.000', 11, 1, 1, 77, 1, 0, 'не проход'),
 ('2026-03-02 18:40:00.000', 11, 1, 0, 32, 2, 0, NULL),
 ('2026-03-03 08:40:00.000', 11, 1, 1, 32, 1, 7, NULL),
 ('2026-03-03 10:00:00.000', 11, 1, -1, 32, 1, 0, 'вне зон'),
 ('2026-03-03 12:00:00.000', 11, 1, 0, 32, 2, 8, 'обед'),
 ('2026-03-03 12:45:00.000', 11, 1, 1, 32, 1, NULL, NULL),
 ('2026-03-03 17:30:00.000', 11, 1, 0, 32, 2, 10, NULL),
 ('2026-03-04 08:55:00.000', 11, 1, 1, 32, 1, 0, NULL),
 ('2026-03-04 13:10:00.000', 11, 1, 0, 32, 2, 0, NULL),
 ('2026-03-04 14:25:00.000', 11, 1, 1, 32, 1, 0, NULL),
 ('2026-03-04 18:00:00.000', 11, 1, 0, 32, 2, 0, NULL),
 ('2026-03-05 12:10:00.000', 11, 1, 1, 32, 1, 0, NULL),
 ('2026-03-05 18:05:00.000', 11, 1, 0, 32, 2, 0, NULL),
 ('2026-03-02 09:00:00.000', 12, 1, 1, 32, 1, 0, NULL),
 ('2026-03-02 18:00:00.000', 12, 1, 0, 32, 2, 0, NULL),
 ('2026-03-06 10:30:00.000', 12, 1, 1, 32, 1, 0, NULL),
 ('2026-03-06 16:00:00.000', 12, 1, 0, 32, 2, 0, NULL),
 ('2026-03-02 07:30:00.000', 13, 1, 0, 32, 2, 0, NULL),
 ('2026-03-02 09:05:00.000', 13, 1, 1, 32, 1, 0, NULL),
 ('2026-03-02 18:00:00.000', 13, 1, 0, 32, 2, 0, NULL),
 ('2026-03-03 09:00:00.000', 13, 1, 1, 32, 1, 0, NULL),
 ('2026-03-03 18:00:00.000', 13, 1, 0, 32, 2, 0, NULL),
 ('2026-03-03 20:00:00.000', 13, 1, 1, 32, 1, 0, NULL),
 ('2026-03-04 07:30:00.000', 13, 1, 0, 32, 2, 0, NULL),
 ('2026-03-05 09:30:00.000', 13, 1, 1, 32, 1, 0, NULL),
 ('2026-03-05 17:00:00.000', 13, 1, 0, 32, 2, 0, NULL),
 ('2026-03-02 08:58:00.000', 14, 2, 2, 32, 1, 0, NULL),
 ('2026-03-02 18:03:00.000', 14, 2, 0, 32, 2, 0, NULL),
 ('2026-03-03 08:58:00.000', 14, 2, 2, 32, 1, 0, NULL),
 ('2026-03-03 18:03:00.000', 14, 2, 0, 32, 2, 0, NULL),
 ('2026-03-04 08:58:00.000', 14, 2, 2, 32, 1, 0, NULL),
 ('2026-03-04 18:03:00.000', 14, 2, 0, 32, 2, 0, NULL),
 ('2026-03-05 08:58:00.000', 14, 2, 2, 32, 1, 0, NULL),
 ('2026-03-05 18:03:00.000', 14, 2, 0, 32, 2, 0, NULL),
 ('2026-03-06 08:58:00.000', 14, 2, 2, 32, 1, 0, NULL),
 ('2026-03-06 18:03:00.000', 14, 2, 0, 32, 2, 0, NULL),
 ('2026-03-02 10:00:00.000', 15, 1, 1, 32, 1, 0, NULL),
 ('2026-03-02 11:00:00.000', 15, 3, 4, 32, 1, 0, NULL),
 ('2026-03-02 11:30:00.000', 15, 3, 1, 32, 1, 0, NULL),
 ('2026-03-02 16:00:00.000', 15, 1, 0, 32, 2, 0, NULL),
 ('2026-03-03 08:50:00.000', 15, 3, 4, 32, 1, 0, NULL),
 ('2026-03-03 09:00:00.000', 15, 1, 1, 32, 1, 0, NULL),
 ('2026-03-03 18:00:00.000', 15, 1, 0, 32, 2, 0, NULL),
 ('2026-03-05 12:00:00.000', 15, 3, 4, 32, 1, 0, NULL),
 ('2026-03-06 07:00:00.000', 15, 1, 0, 32, 2, 0, NULL),
 ('2026-03-06 20:00:00.000', 15, 1, 1, 32, 1, 0, NULL);
INSERT INTO "REASON" ("EMPLOYEEID", "REASON", "DATESTART", "DATEEND", "TIMESTART", "TIMEEND", "COMMENTS",
 "GOODTIME", "BUTNOTCALC", "OPERATOR") VALUES
 (11, 'Врач', '2026-03-05', '2026-03-05', '09:00:00.000', '12:00:00.000', '', 'True', 0, 'op'),
 (12, 'Прогул', '2026-03-03', '2026-03-03', '09:00:00.000', '18:00:00.000', '', 'False', 0, 'op'),
 (12, 'Больничный', '2026-03-04', '2026-03-05', '00:00:00.000', '00:00:00.000', '', 'True', 0, 'op'),
 (12, 'Справка', '2026-03-06', '2026-03-06', '15:00:00.000', '18:00:00.000', '', 'True', 1, 'op'),
 (13, 'Отпуск', '2026-02-01', '2026-02-03', '00:00:00.000', '00:00:00.000', '', 'True', 0, 'op');
)";

const std::string kIdentity11 = "11|Аксёнов А. А.|101|Бухгалтерия|ООО Ромашка|";
const std::string kIdentity12 = "12|Борисова Б. Б.|102|Бухгалтерия|ООО Ромашка|";
const std::string kIdentity13 = "13|Власов В. В.|103|Бухгалтерия|ООО Ромашка|";
const std::string kIdentity14 = "14|Громова Г. Г.|104|Склад|ООО Ромашка|";
const std::string kIdentity15 = "15|Дмитриев Д. Д.|105|Бухгалтерия|ООО Ромашка|";

// A row's cells after the identity columns (joined by "|") and the colour of each of them (one
// letter per column: R red, G green, A aqua, B blue, . unchanged).
struct Row {
  std::string identity;
  std::string cells;
  std::string colours;
};

class ReportKindsEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testserver::Loopback();
    // Every day of the year is a weekday by the calendar (day type 16).
    server_->Exec(
        "INSERT INTO \"TIME.DB\" (\"ID\", \"NAME\", \"CALENDAR\") VALUES (1, 'Пятидневка', "
        "X'" +
        std::string(384, 'F') + "')");
    server_->Exec(kOrganisation);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    testcommon::LoadDomain(server_->Engine().Handle(), h.Domain);
    params.SetBackDays(1);
    params.MaximumHoursAllowed = 24;
  }

  // A report of the kind over the days for everybody (or the employees given), with the options
  // of this organisation: thresholds 5 (lateness) and 30 (overtime), overtime inside the worked
  // time, lateness and overtime calculated, no soft absences, warnings into the protocol.
  std::unique_ptr<TReport> Make(uint8_t kind, platform::TDateTime from, platform::TDateTime to,
                                std::vector<int32_t> ids = {}) {
    auto report = TReport::CreateByKind(kind);
    h.Wire(*report);
    report->QDBCommand = &server_->Command();
    report->Params = &params;
    report->SetPeriod(from, to);
    report->WholeSelection = ids.empty();
    for (const auto& e : h.Domain.Employees)
      if (ids.empty() || std::find(ids.begin(), ids.end(), e->ID) != ids.end())
        report->ReportEmployees.Add(e);
    if (auto* calculated = dynamic_cast<TCalculatedReport*>(report.get())) {
      calculated->TardinessThreshold = 5;
      calculated->OvertimeThreshold = 30;
      calculated->MessagesLevel = 1;
      calculated->AllowFreeWorkPlan = true;
      calculated->CalcOverTimes = true;
      calculated->CalcTardiness = true;
      calculated->SoftAbsencesMethod = saNone;
      calculated->AbsenesCalcMethod = 1;
      calculated->IncludeOvertimeInAll = true;
      calculated->NotDinnerAsUptime = false;
    }
    return report;
  }

  std::unique_ptr<TReport> MakeWeek(uint8_t kind) {
    return Make(kind, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8));
  }

  // Runs the report; every row must be as expected, cell for cell and colour for colour.
  void ExpectRows(TReport& report, const std::vector<Row>& expected) {
    report.Execute();
    ASSERT_NE(std::find(h.log.begin(), h.log.end(), "OnReady window"), h.log.end());
    ASSERT_NE(report.Table, nullptr);
    platform::TDataSet& table = *report.Table;
    const TGetCellColor rule = report.CellColorHandler();
    ASSERT_EQ(table.RecordCount(), static_cast<int>(expected.size()));
    size_t i = 0;
    for (table.First(); !table.Eof(); table.Next(), ++i) {
      std::string identity, cells, colours;
      for (int f = 0; f < table.FieldCount(); ++f) {
        std::string& part = f < 5 ? identity : cells;
        part += table.Fields(f).AsString() + "|";
        if (f < 5) continue;
        const TColor unchanged{1, 2, 3};
        TColor font = unchanged, background = unchanged;
        rule(table.Fields(f), font, background, false);
        colours += font == unchanged ? '.'
                   : font == clRed   ? 'R'
                   : font == clGreen ? 'G'
                   : font == clAqua  ? 'A'
                   : font == clBlue  ? 'B'
                                     : '?';
      }
      cells.pop_back();
      SCOPED_TRACE("row " + std::to_string(i) + ": " + identity + cells);
      EXPECT_EQ(identity, expected[i].identity);
      EXPECT_EQ(cells, expected[i].cells);
      EXPECT_EQ(colours, expected[i].colours);
    }
  }

  std::vector<Message> Warnings() const {
    std::vector<Message> warnings;
    for (const Message& m : h.Messages)
      if (m.Kind == 1) warnings.push_back(m);
    return warnings;
  }

  static testserver::Loopback* server_;
  Harness h;
  model::TProgramParamsUrv params;
  testcommon::ScopedClock clock{platform::EncodeDateTime(2026, 3, 10, 9, 0, 0, 0)};
};

testserver::Loopback* ReportKindsEndToEnd::server_ = nullptr;

// The refused passes of Дмитриев, and the limit of continuous presence at the end of his
// Saturday: the stay counts from his arrival on Friday evening, 240 and the whole Saturday. A
// day that ends outside ends a stay, and excused time is none: Борисова's Monday and her two
// sick days after it count nothing towards the limit.
const std::vector<Message> kDayWarnings = {
    {1,
     "8:50:00 пытается войти в зону \"Неопределенная зона 4. Ошибка программы!\", не имея прав "
     "на это. Запись игнорируется."},
    {1,
     "12:00:00 пытается войти в зону \"Неопределенная зона 4. Ошибка программы!\", не имея "
     "прав на это. Запись игнорируется."},
    {1,
     "7:00:00 пытается войти в зону \"Внешний мир\", не имея прав на это. Запись "
     "игнорируется."},
    {1,
     "Дмитриев Дмитрий Дмитриевич превысил(а) максимально допустимое количество часов "
     "нахождения на объекте"},
    {1, "Разрешённый максимум 24, отработано непрерывно 28:00 Расчёт прекрашён."},
};

}  // namespace

// Kind 0: the totals of the week. Аксёнов: worked 568 + 485 + 470 + 535, late 12 (7 above the
// threshold), evening overtime 40 + 5 (15 above 30), early 30, absent 12 + 75 + 75 + 10 + 482,
// morning overtime 20 + 5, early before block ends 30, late returns 25. Борисова: 540 on Monday
// and 540 on each sick day, absent on Tuesday. Власов: 985 + 780 + 450 + 450 worked, late 5 + 30,
// overtime 240, early 630 + 60, absent 5 + 540 + 90 + 482, morning 450 + 450, block ends 960 +
// 60, late return 5. Громова: 545 a day with 2 early and 3 late minutes. Дмитриев: a free plan
// leaves only his presence: 330 + 540 + 240 + 1440.
TEST_F(ReportKindsEndToEnd, PerfectedTimeTotalsTheWeek) {
  auto report = MakeWeek(0);
  ExpectRows(*report,
             {{kIdentity11, "34:18|0:07|0:15|0:30|10:54|0:00|0:25|0:30|0:25", "GRGRR.GRR"},
              {kIdentity12, "27:00|0:00|0:00|0:00|8:02|0:00|0:00|0:00|0:00", "G...R...."},
              {kIdentity13, "44:25|0:30|3:30|11:30|18:37|0:00|15:00|17:00|0:05", "GRGRR.GRR"},
              {kIdentity14, "45:25|0:00|0:00|0:00|0:00|0:00|0:10|0:00|0:00", "G.....G.."},
              {kIdentity15, "42:30|0:00|0:00|0:00|0:00|0:00|0:00|0:00|0:00", "G........"}});
  EXPECT_EQ(Warnings(), kDayWarnings);
  EXPECT_EQ(h.Window()->Hidden, (std::vector<std::string>{"SOFTABSENCES"}));
}

// Kind 1: late beyond the threshold, early or absent. Громова's 15 minutes of overtime do not
// count, and Дмитриев's free plan clears his absences.
TEST_F(ReportKindsEndToEnd, ViolatorsAreThoseLateEarlyOrAbsent) {
  auto report = MakeWeek(1);
  ExpectRows(*report, {{kIdentity11, "0:07|0:30|10:54", "RRR"},
                       {kIdentity12, "0:00|0:00|8:02", "..R"},
                       {kIdentity13, "0:30|11:30|18:37", "RRR"}});
  // Nobody to list: the window opens with an empty table.
  h.log.clear();
  auto none = Make(1, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8), {14, 15});
  ExpectRows(*none, {});
}

// Kind 2: every day of every employee, the cells worked out minute by minute. Worked time shows
// the evening overtime above 30 only (Аксёнов's Monday: 568 - 30). The reason interval of a day
// counts as its first minute (Аксёнов's Thursday, Борисова's sick days and her uncounted note).
TEST_F(ReportKindsEndToEnd, AboutEmployeeGivesEveryDay) {
  auto report = MakeWeek(2);
  const std::string none = "0:00|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|Нет входа (0:00)|0:00";
  const std::string absent =
      "0:00|0:00|0:00|0:00|8:02||0|0:00|0:00|0:00|0:00|Нет входа (0:00)|0:00";
  const std::string quiet = "..............";
  const std::string missed = ".....R........";
  std::vector<Row> rows = {
      // Аксёнов: late 12, out 40 past 18:00; early out 30 with a return in the lunch hour; early
      // in, a late return at 14:25; the doctor's morning, 10 minutes between it and 12:10.
      {kIdentity11, "02.03.2026|8:58|0:07|0:10|0:00|0:12||0|0:00|0:00|0:00|0:00|9:12|18:40",
       ".GRG.R........"},
      {kIdentity11, "03.03.2026|8:05|0:00|0:00|0:30|1:15||0|0:20|0:00|0:30|0:00|8:40|17:30",
       ".G..RR..G.R..."},
      {kIdentity11, "04.03.2026|7:50|0:00|0:00|0:00|1:15||0|0:05|0:00|0:00|0:25|8:55|18:00",
       ".G...R..G..R.."},
      {kIdentity11, "05.03.2026|8:50|0:00|0:00|0:00|0:10|Врач|3|0:00|0:00|0:00|0:00|9:00|18:05",
       ".G...RG......."},
      {kIdentity11, "06.03.2026|" + absent, missed},
      {kIdentity11, "07.03.2026|" + none, quiet},
      {kIdentity11, "08.03.2026|" + none, quiet},
      // Борисова: a full day; absent with a reason not excused; sick leave covers the working
      // day; the note excuses Friday but counts nothing, and drops her presence.
      {kIdentity12, "02.03.2026|9:00|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|9:00|18:00",
       ".G............"},
      {kIdentity12,
       "03.03.2026|0:00|0:00|0:00|0:00|8:02|Прогул|1|0:00|0:00|0:00|0:00|Нет входа (0:00)|0:00",
       ".....RR......."},
      {kIdentity12,
       "04.03.2026|9:00|0:00|0:00|0:00|0:00|Больничный|3|0:00|0:00|0:00|0:00|9:00|18:00",
       ".G....G......."},
      {kIdentity12,
       "05.03.2026|9:00|0:00|0:00|0:00|0:00|Больничный|3|0:00|0:00|0:00|0:00|9:00|18:00",
       ".G....G......."},
      {kIdentity12, "06.03.2026|0:00|0:00|0:00|0:00|0:00|Справка|4|0:00|0:00|0:00|0:00|9:00|18:00",
       "......B......."},
      {kIdentity12, "07.03.2026|" + none, quiet},
      {kIdentity12, "08.03.2026|" + none, quiet},
      // Власов: the night until 7:30 is morning overtime, the return at 9:05 both late arrival
      // (within the threshold) and a late return; 9:00-18:00 and from 20:00 into the night, the
      // evening all overtime; out at 7:30 and not back: early 630, absent 540 from 9:00, both
      // blocks left early (330 + 630); late 30 and early 60.
      {kIdentity13,
       "02.03.2026|16:25|0:00|0:00|0:00|0:05||0|7:30|0:00|0:00|0:05|Нет входа (0:00)|18:00",
       ".G...R..G..R.."},
      {kIdentity13,
       "03.03.2026|12:30|0:00|3:30|0:00|0:00||0|0:00|0:00|0:00|0:00|9:00|Нет выхода (24:00)",
       ".G.G.........."},
      {kIdentity13,
       "04.03.2026|7:30|0:00|0:00|10:30|9:00||0|7:30|0:00|16:00|0:00|Нет входа (0:00)|7:30",
       ".G..RR..G.R..."},
      {kIdentity13, "05.03.2026|7:30|0:25|0:00|1:00|1:30||0|0:00|0:00|1:00|0:00|9:30|17:00",
       ".GR.RR....R..."},
      {kIdentity13, "06.03.2026|" + absent, missed},
      {kIdentity13, "07.03.2026|" + none, quiet},
      {kIdentity13, "08.03.2026|" + none, quiet},
  };
  // Громова: 8:58-18:03, 545 minutes, 3 of them evening overtime within the threshold.
  for (int day = 2; day <= 6; ++day) {
    rows.push_back({kIdentity14,
                    "0" + std::to_string(day) +
                        ".03.2026|9:02|0:00|0:00|0:00|0:00||0|0:02|0:00|0:00|0:00|8:58|18:03",
                    ".G......G....."});
  }
  rows.push_back({kIdentity14, "07.03.2026|" + none, quiet});
  rows.push_back({kIdentity14, "08.03.2026|" + none, quiet});
  // Дмитриев: only presence counts; Saturday inside all day without a pass is 24:00 and no
  // interval; on Sunday he counts as outside.
  const std::vector<Row> dmitriev = {
      {kIdentity15, "02.03.2026|5:30|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|10:00|16:00",
       ".G............"},
      {kIdentity15, "03.03.2026|9:00|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|9:00|18:00",
       ".G............"},
      {kIdentity15, "04.03.2026|" + none, quiet},
      {kIdentity15, "05.03.2026|" + none, quiet},
      {kIdentity15,
       "06.03.2026|4:00|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|20:00|Нет выхода (24:00)",
       ".G............"},
      {kIdentity15,
       "07.03.2026|24:00|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|Нет входа (0:00)|0:00",
       ".G............"},
      {kIdentity15, "08.03.2026|" + none, quiet},
  };
  rows.insert(rows.end(), dmitriev.begin(), dmitriev.end());
  ExpectRows(*report, rows);
  EXPECT_EQ(Warnings(), kDayWarnings);
}

// Kind 3: the worked time of each day and the sum. Дмитриев's whole Saturday adds its 24:00.
TEST_F(ReportKindsEndToEnd, StandardFormSheetsTheWeekAfterTheQuestion) {
  auto report = MakeWeek(3);
  dynamic_cast<TStandardFormFullReportReport&>(*report).Form12Warning = true;
  h.Host.Answer = TMessageBoxAnswer::Yes;
  ExpectRows(*report, {{kIdentity11, "9:28|8:05|7:50|8:55|0:00|0:00|0:00|34:18", "GGGG...G"},
                       {kIdentity12, "9:00|0:00|9:00|9:00|0:00|0:00|0:00|27:00", "G.GG...G"},
                       {kIdentity13, "16:25|13:00|7:30|7:30|0:00|0:00|0:00|44:25", "GGGG...G"},
                       {kIdentity14, "9:05|9:05|9:05|9:05|9:05|0:00|0:00|45:25", "GGGGG..G"},
                       {kIdentity15, "5:30|9:00|0:00|0:00|4:00|24:00|0:00|42:30", "GG..GG.G"}});
  // A week is not a month: the question came first.
  EXPECT_EQ(h.log.front(),
            "MessageBox Внимание!: Обычно этот отчет генерируют с первого по последнее число "
            "одного месяца.\r\n\r\nПродолжить генерацию отчета?");
}

// The time sheet keeps a row open over an employee's days; a failure on a day still leaves the
// days before it in the row, stored.
TEST_F(ReportKindsEndToEnd, AFailureInTheTimeSheetKeepsTheDaysBeforeIt) {
  struct TFailingSheet : TStandardFormFullReportReport {
    void ProcessDay(int32_t positionIndex) override {
      if (CurrentDate >= EncodeDate(2026, 3, 4)) throw std::runtime_error("сбой");
      TStandardFormFullReportReport::ProcessDay(positionIndex);
    }
  };
  auto report = std::make_unique<TFailingSheet>();
  h.Wire(*report);
  report->QDBCommand = &server_->Command();
  report->Params = &params;
  report->SetPeriod(EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8));
  report->WholeSelection = true;
  report->ReportEmployees = h.Domain.Employees;
  report->TardinessThreshold = 5;
  report->OvertimeThreshold = 30;
  report->Execute();
  ASSERT_NE(std::find(h.log.begin(), h.log.end(), "OnError"), h.log.end());
  EXPECT_EQ(report->Table->State(), platform::dsBrowse);
  EXPECT_EQ(TableRows(*report->Table), std::vector<std::string>{kIdentity11 + "9:28|8:05|||||||"});
}

// Kind 4: only the first entry into one of the employee's zones counts, and positions never move:
// Власов, inside since Sunday, is on site all day whenever no entry comes (morning overtime 9:00
// on working days). Reasons are not applied; the free plan still clears Дмитриев's values.
TEST_F(ReportKindsEndToEnd, AboutEmployeeSimpleTakesTheFirstEntry) {
  auto report = MakeWeek(4);
  std::vector<Row> rows;
  const auto add = [&](const std::string& identity, int day, const std::string& cells,
                       const std::string& colours) {
    rows.push_back({identity, "0" + std::to_string(day) + ".03.2026|" + cells, colours});
  };
  const std::string zero = "0:00|0:00|||0:00||", quiet = "........";
  const std::string absent = "0:00|8:02|||0:00||", missed = "..R.....";
  add(kIdentity11, 2, "0:07|0:00|||0:00||", ".R......");  // 9:12
  add(kIdentity11, 3, "0:00|0:00|||0:20||", ".....G..");  // 8:40
  add(kIdentity11, 4, "0:00|0:00|||0:05||", ".....G..");  // 8:55
  add(kIdentity11, 5, "3:05|0:00|||0:00||", ".R......");  // 12:10, the doctor not counted
  add(kIdentity11, 6, absent, missed);
  add(kIdentity11, 7, zero, quiet);
  add(kIdentity11, 8, zero, quiet);
  add(kIdentity12, 2, zero, quiet);
  add(kIdentity12, 3, absent, missed);
  add(kIdentity12, 4, absent, missed);  // the sick leave is not applied
  add(kIdentity12, 5, absent, missed);
  add(kIdentity12, 6, "1:25|0:00|||0:00||", ".R......");  // 10:30
  add(kIdentity12, 7, zero, quiet);
  add(kIdentity12, 8, zero, quiet);
  add(kIdentity13, 2, zero, quiet);  // 9:05, within the threshold
  add(kIdentity13, 3, zero, quiet);
  add(kIdentity13, 4, "0:00|0:00|||9:00||", ".....G..");  // no entry: on site
  add(kIdentity13, 5, "0:25|0:00|||0:00||", ".R......");
  add(kIdentity13, 6, "0:00|0:00|||9:00||", ".....G..");
  add(kIdentity13, 7, zero, quiet);
  add(kIdentity13, 8, zero, quiet);
  for (int day = 2; day <= 6; ++day) add(kIdentity14, day, "0:00|0:00|||0:02||", ".....G..");
  add(kIdentity14, 7, zero, quiet);
  add(kIdentity14, 8, zero, quiet);
  for (int day = 2; day <= 8; ++day) add(kIdentity15, day, zero, quiet);
  ExpectRows(*report, rows);
  // Passes into zones without rights before the first entry; the limit of continuous presence
  // is not this kind's.
  const char* outside =
      "7:30:00 пытается войти в зону \"Внешний мир\", не имея прав на это. Запись игнорируется.";
  EXPECT_EQ(Warnings(),
            (std::vector<Message>{
                {1, outside}, {1, outside}, kDayWarnings[0], kDayWarnings[1], kDayWarnings[2]}));
}

// Kind 6: the days late or early, within the threshold too; the kind calculates lateness even
// when the option is off.
TEST_F(ReportKindsEndToEnd, RunDownListsTheLateAndEarlyDays) {
  auto report = MakeWeek(6);
  dynamic_cast<TCalculatedReport&>(*report).CalcTardiness = false;
  ExpectRows(*report, {{kIdentity11, "02.03.2026|0:07|0:00||0|9:12|18:40", ".R....."},
                       {kIdentity11, "03.03.2026|0:00|0:30||0|8:40|17:30", "..R...."},
                       {kIdentity13, "02.03.2026|0:00|0:00||0|Нет входа (0:00)|18:00", "......."},
                       {kIdentity13, "04.03.2026|0:00|10:30||0|Нет входа (0:00)|7:30", "..R...."},
                       {kIdentity13, "05.03.2026|0:25|1:00||0|9:30|17:00", ".RR...."}});
  // Lateness and early leaving stay visible; only the soft absences are hidden.
  EXPECT_EQ(h.Window()->Hidden, (std::vector<std::string>{"SOFTABSENCES"}));
}

// Kind 7: who is still inside at midnight of one day. Tuesday: Власов, whose first interval began
// at 9:00. Friday: Дмитриев, in from 20:00. Saturday: Дмитриев is inside all day without a pass,
// which gives no interval: nobody is listed.
TEST_F(ReportKindsEndToEnd, RemainedOnWorkListsThoseInsideAtTheEndOfTheDay) {
  struct Case {
    int day;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {3, {{kIdentity13, "03.03.2026|9:00", ".."}}},
      {6, {{kIdentity15, "06.03.2026|20:00", ".."}}},
      {7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    h.log.clear();
    auto report = Make(7, EncodeDate(2026, 3, c.day), EncodeDate(2026, 3, c.day));
    ExpectRows(*report, c.rows);
  }
}

// Kind 5: the first entry and the last exit of each day, employee after employee; every pass with
// its sign when fully detailed. Passes that are not door passes or lie outside the zones are not
// listed.
TEST_F(ReportKindsEndToEnd, DetailedListsThePassesOfEachDay) {
  const std::string none(6, '.');
  {
    SCOPED_TRACE("first entry and last exit");
    auto report = Make(5, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 4), {13, 11});
    ExpectRows(*report, {{kIdentity11, "02.03.2026|9:12:00|Вход|Главный вход||", none},
                         {kIdentity11, "02.03.2026|18:40:00|Выход|Главный вход||", none},
                         {kIdentity11, "03.03.2026|8:40:00|Вход|Главный вход||", none},
                         {kIdentity11, "03.03.2026|17:30:00|Выход|Главный вход||", none},
                         {kIdentity11, "04.03.2026|8:55:00|Вход|Главный вход||", none},
                         {kIdentity11, "04.03.2026|18:00:00|Выход|Главный вход||", none},
                         {kIdentity13, "02.03.2026|9:05:00|Вход|Главный вход||", none},
                         {kIdentity13, "02.03.2026|18:00:00|Выход|Главный вход||", none},
                         {kIdentity13, "03.03.2026|9:00:00|Вход|Главный вход||", none},
                         {kIdentity13, "03.03.2026|18:00:00|Выход|Главный вход||", none},
                         {kIdentity13, "04.03.2026|7:30:00|Выход|Главный вход||", none}});
  }
  {
    SCOPED_TRACE("only an entry; the last exit before the first entry");
    h.log.clear();
    auto report = Make(5, EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 7), {15});
    ExpectRows(*report, {{kIdentity15, "05.03.2026|12:00:00|Вход|Серверная||", none},
                         {kIdentity15, "06.03.2026|20:00:00|Вход|Главный вход||", none},
                         {kIdentity15, "06.03.2026|7:00:00|Выход|Главный вход||", none}});
  }
  {
    SCOPED_TRACE("every pass; the one without a sign shows none");
    h.log.clear();
    auto report = Make(5, EncodeDate(2026, 3, 3), EncodeDate(2026, 3, 3), {11});
    dynamic_cast<TDetayledReport&>(*report).FullDetail = true;
    ExpectRows(*report, {{kIdentity11, "03.03.2026|8:40:00|Вход|Главный вход||7", none},
                         {kIdentity11, "03.03.2026|12:00:00|Выход|Главный вход|обед|8", none},
                         {kIdentity11, "03.03.2026|12:45:00|Вход|Главный вход||", none},
                         {kIdentity11, "03.03.2026|17:30:00|Выход|Главный вход||10", none}});
  }
}

// Kind 4 for an employee whose access group is not loaded: no zones, so every pass is one without
// rights, and no planned start. The run goes on with the one warning of the positions step.
TEST_F(ReportKindsEndToEnd, AboutEmployeeSimpleWithoutAGroupTakesEveryPassAsRefused) {
  // Аксёнов's passes, a group that is not loaded.
  auto stranger = MakeEmployee(11, "Аксёнов А. А.", 99);
  stranger->TabNumber = 101;
  stranger->DepName = "Бухгалтерия";
  stranger->Company = "ООО Ромашка";
  h.Domain.Employees.Clear();
  h.Domain.Employees.Add(stranger);
  auto report = Make(4, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 3));
  report->MessagesLevel = 2;
  ExpectRows(*report, {{kIdentity11, "02.03.2026|0:00|0:00|||0:00||", "........"},
                       {kIdentity11, "03.03.2026|0:00|0:00|||0:00||", "........"}});
  EXPECT_EQ(Warnings(),
            (std::vector<Message>{{1,
                                   "Сотрудник Аксёнов А. А.: его группа доступа не загружена, он "
                                   "считается находящимся вне зон"}}));
  // With warnings built, each of his passes is refused.
  h.Messages.clear();
  h.log.clear();
  report = Make(4, EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 2));
  report->Execute();
  EXPECT_EQ(Warnings().size(), 3u);
  EXPECT_EQ(Warnings().back().Text,
            "18:40:00 пытается войти в зону \"Внешний мир\", не имея прав на это. Запись "
            "игнорируется.");
}
