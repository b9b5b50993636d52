// wt-report: its arguments and exit statuses, the CSV it writes, the organisation it loads over
// the connect sequence's statements, and every kind run both ways on a generated organisation:
// each employee's rows picked by the table filters and by the index must give the same table and
// the same messages. Its outputs lose nothing (the database, the other output, a read-only file,
// another database, a name changed or a link flipped during the run, a full disk, a signal), and
// its connection says why it failed (a refused password, early or late; a server gone during the
// login, at once).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/ChildProcess.h"
#include "common/DemoDomain.h"
#include "common/MemTableRows.h"
#include "common/TempDir.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "reports/Report.h"
#include "resources/AppStrings.h"
#include "resources/ClientStrings.h"
#include "resources/ReportStrings.h"
#include "testserver/DemoDatabase.h"
#include "testserver/Loopback.h"
#include "wtreport/OutputFile.h"
#include "wtreport/ReportRunner.h"

using namespace wtreport;
using platform::EncodeDate;

namespace {

bool Parse(std::vector<std::string_view> args, TRunOptions& options, std::string& error) {
  return ParseArguments(args, options, error);
}

// "" when the texts are the same; otherwise the number of the first line they differ in and that
// line of each (the texts are far too long to be printed whole).
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string u, v;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(x, u));
    const bool moreB = static_cast<bool>(std::getline(y, v));
    if (!moreA && !moreB) return {};
    if (moreA != moreB || u != v)
      return "line " + std::to_string(line) + ":\n  " + (moreA ? u : "(none)") + "\n  " +
             (moreB ? v : "(none)");
  }
}

// A run's messages over the generated organisation: the loading's come first (the staff it
// leaves out, errors), then the report's from its opening trace on.
bool HoldsTheLoadingAndTheReport(const std::string& messages) {
  return messages.rfind("2\t", 0) == 0 && messages.find("\n0\t") != std::string::npos;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(WtReportArguments, EveryArgumentIsReadAndBadOnesAreNamed) {
  TRunOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--db",         "demo.db",
                     "--kind",       "3",
                     "--from",       "2026-03-01",
                     "--to",         "2026-03-31",
                     "--employees",  "7,3,12",
                     "--department", "2",
                     "--option",     "TardinessThreshold=15",
                     "--option",     "CalcOverTimes=0",
                     "--csv",        "out.csv",
                     "--messages",   "m.txt",
                     "--filter-path"},
                    o, error))
      << error;
  EXPECT_EQ(o.Database, "demo.db");
  EXPECT_EQ(o.Kind, 3);
  EXPECT_EQ(o.From, EncodeDate(2026, 3, 1));
  EXPECT_EQ(o.To, EncodeDate(2026, 3, 31));
  EXPECT_EQ(o.Employees, (std::vector<int32_t>{7, 3, 12}));
  EXPECT_EQ(o.Department, 2);
  EXPECT_EQ(o.Options, (std::vector<std::pair<std::string, int32_t>>{{"TardinessThreshold", 15},
                                                                     {"CalcOverTimes", 0}}));
  EXPECT_EQ(o.CsvPath, "out.csv");
  EXPECT_EQ(o.MessagesPath, "m.txt");
  EXPECT_TRUE(o.FilterPath);

  TRunOptions server;
  ASSERT_TRUE(Parse({"--server", "10.0.0.5:2101", "--password", "секрет", "--kind", "0", "--from",
                     "2026-03-01", "--to", "2026-03-01", "--employees", "all"},
                    server, error));
  EXPECT_EQ(server.Host, "10.0.0.5");
  EXPECT_EQ(server.Port, 2101);
  EXPECT_EQ(server.Password, "секрет");
  EXPECT_TRUE(server.Employees.empty());
  TRunOptions defaultPort;
  ASSERT_TRUE(
      Parse({"--server", "host", "--kind", "7", "--from", "2026-03-01", "--to", "2026-03-01"},
            defaultPort, error));
  EXPECT_EQ(defaultPort.Port, 2001);

  struct Case {
    std::vector<std::string_view> change;  // appended to a good command line
    std::string error;
  };
  const Case cases[] = {
      {{"--kind", "8"}, "--kind takes a number 0..7"},
      {{"--kind", "-1"}, "--kind takes a number 0..7"},
      {{"--from", "2026-02-30"}, "--from takes a date YYYY-MM-DD"},
      {{"--to", "1.3.2026"}, "--to takes a date YYYY-MM-DD"},
      {{"--from", "2026-04-01"}, "--from is after --to"},
      {{"--to", "2126-03-01"},
       platform::Format(res::kReportPeriodTooLong, {reports::kMaxPeriodYears})},
      {{"--employees", "1,,2"}, "--employees takes all or ids separated by commas"},
      {{"--employees", "1,x"}, "--employees takes all or ids separated by commas"},
      {{"--option", "Tardiness=5"},
       "--option takes NAME=VALUE with a NAME of the list: Tardiness=5"},
      {{"--option", "TardinessThreshold"},
       "--option takes NAME=VALUE with a NAME of the list: TardinessThreshold"},
      {{"--option", "TardinessThreshold=1440"},
       "--option TardinessThreshold takes a number 0..1439"},
      {{"--option", "CalcTardiness=2"}, "--option CalcTardiness takes a number 0..1"},
      {{"--option", "BackDays=0"}, "--option BackDays takes a number 1..5"},
      // The parameters' own ranges: the options dialog offers 1..72 hours.
      {{"--option", "MaximumHoursAllowed=0"}, "--option MaximumHoursAllowed takes a number 1..72"},
      {{"--option", "AllowOverDayForbid=4"}, "--option AllowOverDayForbid takes a number 0..3"},
      {{"--option", "ServerName=1"},
       "--option takes NAME=VALUE with a NAME of the list: ServerName=1"},
      {{"--server", "host:70000"}, "give either --db FILE or --server HOST[:PORT]"},
      {{"--server", "host"}, "give either --db FILE or --server HOST[:PORT]"},
      {{"--csv"}, "--csv needs a value"},
      {{"--csv", ""}, "--csv needs a file name"},
      {{"--messages", ""}, "--messages needs a file name"},
      {{"--db", ""}, "--db needs a file name"},
      {{"extra"}, "unknown argument extra"},
      {{"--colour", "red"}, "unknown argument --colour"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> args = {"--db",   "d.db",       "--kind", "2",
                                          "--from", "2026-03-01", "--to",   "2026-03-31"};
    args.insert(args.end(), c.change.begin(), c.change.end());
    TRunOptions bad;
    std::string got;
    EXPECT_FALSE(Parse(args, bad, got)) << c.error;
    // A port out of range is named before the pair of --db and --server is checked.
    if (std::string_view(c.change[0]) == "--server" && c.change[1] == "host:70000") {
      EXPECT_EQ(got, "--server wants HOST or HOST:PORT with a port 1..65535");
    } else {
      EXPECT_EQ(got, c.error);
    }
  }
  TRunOptions missing;
  EXPECT_FALSE(
      Parse({"--db", "d.db", "--from", "2026-03-01", "--to", "2026-03-01"}, missing, error));
  EXPECT_EQ(error, "--kind is required");
  EXPECT_FALSE(Parse({"--db", "d.db", "--kind", "1", "--to", "2026-03-01"}, missing, error));
  EXPECT_EQ(error, "--from and --to are required");
}

// The program itself: a usage error exits with 2 and the usage on the standard error.
TEST(WtReportArguments, BadArgumentsExitWithTwoAndTheUsage) {
  testcommon::TempDir dir("wt-report");
  const std::string err = dir.File("err.txt");
  const std::string command = std::string(WT_REPORT_PROGRAM) +
                              " --db x.db --kind 9 --from 2026-03-01 --to 2026-03-01 2>" + err;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitUsage);
  const std::string text = ReadAll(err);
  EXPECT_EQ(text.rfind("wt-report: --kind takes a number 0..7\nusage: wt-report", 0), 0u) << text;

  // A database that is not there is a failure, not a usage error, and no file is made.
  const std::string missing = dir.File("missing.db");
  const int failed = std::system((std::string(WT_REPORT_PROGRAM) + " --db " + missing +
                                  " --kind 0 --from 2026-03-01 --to 2026-03-01 2>/dev/null")
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(failed));
  EXPECT_EQ(WEXITSTATUS(failed), kExitFailed);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(WtReportCsv, FieldsWithCommasQuotesOrLineBreaksAreQuoted) {
  client::TQMemTable table;
  using platform::Variant;
  testcommon::LoadRows(
      table, {{"ID"}, {"NAME", platform::ftString, 40}, {"NOTE", platform::ftString, 40}},
      {{Variant::Integer(1), Variant::String("Иванов И. И."), Variant()},
       {Variant::Integer(2), Variant::String("Проходная, выход"),
        Variant::String("сказал \"нет\"")},
       {Variant::Integer(3), Variant::String("две\r\nстроки"), Variant::String("")}});
  table.Fields(2).Visible = false;  // hidden columns are written too
  std::ostringstream out;
  WriteCsv(table, out);
  EXPECT_EQ(out.str(),
            "ID,NAME,NOTE\r\n"
            "1,Иванов И. И.,\r\n"
            "2,\"Проходная, выход\",\"сказал \"\"нет\"\"\"\r\n"
            "3,\"две\r\nстроки\",\r\n");
}

namespace {

class WtReportRuns : public testing::Test {
 protected:
  // A generated organisation of 200 employees and a month; WT_REPORT_CHECK_EMPLOYEES and
  // WT_REPORT_CHECK_DAYS make it another size for a run by hand (1,000 employees for the record).
  static void SetUpTestSuite() {
    dir_ = new testcommon::TempDir("wt-report-runs");
    testserver::DemoOptions options;
    options.Seed = 15;
    options.Employees = EnvNumber("WT_REPORT_CHECK_EMPLOYEES", 200);
    options.Days = EnvNumber("WT_REPORT_CHECK_DAYS", 31);
    options.From = EncodeDate(2026, 3, 1);
    testserver::WriteDemoDatabase(Database(), options);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static int EnvNumber(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : otherwise;
  }
  static std::string Database() { return dir_->File("demo.db"); }

  // Runs the kind over the organisation's days; the table and the messages come back as text.
  struct Outcome {
    int status = -1;
    std::string csv, messages, log;
  };
  Outcome RunKind(int kind, bool filterPath, std::vector<std::pair<std::string, int32_t>> opts,
                  platform::TDateTime from, platform::TDateTime to) {
    TRunOptions o;
    o.Database = Database();
    o.Kind = kind;
    o.From = from;
    o.To = to;
    o.Options = std::move(opts);
    o.FilterPath = filterPath;
    const std::string tag = std::to_string(kind) + (filterPath ? "f" : "i");
    o.CsvPath = dir_->File("k" + tag + ".csv");
    o.MessagesPath = dir_->File("m" + tag + ".txt");
    std::ostringstream log;
    Outcome out;
    out.status = wtreport::Run(o, log);
    out.log = log.str();
    out.csv = ReadAll(o.CsvPath);
    out.messages = ReadAll(o.MessagesPath);
    return out;
  }

  static testcommon::TempDir* dir_;
};

testcommon::TempDir* WtReportRuns::dir_ = nullptr;

}  // namespace

// The organisation wt-report runs its report over is the whole of what the database holds, read
// by the program's own loader: the report's domain at the start of the run against the rows read
// straight from the database. Each employee left out is named in the messages, as the program's
// protocol names him.
TEST_F(WtReportRuns, TheOrganisationIsLoadedAsTheProgramLoadsIt) {
  model::TDomain direct;
  {
    testserver::Loopback server(Database(), false);
    testcommon::LoadDomain(server.Engine().Handle(), direct);
  }
  // The direct read orders departments and employees its own way.
  const auto describe = [](const model::TDomain& d) {
    std::vector<std::string> lines = testcommon::DescribeDomain(d);
    std::sort(lines.begin(), lines.end());
    return lines;
  };

  TRunOptions o;
  o.Database = Database();
  o.Kind = 7;
  o.From = o.To = EncodeDate(2026, 3, 2);
  o.Options = {{"MessagesLevel", 2}};
  o.MessagesPath = dir_->File("organisation.txt");
  std::vector<std::string> loaded;
  int employees = -1;
  TRunHooks hooks;
  hooks.OnMark = [&](TRunMark mark, reports::TReport& report) {
    if (mark != TRunMark::Start) return;
    loaded = describe(*report.Domain);
    employees = report.Domain->Employees.Count();
  };
  std::ostringstream log;
  ASSERT_EQ(wtreport::Run(o, log, hooks), kExitOk) << log.str();
  EXPECT_EQ(loaded, describe(direct));
  EXPECT_EQ(employees, direct.Employees.Count());
  EXPECT_EQ(direct.Departments.size(), 7u);

  // The demo has staff without a usable schedule: the log counts them, the messages name each.
  const std::string text = log.str();
  const size_t counted = text.find(" left out without a schedule)");
  ASSERT_NE(counted, std::string::npos) << text;
  const int skipped = std::stoi(text.substr(text.rfind('(', counted) + 1));
  EXPECT_GT(skipped, 0);
  std::istringstream messages(ReadAll(o.MessagesPath));
  int named = 0;
  for (std::string line; std::getline(messages, line);)
    if (line.starts_with("2\t") && line.ends_with(". Сотрудник игнорируется")) ++named;
  EXPECT_EQ(named, skipped);
}

// Without time windows there is nothing to plan a day by: the run fails at the loading's first
// stage, in the program's words, and writes no CSV; it does not report a month of overtime.
TEST_F(WtReportRuns, NoTimeWindowsFailsTheLoadingAsTheProgramRefusesToConnect) {
  for (const char* table : {"\"TIME.DB\"", "TIMECONT"}) {
    SCOPED_TRACE(table);
    const std::string database = dir_->File("no-windows.db");
    std::filesystem::copy_file(Database(), database,
                               std::filesystem::copy_options::overwrite_existing);
    {
      testserver::StandInServer server(database, false);
      server.Exec("DELETE FROM " + std::string(table));
    }
    TRunOptions o;
    o.Database = database;
    o.Kind = 0;
    o.From = o.To = EncodeDate(2026, 3, 2);
    o.CsvPath = dir_->File("no-windows.csv");
    std::filesystem::remove(o.CsvPath);
    std::ostringstream log;
    EXPECT_EQ(wtreport::Run(o, log), kExitFailed);
    std::string reason = platform::Format(res::kTimeWindowsFailed, {res::kNoTimeWindows});
    std::replace_if(
        reason.begin(), reason.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    EXPECT_NE(log.str().find("wt-report: loading the organisation failed at \"" +
                             std::string(res::kStageTimeWindows) + "\": " + reason + "\n"),
              std::string::npos)
        << log.str();
    EXPECT_FALSE(std::filesystem::exists(o.CsvPath));
  }
}

// The messages hold what the program's protocol shows at the run's MessagesLevel: a kind below
// the level is left out, the loading's warnings too, and what is at or above it stays.
TEST_F(WtReportRuns, TheMessagesHoldWhatTheProtocolShowsAtTheLevel) {
  const std::string database = dir_->File("levels.db");
  std::filesystem::copy_file(Database(), database,
                             std::filesystem::copy_options::overwrite_existing);
  {
    testserver::StandInServer server(database, false);
    server.Exec("UPDATE \"TIME.DB\" SET CALENDAR = NULL WHERE ID = 3");  // a loading warning
  }
  for (int level : {0, 1, 2}) {
    SCOPED_TRACE("level " + std::to_string(level));
    TRunOptions o;
    o.Database = database;
    o.Kind = 0;
    o.From = o.To = EncodeDate(2026, 3, 2);
    o.Options = {{"MessagesLevel", level}};
    o.MessagesPath = dir_->File("levels.txt");
    std::ostringstream log;
    ASSERT_EQ(wtreport::Run(o, log), kExitOk) << log.str();
    int kinds[3] = {0, 0, 0};
    std::istringstream messages(ReadAll(o.MessagesPath));
    for (std::string line; std::getline(messages, line);) {
      ASSERT_TRUE(line.size() > 2 && line[0] >= '0' && line[0] <= '2' && line[1] == '\t') << line;
      ++kinds[line[0] - '0'];
    }
    for (int kind = 0; kind < 3; ++kind) {
      if (kind < level) {
        EXPECT_EQ(kinds[kind], 0) << "kind " << kind;
      } else {
        EXPECT_GT(kinds[kind], 0) << "kind " << kind;
      }
    }
    EXPECT_NE(log.str().find("messages: " + std::to_string(kinds[0]) + " traces, " +
                             std::to_string(kinds[1]) + " warnings, " + std::to_string(kinds[2]) +
                             " errors\n"),
              std::string::npos)
        << log.str();
  }
}

// A kept window without a calendar, or with a short one, is named among the messages, before
// the report's own, once; a window without intervals is not kept and not named.
TEST_F(WtReportRuns, AWindowWithoutAWholeCalendarIsNamedInTheMessages) {
  struct Case {
    const char* name;
    const char* calendar;  // window 3's, as SQL
    std::string_view warning;
  };
  const Case cases[] = {
      {"none", "NULL", res::kTimeWindowWithoutCalendar},
      {"2 bytes", "X'F310'", res::kTimeWindowShortCalendar},
      {"191 bytes", "substr(CALENDAR, 1, 191)", res::kTimeWindowShortCalendar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string database = dir_->File("calendar.db");
    std::filesystem::copy_file(Database(), database,
                               std::filesystem::copy_options::overwrite_existing);
    std::string name;
    {
      testserver::StandInServer server(database, false);
      server.Exec("UPDATE \"TIME.DB\" SET CALENDAR = " + std::string(c.calendar) +
                  " WHERE ID = 3");
      server.Exec("UPDATE \"TIME.DB\" SET CALENDAR = NULL WHERE ID = 5");
      testcommon::detail::ForEachRow(
          server.Engine().Handle(), "SELECT NAME FROM \"TIME.DB\" WHERE ID = 3",
          [&](sqlite3_stmt* s) { name = testcommon::detail::Text(s, 0); });
    }
    TRunOptions o;
    o.Database = database;
    o.Kind = 0;
    o.From = o.To = EncodeDate(2026, 3, 2);
    o.MessagesPath = dir_->File("calendar.txt");
    std::ostringstream log;
    ASSERT_EQ(wtreport::Run(o, log), kExitOk) << log.str();
    const std::string warning = "1\t" + platform::Format(c.warning, {name}) + "\n";
    const std::string messages = ReadAll(o.MessagesPath);
    EXPECT_EQ(messages.substr(0, warning.size()), warning);
    EXPECT_EQ(messages.find(warning, 1), std::string::npos);
    EXPECT_EQ(messages.find("\"Резерв\""), std::string::npos);
  }
}

// Every kind runs without error, and the filters and the index give the same CSV and the same
// messages (all of them built), with the first-start options and with every option that changes
// the day switched on. One test per kind and option set, so that they run side by side.
class WtReportBothWays : public WtReportRuns,
                         public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(WtReportBothWays, TheFiltersAndTheIndexGiveTheSameTableAndMessages) {
  const auto [kind, set] = GetParam();
  const std::vector<std::pair<std::string, int32_t>> settings[] = {
      {{"MessagesLevel", 0}, {"TardinessThreshold", 5}, {"OvertimeThreshold", 30}},
      {{"MessagesLevel", 0},
       {"SoftAbsencesMethod", 2},
       {"SmokeTime", 15},
       {"AllowFreeWorkPlan", 1},
       {"AllowOverDayForbid", 1},
       {"NotDinnerAsUptime", 1},
       {"IncludeOvertimeInAll", 0},
       {"AbsenesCalcMethod", 0},
       {"BackDays", 3},
       {"FullDetayledReport", 1}},
  };
  const platform::TDateTime from = EncodeDate(2026, 3, 1);
  const platform::TDateTime to = from + EnvNumber("WT_REPORT_CHECK_DAYS", 31) - 1;
  // The remained-at-work list is made for one day.
  const platform::TDateTime last = kind == 7 ? from + 9 : to;
  const platform::TDateTime first = kind == 7 ? last : from;
  const Outcome index = RunKind(kind, false, settings[set], first, last);
  const Outcome filter = RunKind(kind, true, settings[set], first, last);
  ASSERT_EQ(index.status, kExitOk) << index.log;
  ASSERT_EQ(filter.status, kExitOk) << filter.log;
  EXPECT_GT(std::count(index.csv.begin(), index.csv.end(), '\n'), 1) << "no rows";
  EXPECT_EQ(FirstDifference(index.csv, filter.csv), "");
  // The report's first message is the opening trace with the time of the run.
  const auto body = [](std::string m) {
    const size_t trace = m.find("\n0\t");
    return trace == std::string::npos ? m : m.erase(trace, m.find('\n', trace + 1) - trace);
  };
  EXPECT_EQ(FirstDifference(body(index.messages), body(filter.messages)), "");
  EXPECT_TRUE(HoldsTheLoadingAndTheReport(index.messages));
  EXPECT_NE(filter.log.find(", the filter path"), std::string::npos);
  EXPECT_NE(index.log.find("time: fetch "), std::string::npos);
  EXPECT_NE(index.log.find("peak memory: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WtReportBothWays,
                         testing::Combine(testing::Range(0, 8), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return "Kind" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == 0 ? "FirstStartOptions"
                                                                : "EveryDayOption");
                         });

// The marks come in the order of the phases, and at the window's the pass table is loaded
// while nothing is calculated yet; a kind without positions and reasons skips their marks.
TEST_F(WtReportRuns, TheMarksOfARunFollowItsPhases) {
  using M = TRunMark;
  const std::map<int, std::vector<M>> expected = {
      {0, {M::Start, M::Positions, M::Reasons, M::Window, M::End}},
      {5, {M::Start, M::Window, M::End}},
  };
  for (const auto& [kind, marks] : expected) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    TRunOptions o;
    o.Database = Database();
    o.Kind = kind;
    o.From = o.To = EncodeDate(2026, 3, 2);
    std::vector<M> seen;
    int passRows = -1, tableRowsAtWindow = -1;
    TRunHooks hooks;
    hooks.OnMark = [&](M mark, reports::TReport& report) {
      seen.push_back(mark);
      if (mark == M::Start) {
        EXPECT_EQ(report.PassEvents, nullptr);
      }
      if (mark != M::Window) return;
      ASSERT_NE(report.PassEvents, nullptr);
      passRows = report.PassEvents->RecordCount();
      tableRowsAtWindow = report.Table ? report.Table->RecordCount() : 0;
    };
    std::ostringstream log;
    ASSERT_EQ(wtreport::Run(o, log, hooks), kExitOk) << log.str();
    EXPECT_EQ(seen, marks);
    EXPECT_GT(passRows, 0);
    EXPECT_EQ(tableRowsAtWindow, 0);
  }
}

// A department and a choice of its employees, as the launch takes them.
TEST_F(WtReportRuns, ADepartmentAndEmployeesChosenByHand) {
  testserver::Loopback server(Database(), false);
  model::TDomain domain;
  testcommon::LoadDomain(server.Engine().Handle(), domain);
  std::vector<int32_t> department2;
  for (const auto& e : domain.Employees)
    if (e->Section == 2) department2.push_back(e->ID);
  ASSERT_GE(department2.size(), 2u);

  TRunOptions o;
  o.Database = Database();
  o.Kind = 0;
  o.From = o.To = EncodeDate(2026, 3, 2);
  o.Department = 2;
  o.CsvPath = dir_->File("department.csv");
  std::ostringstream log;
  ASSERT_EQ(wtreport::Run(o, log), kExitOk) << log.str();
  const std::string all = ReadAll(o.CsvPath);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), static_cast<long>(department2.size()) + 1);

  // Two of them, given in reverse: the rows keep the list's order.
  o.Employees = {department2[1], department2[0]};
  ASSERT_EQ(wtreport::Run(o, log), kExitOk) << log.str();
  const std::string csv = ReadAll(o.CsvPath);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  EXPECT_LT(csv.find("\r\n" + std::to_string(department2[0]) + ","),
            csv.find("\r\n" + std::to_string(department2[1]) + ","));

  // Somebody of another department is not listed there.
  o.Employees = {domain.Employees.Items(0).Section == 2 ? -1 : domain.Employees.Items(0).ID};
  std::ostringstream failed;
  EXPECT_EQ(wtreport::Run(o, failed), kExitFailed);
  EXPECT_NE(failed.str().find("is not listed"), std::string::npos);
}

// A failed run says why and where: the text of what failed, and the phase it failed in.
TEST_F(WtReportRuns, AFailedRunNamesItsReasonAndItsPhase) {
  // A database without the reasons table: the server refuses the reasons statement.
  const std::string broken = dir_->File("no-reasons.db");
  std::filesystem::copy_file(Database(), broken, std::filesystem::copy_options::overwrite_existing);
  {
    testserver::SqlEngine engine;
    std::string error;
    ASSERT_TRUE(engine.Open(broken, error)) << error;
    ASSERT_EQ(sqlite3_exec(engine.Handle(), "DROP TABLE REASON", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  TRunOptions o;
  o.Database = broken;
  o.Kind = 0;
  o.From = o.To = EncodeDate(2026, 3, 2);
  std::ostringstream log;
  EXPECT_EQ(wtreport::Run(o, log), kExitFailed);
  EXPECT_NE(log.str().find("wt-report: the report failed: no such table: REASON"), std::string::npos)
      << log.str();
  EXPECT_NE(log.str().find(", reasons "), std::string::npos) << log.str();
  EXPECT_NE(log.str().find(" s (failed here), total "), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("calculation"), std::string::npos) << log.str();

  // The link lost while the passes are fetched: the fetch is named, and nothing after it.
  testserver::StandInServer server(Database(), false);
  TRunOptions remote;
  remote.Host = "127.0.0.1";
  remote.Port = server.Server().Port();
  remote.Kind = 0;
  remote.From = remote.To = EncodeDate(2026, 3, 2);
  std::thread cut;
  TRunHooks hooks;
  hooks.OnMark = [&](TRunMark mark, reports::TReport&) {
    if (mark != TRunMark::Start) return;
    server.Server().ClearRecording();
    testserver::Faults slow;
    slow.SlowStatement = std::chrono::seconds(30);
    server.Server().SetFaults(slow);
    cut = std::thread([&] {
      server.Server().WaitUntil(
          [](const testserver::Recording& r) {
            return std::any_of(r.Packets.begin(), r.Packets.end(),
                               [](const auto& p) { return p.Kind == client::pkQuery; });
          },
          std::chrono::seconds(10));
      server.Server().SetFaults({});
      server.Server().DropLinks();
    });
  };
  std::ostringstream lost;
  EXPECT_EQ(wtreport::Run(remote, lost, hooks), kExitFailed);
  if (cut.joinable()) cut.join();
  const std::string text = lost.str();
  EXPECT_NE(text.find("time: fetch "), std::string::npos) << text;
  EXPECT_NE(text.find(" s (failed here), total "), std::string::npos) << text;
  EXPECT_EQ(text.find("positions"), std::string::npos) << text;
  EXPECT_NE(text.find("wt-report: the report failed: " + std::string(res::kQueryAborted)),
            std::string::npos)
      << text;
}

// A REASON table without the reasons' texts or without GOODTIME would give wrong figures without
// a word (names empty, excused absence counted as absence): the run fails at the reasons, names
// the column, and writes no CSV.
TEST_F(WtReportRuns, AReasonsTableWithoutAColumnTheFiguresNeedFailsAtTheReasons) {
  for (const char* column : {"REASON", "GOODTIME"}) {
    SCOPED_TRACE(column);
    const std::string database = dir_->File(std::string("without-") + column + ".db");
    std::filesystem::copy_file(Database(), database,
                               std::filesystem::copy_options::overwrite_existing);
    {
      testserver::StandInServer server(database, false);
      server.Exec("DROP INDEX IF EXISTS \"REASON_Employee\"");
      server.Exec("ALTER TABLE REASON DROP COLUMN " + std::string(column));
    }
    TRunOptions o;
    o.Database = database;
    o.Kind = 0;
    o.From = EncodeDate(2026, 3, 1);
    o.To = EncodeDate(2026, 3, 31);
    o.CsvPath = dir_->File(std::string("without-") + column + ".csv");
    std::ostringstream log;
    EXPECT_EQ(wtreport::Run(o, log), kExitFailed);
    const std::string text = log.str();
    EXPECT_NE(text.find("wt-report: the report failed: " +
                        platform::Format(res::kFieldNotFound, {column}) + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(", reasons "), std::string::npos) << text;
    EXPECT_NE(text.find(" s (failed here), total "), std::string::npos) << text;
    EXPECT_EQ(text.find("calculation"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(o.CsvPath));
  }
}

// A server that goes away during the login: wt-report gives up as soon as the link is lost and
// says why, instead of waiting out its time for a connection (10 s); the lost link is seen
// however briefly the connection stood.
TEST_F(WtReportRuns, AServerLostDuringTheLoginIsGivenUpAtOnce) {
  testserver::StandInServer server(Database(), false);
  testserver::Faults cut;
  cut.CloseAfterBytes = 0;  // the login's reply is cut off and the link closed
  server.Server().SetFaults(cut);
  TRunOptions o;
  o.Host = "127.0.0.1";
  o.Port = server.Server().Port();
  o.Kind = 0;
  o.From = o.To = EncodeDate(2026, 3, 2);
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::ostringstream log;
    EXPECT_EQ(wtreport::Run(o, log), kExitFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "run " << run;
    const std::string text = log.str();
    EXPECT_EQ(text.rfind("wt-report: cannot connect to the server at 127.0.0.1:" +
                             std::to_string(o.Port) + "\nwt-report: the client reported: " +
                             std::string(res::kTransportPeerClosed),
                         0),
              0u)
        << text;
  }
}

// The link came up and was lost again before the wait looked at it (the server closed it at the
// login): the wait ends on the notice of the lost link, not when its limit runs out. The client
// has one link, whose next attempt comes only after its pause (10 s).
TEST(WtReportConnection, ALinkLostBeforeTheWaitLooksEndsTheWaitAtOnce) {
  testserver::LoopbackOptions options;
  options.ConnectNow = false;
  testserver::Loopback loop(options);
  testserver::Faults cut;
  cut.CloseAfterBytes = 0;
  loop.Server().SetFaults(cut);
  loop.Client().SetMaxConnecion(1);
  loop.Client().SetActive(true);
  ASSERT_TRUE(loop.Server().WaitUntil([](const testserver::Recording& r) { return !r.Logins.empty(); },
                                      std::chrono::seconds(10)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (loop.Client().Connected() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_FALSE(loop.Client().Connected()) << "the link was not dropped";

  EXPECT_TRUE(WaitForServer(loop.Client(), loop.Dispatcher(), std::chrono::seconds(3)));
  EXPECT_FALSE(loop.Client().Connected());
  EXPECT_EQ(loop.Errors, std::vector<std::string>{std::string(res::kTransportPeerClosed)});
}

// A server started with a password refuses another one, and wt-report says so.
TEST_F(WtReportRuns, ARefusedPasswordIsPrinted) {
  testserver::ServerOptions options;
  options.Password = "секрет";
  testserver::StandInServer server(Database(), false, options);
  TRunOptions o;
  o.Host = "127.0.0.1";
  o.Port = server.Server().Port();
  o.Password = "не тот";
  o.Kind = 0;
  o.From = o.To = EncodeDate(2026, 3, 2);
  std::ostringstream log;
  EXPECT_EQ(wtreport::Run(o, log), kExitFailed);
  EXPECT_EQ(log.str(), "wt-report: " + std::string(res::kLoginRefused) + "\n");

  // A refusal that comes once the link is up, while the version request waits behind the login,
  // is said the same way.
  testserver::Faults slow;
  slow.LoginReplyDelay = std::chrono::milliseconds(300);
  server.Server().SetFaults(slow);
  std::ostringstream late;
  EXPECT_EQ(wtreport::Run(o, late), kExitFailed);
  EXPECT_EQ(late.str(), "wt-report: " + std::string(res::kLoginRefused) + "\n");
  server.Server().SetFaults({});

  o.Password = "секрет";
  std::ostringstream accepted;
  EXPECT_EQ(wtreport::Run(o, accepted), kExitOk) << accepted.str();
}

namespace {

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// An output that is the database or the other output, by its name, a link, a hard link or another
// path, or a folder: refused before anything is opened, the database untouched.
TEST_F(WtReportRuns, OutputsThatAreTheDatabaseOrEachOtherAreRefusedFirst) {
  testcommon::TempDir dir("wt-report-paths");
  namespace fs = std::filesystem;
  const std::string db = dir.File("org.db");
  fs::copy_file(Database(), db);
  fs::create_symlink(db, dir.File("link.db"));
  fs::create_hard_link(db, dir.File("hard.db"));
  {
    std::ofstream(dir.File("old.csv")) << "old";
  }
  fs::create_symlink(dir.File("old.csv"), dir.File("link.csv"));
  fs::create_hard_link(dir.File("old.csv"), dir.File("hard.csv"));
  // Another database, and a text that only begins like one.
  fs::copy_file(db, dir.File("other.db"));
  fs::create_symlink(dir.File("other.db"), dir.File("other-link.txt"));
  {
    std::ofstream(dir.File("notes.txt")) << "SQLite format 3 notes";
  }
  const std::string before = ReadAll(db);
  const std::string dotted = (dir.Path() / "." / "out.csv").string();

  struct Case {
    const char* name;
    std::string csv, messages;
    std::string error;
  };
  const Case cases[] = {
      {"the CSV is the database", db, "", "--csv " + db + " is the database " + db},
      {"the messages are the database", "", db, "--messages " + db + " is the database " + db},
      {"the CSV is a link to the database", dir.File("link.db"), "",
       "--csv " + dir.File("link.db") + " is the database " + db},
      {"the messages are a hard link to it", "", dir.File("hard.db"),
       "--messages " + dir.File("hard.db") + " is the database " + db},
      {"both the same new file", dir.File("out.csv"), dotted,
       "--csv " + dir.File("out.csv") + " and --messages " + dotted + " are the same file"},
      {"both the same file through a link", dir.File("link.csv"), dir.File("old.csv"),
       "--csv " + dir.File("link.csv") + " and --messages " + dir.File("old.csv") +
           " are the same file"},
      {"both the same file through a hard link", dir.File("old.csv"), dir.File("hard.csv"),
       "--csv " + dir.File("old.csv") + " and --messages " + dir.File("hard.csv") +
           " are the same file"},
      {"the CSV is a folder", dir.Path().string(), "",
       "--csv " + dir.Path().string() + " is a folder, not a file"},
      {"the CSV is another database", dir.File("other.db"), "",
       "--csv " + dir.File("other.db") + " is an SQLite database, not a file"},
      {"the messages are a link to another database", "", dir.File("other-link.txt"),
       "--messages " + dir.File("other-link.txt") + " is an SQLite database, not a file"},
  };
  const std::vector<std::string> files = FilesIn(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRunOptions o;
    o.Database = db;
    o.Kind = 0;
    o.From = o.To = EncodeDate(2026, 3, 2);
    o.CsvPath = c.csv;
    o.MessagesPath = c.messages;
    std::ostringstream log;
    EXPECT_EQ(wtreport::Run(o, log), kExitUsage);
    EXPECT_EQ(log.str(), "wt-report: " + c.error + "\n");
    EXPECT_EQ(ReadAll(db), before);
    EXPECT_EQ(FilesIn(dir.Path()), files) << "nothing made, nothing removed";
  }
  EXPECT_EQ(ReadAll(dir.File("old.csv")), "old");
  EXPECT_EQ(ReadAll(dir.File("other.db")), before);

  // The database of a server elsewhere is known by its first bytes alone, before any connect.
  TRunOptions remote;
  remote.Host = "127.0.0.1";
  remote.Port = 1;
  remote.Kind = 0;
  remote.From = remote.To = EncodeDate(2026, 3, 2);
  remote.CsvPath = db;
  std::ostringstream log;
  EXPECT_EQ(wtreport::Run(remote, log), kExitUsage);
  EXPECT_EQ(log.str(), "wt-report: --csv " + db + " is an SQLite database, not a file\n");
  EXPECT_EQ(ReadAll(db), before);

  // A text that only begins with the words is no database.
  TRunOptions notes;
  notes.Database = db;
  notes.Kind = 0;
  notes.From = notes.To = EncodeDate(2026, 3, 2);
  notes.CsvPath = dir.File("notes.txt");
  EXPECT_EQ(wtreport::Run(notes, log), kExitOk) << log.str();
  EXPECT_EQ(ReadAll(notes.CsvPath).rfind("ID,", 0), 0u);
}

// A program keeps flipping the CSV's name between a link to a harmless file and a link to the
// database, or to the other output, while wt-report runs again and again: each run writes the
// harmless file or refuses, and the database and the messages survive every run.
TEST(WtReportOutputs, ALinkFlippedDuringTheRunsNeverLetsTheCsvReplaceWhatItMustNot) {
  namespace fs = std::filesystem;
  testcommon::TempDir dir("wt-report-flip");
  const std::string db = dir.File("org.db");
  testserver::DemoOptions small;
  small.Seed = 3;
  small.Employees = 6;
  small.Days = 2;
  small.From = EncodeDate(2026, 3, 1);
  testserver::WriteDemoDatabase(db, small);
  const std::string harmless = dir.File("harmless.csv"), messages = dir.File("messages.txt");
  const std::string link = dir.File("out.csv");
  {
    std::ofstream(harmless) << "old";
  }
  const std::string dbBytes = ReadAll(db);
  const std::optional<TFileId> dbId = FileIdOf(db);
  ASSERT_TRUE(dbId);

  constexpr int kRuns = 100;
  const std::pair<const char*, std::string> others[] = {{"the database", db},
                                                        {"the other output", messages}};
  for (const auto& [name, other] : others) {
    SCOPED_TRACE(name);
    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread flipper([&, other = other] {
      const std::string next = dir.File("next.lnk");
      for (bool toOther = false; !stop; toOther = !toOther) {
        std::error_code ignored;
        fs::remove(next, ignored);
        fs::create_symlink(toOther ? other : harmless, next, ignored);
        fs::rename(next, link, ignored);  // the name always leads to one of the two
        ++flips;
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (flips < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    int written = 0;
    for (int run = 0; run < kRuns; ++run) {
      {
        std::ofstream(messages) << "old";
      }
      TRunOptions o;
      o.Database = db;
      o.Kind = 0;
      o.From = o.To = EncodeDate(2026, 3, 2);
      o.Options = {{"MessagesLevel", 0}};
      o.CsvPath = link;
      o.MessagesPath = messages;
      std::ostringstream log;
      const int status = wtreport::Run(o, log);
      ASSERT_EQ(FileIdOf(db), dbId) << "run " << run << " replaced the database\n" << log.str();
      ASSERT_EQ(ReadAll(db), dbBytes) << "run " << run;
      if (status != kExitOk) {
        ASSERT_TRUE(status == kExitUsage || status == kExitFailed) << log.str();
        ASSERT_EQ(ReadAll(messages), "old") << "run " << run << " refused after it wrote";
        continue;
      }
      ++written;
      ASSERT_EQ(ReadAll(messages).substr(0, 2), "0\t") << "run " << run << " lost the messages";
      ASSERT_EQ(ReadAll(harmless).rfind("ID,", 0), 0u) << "run " << run;
    }
    stop = true;
    flipper.join();
    EXPECT_GT(written, 0) << "no run got through: the flips decided nothing";
    EXPECT_GT(flips, kRuns) << "the name hardly changed during the runs";
  }
}

// A name that holds another file by the end of the run than it held at its start is refused and
// keeps what it holds now, whether a file was there at the start or not.
TEST_F(WtReportRuns, ANameThatChangesDuringTheRunIsLeftAsItIs) {
  testcommon::TempDir dir("wt-report-changed");
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "a file replaced" : "a file put where none was");
    TRunOptions o;
    o.Database = Database();
    o.Kind = 0;
    o.From = o.To = EncodeDate(2026, 3, 2);
    o.CsvPath = dir.File(existed ? "replaced.csv" : "new.csv");
    if (existed) std::ofstream(o.CsvPath) << "old";
    TRunHooks hooks;
    hooks.OnMark = [&](TRunMark mark, reports::TReport&) {
      if (mark != TRunMark::Window) return;
      const std::string other = dir.File("other");
      std::ofstream(other) << "another";
      std::filesystem::rename(other, o.CsvPath);
    };
    std::ostringstream log;
    EXPECT_EQ(wtreport::Run(o, log, hooks), kExitFailed);
    const std::string text = log.str();
    EXPECT_NE(text.find("\nwt-report: cannot write " + o.CsvPath +
                        ": its name changed during the run; it is left as it was\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ReadAll(o.CsvPath), "another");
  }
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"new.csv", "replaced.csv"}));
}

// At the rename the target and the new file are looked at again: a target written over in place
// with an SQLite database during the run (its name still holds the same file) is kept, and so is
// the target when the new file's name no longer holds the file made (another file was renamed
// onto it).
TEST_F(WtReportRuns, WhatChangedInPlaceDuringTheRunIsSeenAtTheRename) {
  namespace fs = std::filesystem;
  testcommon::TempDir dir("wt-report-in-place");
  const std::string csv = dir.File("out.csv");
  const std::string database = std::string("SQLite format 3") + '\0' + "and the rest";
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string reason;
    std::string after;  // what the target holds after the run
  };
  const Case cases[] = {
      {"the target became an SQLite database",
       [&] {
         std::fstream in(csv, std::ios::in | std::ios::out | std::ios::binary);
         in << database;
       },
       "it holds an SQLite database now", database},
      {"another file renamed onto the new file",
       [&] {
         std::string made;
         for (const std::string& name : FilesIn(dir.Path()))
           if (name.rfind(".wt-report.", 0) == 0) made = name;
         ASSERT_FALSE(made.empty()) << "no new file";
         std::ofstream(dir.File("another")) << "another";
         fs::rename(dir.File("another"), dir.File(made));
       },
       "the new file was changed during the run", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(csv, std::ios::trunc) << "old";
    const std::optional<TFileId> before = FileIdOf(csv);
    TRunOptions o;
    o.Database = Database();
    o.Kind = 0;
    o.From = o.To = EncodeDate(2026, 3, 2);
    o.CsvPath = csv;
    TRunHooks hooks;
    hooks.OnMark = [&](TRunMark mark, reports::TReport&) {
      if (mark == TRunMark::Window) c.change();
    };
    std::ostringstream log;
    EXPECT_EQ(wtreport::Run(o, log, hooks), kExitFailed);
    const std::string text = log.str();
    const std::string refusal = "\nwt-report: cannot write " + csv + ": " + c.reason + "\n";
    EXPECT_NE(text.find(refusal), std::string::npos) << text;
    EXPECT_TRUE(ReadAll(csv) == c.after) << ReadAll(csv);
    EXPECT_EQ(FileIdOf(csv), before);
  }
}

namespace {

// How wt-report is started: its standard error goes to a file, its standard output to a
// descriptor of the test when one is given; every signal is at its default action but those
// listed, which it is started to ignore (as nohup ignores SIGHUP); a file-size limit is set as
// ulimit -f sets it. No core file is written.
struct TStart {
  std::string Err;
  int Out = -1;
  std::vector<int> Ignored;
  std::optional<rlim_t> FileSizeLimit;
};

// Starts wt-report with the arguments, as start says; -1 when it could not be started.
pid_t StartWtReport(const std::vector<std::string>& args, const TStart& start) {
  std::vector<std::string> copies = args;
  copies.insert(copies.begin(), WT_REPORT_PROGRAM);
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only what may be called between fork and exec.
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    action.sa_handler = std::find(start.Ignored.begin(), start.Ignored.end(), signal) !=
                                start.Ignored.end()
                            ? SIG_IGN
                            : SIG_DFL;
    ::sigaction(signal, &action, nullptr);  // fails for SIGKILL, SIGSTOP and the C library's own
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  if (start.FileSizeLimit) {
    const rlimit size{*start.FileSizeLimit, *start.FileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &size);
  }
  const int err = ::open(start.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (err < 0 || ::dup2(err, 2) < 0) ::_exit(127);
  if (start.Out >= 0 && ::dup2(start.Out, 1) < 0) ::_exit(127);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// The status the process ended with, waiting at most the time given; none when it went on.
std::optional<int> WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    const int n = ::poll(&ended, 1, static_cast<int>(limit.count()));
    ::close(pidfd);
    if (n <= 0) return std::nullopt;
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return std::nullopt;
  return status;
}

// The signals a process ignores and those it catches, one bit each (bit 0 for signal 1), as /proc
// shows them; none when it cannot be read.
struct TDispositions {
  uint64_t Ignored = 0, Caught = 0;
};
std::optional<TDispositions> DispositionsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  TDispositions found;
  int seen = 0;
  for (std::string line; std::getline(status, line);) {
    const auto mask = [&](const char* name, uint64_t& bits) {
      if (line.rfind(name, 0) != 0) return;
      bits = std::stoull(line.substr(std::strlen(name)), nullptr, 16);
      ++seen;
    };
    mask("SigIgn:", found.Ignored);
    mask("SigCgt:", found.Caught);
  }
  if (seen != 2) return std::nullopt;
  return found;
}

uint64_t SignalBit(int signal) { return uint64_t{1} << (signal - 1); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFaultsHaveAHandler = true;
#elif defined(__has_feature)
constexpr bool kFaultsHaveAHandler = __has_feature(address_sanitizer);
#else
constexpr bool kFaultsHaveAHandler = false;
#endif

}  // namespace

// Every signal that ends the program, sent while the run waits for the server: the new files
// beside the outputs go, the old files stay, and the program ends by the signal. A signal it was
// started to ignore (SIGHUP under nohup) stays ignored, and a broken pipe or the file-size limit
// signalled from outside does not end it: the signal sent after them does.
TEST_F(WtReportRuns, ASignalDuringTheRunRemovesTheNewFiles) {
  struct Case {
    std::string name;
    std::vector<int> ignored, sent;
    int ends;
  };
  std::vector<Case> cases;
  for (const int signal : {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                           SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                           SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS}) {
    // The address sanitizer's own handlers report the faults; wt-report leaves a handler it
    // finds.
    if (kFaultsHaveAHandler && (signal == SIGBUS || signal == SIGFPE || signal == SIGSEGV))
      continue;
    cases.push_back({sigabbrev_np(signal), {}, {signal}, signal});
  }
  cases.push_back({"the first real-time signal", {}, {SIGRTMIN}, SIGRTMIN});
  cases.push_back({"the last real-time signal", {}, {SIGRTMAX}, SIGRTMAX});
  // Under nohup: SIGHUP stays ignored, and SIGTERM ends the run.
  cases.push_back({"HUP under nohup, then TERM", {SIGHUP}, {SIGHUP, SIGTERM}, SIGTERM});
  // A real-time signal comes after the others pending with it.
  cases.push_back({"PIPE and XFSZ, then a real-time signal", {}, {SIGPIPE, SIGXFSZ, SIGRTMIN},
                   SIGRTMIN});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testcommon::TempDir dir("wt-report-signal");
    const std::string csv = dir.File("out.csv");
    {
      std::ofstream(csv) << "old";
    }
    // The server holds the first statement back, long enough for the signal to come first.
    testserver::StandInServer server(Database(), false);
    testserver::Faults slow;
    slow.SlowStatement = std::chrono::seconds(60);
    server.Server().SetFaults(slow);
    TStart start;
    start.Err = dir.File("err.txt");
    start.Ignored = c.ignored;
    const pid_t child = StartWtReport(
        {"--server", "127.0.0.1:" + std::to_string(server.Server().Port()), "--kind", "0", "--from",
         "2026-03-02", "--to", "2026-03-02", "--csv", csv, "--messages", dir.File("m.txt")},
        start);
    ASSERT_GT(child, 0);
    const bool asked = server.Server().WaitUntil(
        [](const testserver::Recording& r) {
          return std::any_of(r.Packets.begin(), r.Packets.end(),
                             [](const auto& p) { return p.Kind == client::pkQuery; });
        },
        std::chrono::seconds(10));
    EXPECT_EQ(FilesIn(dir.Path()).size(), 4u) << "the two new files are made before the run";
    // By now the signals are set as they stay: what the caller ignored, a broken pipe and the
    // file-size limit ignored, the signal that ends the run caught to remove the new files.
    const std::optional<TDispositions> set = DispositionsOf(child);
    EXPECT_TRUE(set) << "no status of the process";
    if (set) {
      for (const int signal : c.ignored) {
        EXPECT_TRUE((set->Ignored & SignalBit(signal)) && !(set->Caught & SignalBit(signal)))
            << "signal " << signal << " is no longer ignored";
      }
      EXPECT_EQ(set->Ignored & (SignalBit(SIGPIPE) | SignalBit(SIGXFSZ)),
                SignalBit(SIGPIPE) | SignalBit(SIGXFSZ));
      EXPECT_TRUE(set->Caught & SignalBit(c.ends)) << "signal " << c.ends << " is not caught";
    }
    for (const int signal : c.sent) ::kill(child, signal);
    const std::optional<int> status = WaitForEnd(child, std::chrono::seconds(10));
    if (!status) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(asked) << ReadAll(dir.File("err.txt"));
    ASSERT_TRUE(status) << "wt-report did not end";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.ends)
        << (WIFSIGNALED(*status) ? "ended by signal " + std::to_string(WTERMSIG(*status))
                                 : "exited with " + std::to_string(WEXITSTATUS(*status)));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"err.txt", "out.csv"}));
    EXPECT_EQ(ReadAll(csv), "old");
  }
}

// A pipe or a FIFO whose reader left, or a file-size limit (ulimit -f), stops the run with one
// line that says which output and why, instead of ending it by the signal without a word; the
// new files go and the old files stay.
TEST_F(WtReportRuns, ABrokenPipeOrTheFileSizeLimitIsSaidInOneLine) {
  namespace fs = std::filesystem;
  testcommon::TempDir dir("wt-report-pipe");
  const std::string csv = dir.File("out.csv"), messages = dir.File("m.txt");
  const std::string fifo = dir.File("fifo"), err = dir.File("err.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Kind 2 over ten days: 1.7 MB of messages, a CSV of 350 kB, each far more than a pipe holds.
  const std::vector<std::string> run = {"--db",   Database(),   "--kind", "2",
                                        "--from", "2026-03-01", "--to",   "2026-03-10"};
  enum class TWay { Pipe, Fifo, FileSize };
  struct Case {
    const char* name;
    TWay way;
    std::vector<std::string> outputs;
    std::string target;  // the output that fails
    int err;
  };
  const Case cases[] = {
      {"the messages into a pipe without a reader", TWay::Pipe,
       {"--csv", csv, "--messages", "/dev/stdout"}, "/dev/stdout", EPIPE},
      {"the CSV into a FIFO whose reader left", TWay::Fifo, {"--csv", fifo, "--messages", messages},
       fifo, EPIPE},
      {"both files past the file-size limit", TWay::FileSize,
       {"--csv", csv, "--messages", messages}, messages, EFBIG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& file : {csv, messages}) std::ofstream(file) << "old";
    std::vector<std::string> args = run;
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    TStart start;
    start.Err = err;
    int reader = -1, fds[2] = {-1, -1};
    if (c.way == TWay::Pipe) {
      ASSERT_EQ(::pipe(fds), 0);
      ::close(fds[0]);  // the reader is gone before the first write
      start.Out = fds[1];
    } else if (c.way == TWay::Fifo) {
      reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    } else {
      start.FileSizeLimit = 100000;
    }
    const pid_t child = StartWtReport(args, start);
    ASSERT_GT(child, 0);
    if (fds[1] >= 0) ::close(fds[1]);
    if (reader >= 0) {
      // The reader takes the first bytes and leaves.
      pollfd ready{reader, POLLIN, 0};
      EXPECT_EQ(::poll(&ready, 1, 30000), 1);
      char first[16];
      EXPECT_GT(::read(reader, first, sizeof first), 0);
      ::close(reader);
    }
    const std::optional<int> status = WaitForEnd(child, std::chrono::seconds(60));
    if (!status) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(status) << "wt-report did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == kExitFailed)
        << (WIFSIGNALED(*status) ? "ended by signal " + std::to_string(WTERMSIG(*status))
                                 : "exited with " + std::to_string(WEXITSTATUS(*status)));
    std::istringstream text(ReadAll(err));
    std::vector<std::string> said;
    for (std::string line; std::getline(text, line);)
      if (line.rfind("wt-report: ", 0) == 0) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{"wt-report: cannot write " + c.target + ": " +
                                             std::strerror(c.err)});
    EXPECT_EQ(ReadAll(csv), "old");
    if (c.target == messages) {
      EXPECT_EQ(ReadAll(messages), "old");
    }
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"err.txt", "fifo", "m.txt", "out.csv"}));
  }
}

// A file its user may not write (made read-only, or another user's) or may not read is kept,
// whether it became so before the run or during it, and the refusal gives the system's reason.
// Root reads and writes any file but one whose owner took the write permission away: when the
// tests run as root, every row runs also as the user nobody, where the system's own permission
// check decides, and the rows that only another user meets run only so.
TEST_F(WtReportRuns, AFileItsUserMayNotWriteOrReadIsKept) {
  namespace fs = std::filesystem;
  using testcommon::Privileges;
  testcommon::TempDir dir("wt-report-readonly");
  const bool root = ::geteuid() == 0;
  const testcommon::TUser nobody = testcommon::Nobody();
  // The database where the other user may read it, and a folder anyone may write in without the
  // sticky bit: there only the checks keep another user's file from being replaced.
  fs::permissions(dir.Path(), fs::perms(0755));
  const std::string database = dir.File("org.db");
  fs::copy_file(Database(), database);
  const std::string folder = dir.File("out");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms(0777));
  const std::string target = folder + "/kept.csv";
  if (root) {
    ASSERT_EQ(::chown(database.c_str(), nobody.Uid, nobody.Gid), 0);
  }

  struct Row {
    const char* name;
    fs::perms mode;
    bool othersFile;  // the file is root's, the user another
    bool rootRefused;
  };
  const Row rows[] = {
      {"made read-only", fs::perms(0444), false, true},
      {"unreadable", fs::perms(0200), false, false},
      {"another user's, not writable to others", fs::perms(0644), true, false},
  };
  for (const Privileges as : {Privileges::Same, Privileges::DropRoot}) {
    const bool asNobody = as == Privileges::DropRoot && root;
    if (as == Privileges::DropRoot && !root) continue;  // the same user ran every row it meets
    for (const Row& row : rows) {
      if ((row.othersFile && !asNobody) || (root && !asNobody && !row.rootRefused)) continue;
      for (const bool duringTheRun : {false, true}) {
        if (row.othersFile && duringTheRun) continue;  // its user cannot change it
        SCOPED_TRACE(std::string(row.name) + (duringTheRun ? ", during the run" : ", before it") +
                     (asNobody ? ", as nobody" : ""));
        fs::remove(target);
        std::ofstream(target) << "old";
        if (asNobody && !row.othersFile) {
          ASSERT_EQ(::chown(target.c_str(), nobody.Uid, nobody.Gid), 0);
        }
        const auto refuse = [&] { fs::permissions(target, row.mode); };
        if (!duringTheRun) refuse();
        const auto run = [&] {
          TRunOptions o;
          o.Database = database;
          o.Kind = 0;
          o.From = o.To = EncodeDate(2026, 3, 2);
          o.CsvPath = target;
          TRunHooks hooks;
          hooks.OnMark = [&](TRunMark mark, reports::TReport&) {
            if (mark == TRunMark::Window && duringTheRun) refuse();
          };
          std::ostringstream log;
          const int status = wtreport::Run(o, log, hooks);
          return std::to_string(status) + "\n" + log.str();
        };
        const std::string outcome = testcommon::RunInChild(run, as);
        const std::string failed = std::to_string(kExitFailed) + "\n";
        EXPECT_EQ(outcome.substr(0, failed.size()), failed) << outcome;
        const std::string refusal =
            "wt-report: cannot write " + target + ": " + std::strerror(EACCES) + "\n";
        EXPECT_EQ(outcome.substr(outcome.size() - std::min(outcome.size(), refusal.size())),
                  refusal)
            << outcome;
        EXPECT_EQ(duringTheRun, outcome.find("\nresult: ") != std::string::npos)
            << "refused before the run";
        EXPECT_EQ(fs::status(target).permissions(), row.mode);
        fs::permissions(target, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_TRUE(ReadAll(target) == "old") << "the file was replaced";
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"kept.csv"});
      }
    }
  }
}

// The files are made before the run, so a folder that takes none fails at once; a file is put in
// place only once complete, and a full disk leaves the target as it was, says why and leaves no
// part of the new file behind.
TEST_F(WtReportRuns, AFileIsWrittenWholeOrNotAtAll) {
  testcommon::TempDir dir("wt-report-files");
  TRunOptions o;
  o.Database = Database();
  o.Kind = 2;
  o.From = EncodeDate(2026, 3, 1);
  o.To = EncodeDate(2026, 3, 10);
  o.Options = {{"MessagesLevel", 0}};

  // A folder that is not there: nothing runs.
  o.CsvPath = dir.File("missing/out.csv");
  std::ostringstream missing;
  EXPECT_EQ(wtreport::Run(o, missing), kExitFailed);
  EXPECT_EQ(missing.str(), "wt-report: cannot write " + o.CsvPath + ": " +
                               std::strerror(ENOENT) + "\n");

  // The disk fills up after 100,000 bytes of the CSV: the old CSV stays, the messages are
  // complete, and no new file is left.
  o.CsvPath = dir.File("out.csv");
  o.MessagesPath = dir.File("messages.txt");
  {
    std::ofstream(o.CsvPath) << "old";
  }
  size_t csvBytes = 0;
  TRunHooks hooks;
  hooks.Write = [&](const std::string& target, int fd, const void* data, size_t size) -> ssize_t {
    if (target == o.CsvPath) {
      if (csvBytes >= 100000) {
        errno = ENOSPC;
        return -1;
      }
      size = std::min(size, 100000 - csvBytes);
      csvBytes += size;
    }
    return ::write(fd, data, size);
  };
  std::ostringstream full;
  EXPECT_EQ(wtreport::Run(o, full, hooks), kExitFailed);
  EXPECT_NE(full.str().find("wt-report: cannot write " + o.CsvPath + ": " + std::strerror(ENOSPC) +
                            "\n"),
            std::string::npos)
      << full.str();
  EXPECT_EQ(csvBytes, 100000u) << "a part was written before the disk was full";
  EXPECT_EQ(ReadAll(o.CsvPath), "old");
  const std::string messages = ReadAll(o.MessagesPath);
  EXPECT_TRUE(HoldsTheLoadingAndTheReport(messages));
  EXPECT_EQ(messages.back(), '\n');
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"messages.txt", "out.csv"}));

  // With room the new CSV takes the old one's place, and nothing else is left.
  std::ostringstream room;
  ASSERT_EQ(wtreport::Run(o, room), kExitOk) << room.str();
  EXPECT_GT(ReadAll(o.CsvPath).size(), 100000u);
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"messages.txt", "out.csv"}));

  // Names as long as the folder takes (255 bytes): the new files beside them have short names.
  const std::string longCsv = std::string(251, 'c') + ".csv";
  const std::string longMessages = std::string(251, 'm') + ".txt";
  o.CsvPath = dir.File(longCsv);
  o.MessagesPath = dir.File(longMessages);
  std::ostringstream longNames;
  ASSERT_EQ(wtreport::Run(o, longNames), kExitOk) << longNames.str();
  EXPECT_EQ(ReadAll(o.CsvPath).rfind("ID,", 0), 0u);
  EXPECT_TRUE(HoldsTheLoadingAndTheReport(ReadAll(o.MessagesPath)));
  EXPECT_EQ(FilesIn(dir.Path()),
            (std::vector<std::string>{longCsv, "messages.txt", longMessages, "out.csv"}));

  // A device is written in place and stays what it is.
  o.CsvPath = "/dev/null";
  o.MessagesPath.clear();
  std::ostringstream device;
  EXPECT_EQ(wtreport::Run(o, device), kExitOk) << device.str();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

namespace {

// Runs wt-report through the shell: the arguments are followed by redirections as a user types
// them. Returns its exit status, or -1 when it did not exit.
int ShellWtReport(const std::string& arguments) {
  const int status = std::system((std::string(WT_REPORT_PROGRAM) + " " + arguments).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// An output named by a descriptor the shell opened is written through that descriptor: ">>"
// appends and the file stays the one the shell opened, whatever the spelling of the name. A
// descriptor open for reading only, the database or another SQLite database behind one is refused,
// and so is a descriptor the caller left closed.
TEST_F(WtReportRuns, AnOutputNamedByAnOpenDescriptorIsWrittenThroughIt) {
  testcommon::TempDir dir("wt-report-descriptors");
  const std::string file = dir.File("f.txt"), err = dir.File("err.txt");
  const std::string run = "--db " + Database() +
                          " --kind 0 --from 2026-03-02 --to 2026-03-02 --option MessagesLevel=0 ";
  struct Case {
    const char* name;
    std::string arguments;
    std::string begins;  // what the file begins with after the run
    std::string holds;   // what it holds after that
    int status;
    std::string error;  // the standard error, when the file is not it
  };
  const Case cases[] = {
      {"the standard output appended", run + "--csv /dev/stdout >>" + file + " 2>" + err,
       "earlier\r\nID,", "\r\n", kExitOk, ""},
      {"a descriptor of the process appended",
       run + "--csv /proc/self/fd/3 3>>" + file + " 2>" + err, "earlier\r\nID,", "\r\n", kExitOk,
       ""},
      {"a descriptor by its short name", run + "--csv /dev/fd/3 3>>" + file + " 2>" + err,
       "earlier\r\nID,", "\r\n", kExitOk, ""},
      {"the standard input, open for reading only",
       run + "--csv /dev/stdin <" + file + " 2>" + err, "earlier\r\n", "", kExitFailed,
       "wt-report: cannot write /dev/stdin: " + std::string(std::strerror(EBADF)) + "\n"},
      {"the standard error appended, wt-report's own lines kept",
       run + "--messages /dev/stderr 2>>" + file, "earlier\ndomain: ", "\nreport: kind 0 ", kExitOk,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    std::ofstream(file) << (c.begins.find('\r') != std::string::npos ? "earlier\r\n" : "earlier\n");
    const std::optional<TFileId> before = FileIdOf(file);
    EXPECT_EQ(ShellWtReport(c.arguments), c.status) << ReadAll(err);
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.substr(0, c.begins.size()), c.begins) << text;
    EXPECT_NE(text.find(c.holds, c.begins.size()), std::string::npos) << text;
    EXPECT_EQ(FileIdOf(file), before) << "the file was replaced";
    if (!c.error.empty()) {
      EXPECT_EQ(ReadAll(err), c.error);
    }
    const std::vector<std::string> left = FilesIn(dir.Path());
    EXPECT_TRUE(std::all_of(left.begin(), left.end(),
                            [](const std::string& name) { return name[0] != '.'; }))
        << "a new file was left";
  }
  // The messages through the standard error (the last case) come whole, after the report's
  // first lines.
  const std::string log = ReadAll(file);
  EXPECT_LT(log.find("\nreport: kind 0 "), log.find("\n0\t"));
  EXPECT_LT(log.find("\n0\t"), log.find("\npeak memory: "));

  // The database, or another one, behind a descriptor: refused before anything is written.
  const std::string other = dir.File("other.db");
  std::filesystem::copy_file(Database(), other);
  const std::string bytes = ReadAll(other);
  EXPECT_EQ(ShellWtReport(run + "--csv /dev/stdout >>" + other + " 2>" + err), kExitUsage);
  EXPECT_EQ(ReadAll(err), "wt-report: --csv /dev/stdout is an SQLite database, not a file\n");
  EXPECT_EQ(ShellWtReport("--db " + other +
                          " --kind 0 --from 2026-03-02 --to 2026-03-02 --messages /dev/fd/4 4>>" +
                          other + " 2>" + err),
            kExitUsage);
  EXPECT_EQ(ReadAll(err), "wt-report: --messages /dev/fd/4 is the database " + other + "\n");
  EXPECT_TRUE(ReadAll(other) == bytes) << "the database was written";

  // A descriptor the caller left closed is not open, though an output named before it opens its
  // folder under that very number: nothing is written.
  const std::string csv = dir.File("out.csv");
  EXPECT_EQ(ShellWtReport(run + "--csv " + csv + " --messages /dev/fd/3 3>&- 2>" + err),
            kExitFailed);
  EXPECT_EQ(ReadAll(err),
            "wt-report: cannot write /dev/fd/3: " + std::string(std::strerror(EBADF)) + "\n");
  EXPECT_FALSE(std::filesystem::exists(csv));
  const std::vector<std::string> left = FilesIn(dir.Path());
  EXPECT_TRUE(std::all_of(left.begin(), left.end(),
                          [](const std::string& name) { return name[0] != '.'; }))
      << "a new file was left";
}
