// The connect sequence built without the main window, against the stand-in server: the whole
// sequence on the demo organisation with what it tells on its way, the statements it sends, the
// lists it loads (beside wt-report's from the same database), each failing stage, an unreachable
// server, a refused password, the version check, and the way back (disconnect, a lost link, the
// server's event 10) with what the protocol says of it and what the sequence tells. What the
// frame makes of it is in FrameConnectionTest.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <map>
#include <set>

#include "app/connect/ConnectSequence.h"
#include "common/DemoDomain.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ClientStrings.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/connect/ConnectTestSupport.h"
#include "tests/reports/ReportTestSupport.h"

namespace app {
namespace {

using testserver::VersionInfo;

// The server's answer to the version request, or none.
testserver::RequestHandler VersionReply(int32_t kind, std::vector<uint8_t> payload) {
  return [=](const testserver::Request&) {
    return std::vector<client::TQPacket>{testserver::MakeReply(kind, payload)};
  };
}

std::set<int32_t> Ids(const model::TEmployeeList& employees) {
  std::set<int32_t> ids;
  for (const auto& e : employees) ids.insert(e->ID);
  return ids;
}

class ConnectSequence : public SequenceTest {
 protected:
  // A calculated report over the employees for the two days up to yesterday, through the
  // sequence's command; the harness keeps its events and its window.
  void RunLastTwoDays(reporttest::Harness& h, reporttest::TTestCalculatedReport& report,
                      const model::TEmployeeList& employees) {
    h.Wire(report);
    report.Domain = &Domain();
    report.QDBCommand = &sequence->QDBCommand();
    report.Params = &params;
    report.ReportEmployees = employees;
    report.TardinessThreshold = 0;
    report.OvertimeThreshold = 0;
    const platform::TDateTime yesterday = platform::Today() - 1;
    report.SetPeriod(yesterday - 1, yesterday);
    report.Execute();
  }
};

TEST_F(ConnectSequence, TheWholeSequenceFillsTheListsOfTheOperatorsCompany) {
  auto server = DemoServer();
  const std::string company = AdminCompany(*server);
  ASSERT_FALSE(company.empty());
  LoginAnswerer login({std::string(testserver::kDemoAdminPassword)});
  Connect(*server);

  // What the program should hold, read straight from the database: the loader's rules, and the
  // operator's company.
  model::TDomain expected;
  testcommon::LoadDomain(server->Engine().Handle(), expected);
  std::set<int32_t> expectedIds;
  for (const auto& e : expected.Employees)
    if (e->Company == company) expectedIds.insert(e->ID);

  const model::TDomain& d = Domain();
  EXPECT_EQ(Ids(d.Employees), expectedIds);
  for (const auto& e : d.Employees) EXPECT_EQ(e->Company, company) << e->FIO;
  ASSERT_EQ(d.TimeWindows.Count(), expected.TimeWindows.Count());
  for (int i = 0; i < d.TimeWindows.Count(); ++i) {
    EXPECT_EQ(d.TimeWindows.Items(i).ID, expected.TimeWindows.Items(i).ID);
    EXPECT_EQ(d.TimeWindows.Items(i).Count(), expected.TimeWindows.Items(i).Count());
    EXPECT_EQ(d.TimeWindows.Items(i).Calendar, expected.TimeWindows.Items(i).Calendar);
  }
  ASSERT_EQ(d.AccessGroups.Count(), expected.AccessGroups.Count());
  for (int i = 0; i < d.AccessGroups.Count(); ++i)
    EXPECT_EQ(d.AccessGroups.Items(i).Zones.Count(), expected.AccessGroups.Items(i).Zones.Count())
        << d.AccessGroups.Items(i).Name;
  EXPECT_TRUE(d.AccessGroups.Items(0).Zones.Empty()) << "group 1 gets no zones";

  // The departments of the company, after the item for all of them; the people list shows all.
  std::set<std::string> departments;
  testcommon::detail::ForEachRow(
      server->Engine().Handle(),
      ("SELECT DISTINCT D.NAME FROM PDIVISION D JOIN PLIST P ON P.SECTION = D.ID WHERE "
       "P.COMPANY = '" + company + "'").c_str(),
      [&](sqlite3_stmt* s) { departments.insert(testcommon::detail::Text(s, 0)); });
  // The domain's departments are the company's, in the server's order.
  std::set<std::string> loaded;
  for (const auto& department : d.Departments) loaded.insert(department.Name);
  EXPECT_EQ(d.Departments.size(), departments.size());
  EXPECT_EQ(loaded, departments);

  // The connected state, and what the sequence told on its way, in order: the server with its
  // version, each stage, the operator.
  EXPECT_TRUE(params.GetConnected());
  EXPECT_TRUE(params.Authorized);
  EXPECT_FALSE(sequence->Connecting());
  EXPECT_EQ(ToldButLinkUp(),
            (std::vector<std::string>{"running", "server СЕРВЕР: 127.0.0.1 (STD 1.0.31)", "stage 0",
                                      "operator " + std::string(res::kRightsFull) +
                                          " | ФИРМА: " + company,
                                      "another operator", "stage 1", "stage 2", "stage 3",
                                      "stage 4", "stage 5", "stage 6", "stage 7", "stage 8",
                                      "connected", "ended"}));
  EXPECT_EQ(Told("link up"), 1u);
  EXPECT_EQ(bar.Max, 9);
  EXPECT_EQ(bar.Steps, 9);
  EXPECT_FALSE(bar.Visible);

  // The protocol names the operator and each employee left out.
  const auto texts = ProtocolTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts[0].starts_with("Пользователь авторизирован как ")) << texts[0];
  EXPECT_TRUE(texts[0].ends_with(" c полными правами")) << texts[0];
  const auto skipped = std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
    return t.ends_with(". Сотрудник игнорируется");
  });
  EXPECT_GE(skipped, 1);
}

// The one place that holds the connect sequence's statements as the server receives them.
TEST_F(ConnectSequence, SendsItsStatementsInOrder) {
  auto server = DemoServer();
  const std::string company = AdminCompany(*server);
  LoginAnswerer login({std::string(testserver::kDemoAdminPassword)});
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());

  std::vector<std::string> sent;
  for (const auto& s : server->Engine().Recorder().Snapshot()) sent.push_back(s.sql);
  const std::vector<std::string> expected = {
      "SELECT DISTINCT * FROM SYSPARAM WHERE ID = 201\r\n",
      "SELECT PMARK.CODE, PMARK.CONFIG, PMARK.OWNER, PMARK.START, PMARK.FINISH, (PLIST.NAME || \" "
      "\" || CAST(PLIST.FIRSTNAME AS CHAR(1)) || \". \" || CAST(PLIST.MIDNAME AS CHAR(1)) || \".\") "
      "AS FIO, PLIST.COMPANY FROM PMARK, PLIST WHERE (PMARK.TYPE = 1) AND PMARK.OWNER = PLIST.ID "
      "\r\n",
      "SELECT DISTINCT * FROM REASON WHERE TRUE = FALSE\r\n",
      "SELECT DISTINCT ID, NAME, CALENDAR FROM \"TIME.DB\" ORDER BY ID\r\n",
      "SELECT DISTINCT TIMEID, NUM, START, FINISH, DAYS FROM TIMECONT ORDER BY TIMEID, START\r\n",
      "SELECT DISTINCT ID, NAME FROM Groups ORDER BY ID\r\n",
      "SELECT DISTINCT Groups.ID, GrAccess.TimeID, AccessZone.Name, \"AccessZone\".\"Index\" From "
      "Groups, GrAccess, AccessZone WHERE (Groups.ID = GrAccess.GroupID) AND (GrAccess.Type = 1) "
      "And ((GrAccess.DoorID = AccessZone.ID) OR (GrAccess.DoorID = 0)) ORDER BY Groups.ID\r\n",
      "SELECT DISTINCT NAME, ID, GROUPID FROM PDIVISION, PLIST WHERE (PLIST.SECTION = "
      "PDIVISION.ID) \r\nAND (PLIST.COMPANY = :COMPANY)\r\n",
      "SELECT DISTINCT PL.TABNUMBER, (PL.NAME || \" \" || CAST(PL.FIRSTNAME AS CHAR(1)) || \". \" "
      "|| CAST(PL.MIDNAME AS CHAR(1)) || \".\") AS FIO, (PL.NAME || \" \" || PL.FIRSTNAME|| \" \" "
      "|| PL.MIDNAME) AS FULLFIO, PL.SCHEDULE, PL.SECTION, PL.ID, PL.SPACK, PL.COMPANY,  PD.NAME "
      "AS DEPNAME FROM PLIST AS PL, PDIVISION AS PD WHERE (PL.SECTION = PD.ID) AND (PL.COMPANY = "
      ":COMPANY)  ORDER BY FIO\r\n",
  };
  EXPECT_EQ(sent, expected);
  const auto snapshot = server->Engine().Recorder().Snapshot();
  for (size_t i : {size_t{7}, size_t{8}}) {
    ASSERT_EQ(snapshot.at(i).params.size(), 1u);
    EXPECT_EQ(snapshot.at(i).params[0].type, platform::ftString);
    EXPECT_EQ(snapshot.at(i).params[0].bytes, company);
  }
}

// A short calendar gives the days it holds; the others read by the Monday rule, and the protocol
// says so once for each such window: for 2 bytes and for 191, not for the whole 192 of the rest.
TEST_F(ConnectSequence, AShortCalendarGivesTheDaysItHoldsAndLeavesTheRest) {
  auto server = OpenServer();
  // 0xF3: 1 January type 4, 2 January type 16; 0x10: 3 January type 1, 4 January type 2.
  server->Exec("UPDATE \"TIME.DB\" SET CALENDAR = X'F310' WHERE ID = 1");
  server->Exec("UPDATE \"TIME.DB\" SET CALENDAR = substr(CALENDAR, 1, 191) WHERE ID = 3");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  const int index = Domain().TimeWindows.IndexOfID(1);
  ASSERT_GE(index, 0);
  const auto& calendar = Domain().TimeWindows.Items(index).Calendar;
  EXPECT_EQ(calendar[0], 3);
  EXPECT_EQ(calendar[1], 15);
  EXPECT_EQ(calendar[2], 0);
  EXPECT_EQ(calendar[3], 1);
  EXPECT_TRUE(std::all_of(calendar.begin() + 4, calendar.end(), [](uint8_t v) { return v == 0; }));

  const auto texts = ProtocolTexts();
  std::vector<std::string> warnings;
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(warnings), [](const std::string& t) {
    return t.find("календар") != t.npos || t.find("Календар") != t.npos;
  });
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Календарь временного окна \"Пятидневка 9:00-18:00, обед 13:00-14:00\" неполон: "
                "дни, которых в нём нет, считаются по правилу понедельника",
                "Календарь временного окна \"Пятидневка 8:00-17:00, суббота 9:00-14:00\" "
                "неполон: дни, которых в нём нет, считаются по правилу понедельника"}));
}

// A window kept without a calendar reads every date by its Monday rule, and the protocol says
// so once for each such window; a window without intervals is not kept and says nothing.
TEST_F(ConnectSequence, AWindowWithoutACalendarIsKeptAndSaysSo) {
  auto server = OpenServer();
  server->Exec("UPDATE \"TIME.DB\" SET CALENDAR = NULL WHERE ID IN (1, 5)");
  server->Exec("UPDATE \"TIME.DB\" SET CALENDAR = X'' WHERE ID = 3");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());

  for (int32_t id : {1, 3}) {
    const int index = Domain().TimeWindows.IndexOfID(id);
    ASSERT_GE(index, 0) << id;
    const auto& calendar = Domain().TimeWindows.Items(index).Calendar;
    EXPECT_TRUE(std::all_of(calendar.begin(), calendar.end(), [](uint8_t v) { return v == 0; }));
  }
  EXPECT_EQ(Domain().TimeWindows.IndexOfID(5), -1);
  const auto texts = ProtocolTexts();
  std::vector<std::string> warnings;
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(warnings),
               [](const std::string& t) { return t.find("не имеет календаря") != t.npos; });
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Временное окно \"Пятидневка 9:00-18:00, обед 13:00-14:00\" не имеет календаря: "
                "все дни считаются по правилу понедельника",
                "Временное окно \"Пятидневка 8:00-17:00, суббота 9:00-14:00\" не имеет "
                "календаря: все дни считаются по правилу понедельника"}));
}

// An employee with no schedule of their own in a department without one is left out, and the
// protocol says so in one sentence: a short name's final period ends it, with none added.
// (The demo's own Дмитриева Е. Е., in a department whose group is -1, is named so too: the
// employee moved here bears a name the demo does not hold.)
TEST_F(ConnectSequence, AnEmployeeWithoutAScheduleIsNamedInOneSentence) {
  auto server = OpenServer();
  server->Exec("INSERT INTO PDIVISION (ID, NAME, GROUPID) VALUES (900, 'Без графика', NULL)");
  server->Exec("UPDATE PLIST SET NAME = 'Ершова', FIRSTNAME = 'Елена', MIDNAME = 'Егоровна', "
               "SCHEDULE = NULL, SECTION = 900 WHERE ID = (SELECT MIN(ID) FROM PLIST)");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  const auto texts = ProtocolTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "Невозможно получить расписание для Ершова Е. Е. Сотрудник игнорируется"),
            1)
      << testing::PrintToString(texts);
  for (int i = 0; i < Domain().Employees.Count(); ++i)
    EXPECT_NE(Domain().Employees.Items(i).FIO, "Ершова Е. Е.");
}

// A department whose GROUPID is NULL has no group, also where an access group 0 with zones
// exists: its employee without a schedule is left out with the first message, and the one with
// SCHEDULE 0 (his department's group, which is none) with the second; neither is listed under
// group 0.
TEST_F(ConnectSequence, ADepartmentWithoutAGroupIsNotGroupZero) {
  auto server = OpenServer();
  server->Exec("INSERT INTO Groups (ID, NAME) VALUES (0, 'Нулевая')");
  server->Exec("INSERT INTO GrAccess (GroupID, TimeID, Type, DoorID) VALUES (0, 1, 1, 101)");
  server->Exec("INSERT INTO PDIVISION (ID, NAME, GROUPID) VALUES (900, 'Без графика', NULL)");
  server->Exec("UPDATE PLIST SET NAME = 'Ершова', FIRSTNAME = 'Елена', MIDNAME = 'Егоровна', "
               "SCHEDULE = NULL, SECTION = 900 WHERE ID = (SELECT MIN(ID) FROM PLIST)");
  server->Exec("UPDATE PLIST SET NAME = 'Ершов', FIRSTNAME = 'Олег', MIDNAME = 'Ильич', "
               "SCHEDULE = 0, SECTION = 900 WHERE ID = (SELECT MAX(ID) FROM PLIST)");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  ASSERT_GE(Domain().AccessGroups.IndexOfID(0), 0);
  EXPECT_FALSE(Domain().AccessGroups.Items(Domain().AccessGroups.IndexOfID(0)).Zones.Empty());
  const auto texts = ProtocolTexts();
  for (const std::string& text : {platform::Format(res::kEmployeeWithoutSchedule, {"Ершова Е. Е"}),
                                   platform::Format(res::kEmployeeBadSchedule, {"Ершов О. И."})})
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << testing::PrintToString(texts);
  for (int i = 0; i < Domain().Employees.Count(); ++i) {
    EXPECT_NE(Domain().Employees.Items(i).Section, 900) << Domain().Employees.Items(i).FIO;
    EXPECT_NE(Domain().Employees.Items(i).Schedule, 0) << Domain().Employees.Items(i).FIO;
  }
}

TEST_F(ConnectSequence, AFailingStageShowsItsBoxAndLeavesTheClientDeactivated) {
  struct Case {
    const char* name;
    std::function<void(testserver::StandInServer&)> breakIt;
    res::Text stage;
    std::string error;  // the box's error text, or its start when partial
    bool partial;
    bool timeWindowsLoaded;
  };
  const std::vector<Case> cases = {
      {"empty TIMECONT", [](auto& s) { s.Exec("DELETE FROM TIMECONT"); }, res::kStageTimeWindows,
       "Не смогли получить временные окна\r\nОписание ошибки:Временные окна отсутствуют", false,
       false},
      {"refused query", [](auto& s) { s.Exec("DROP TABLE GrAccess"); }, res::kStageAccessZones,
       "", true, true},
      {"server gone", [](auto& s) { CutLinksAtTheDepartments(s); }, res::kStageDepartments,
       std::string(res::kQueryAborted), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDomain();
    told.clear();
    auto server = OpenServer();
    c.breakIt(*server);
    BoxRecorder boxes;
    Connect(*server);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string prefix = platform::Format(res::kStageFailed, {c.stage, ""});
    EXPECT_EQ(boxes.boxes[0].Caption, "Контроль работоспособности");
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
    EXPECT_TRUE(boxes.boxes[0].Text.starts_with(prefix)) << boxes.boxes[0].Text;
    if (!c.partial) {
      EXPECT_EQ(boxes.boxes[0].Text, prefix + c.error);
    }
    EXPECT_FALSE(sequence->QClient().Active());
    EXPECT_FALSE(params.GetConnected());
    EXPECT_EQ(Told("ended"), 1u) << "the sequence has ended";
    EXPECT_FALSE(bar.Visible);
    EXPECT_EQ(Told("connected"), 0u);
    EXPECT_EQ(Domain().TimeWindows.Empty(), !c.timeWindowsLoaded) << "earlier stages stay loaded";
    EXPECT_TRUE(Domain().Employees.Empty());
    ASSERT_TRUE(WaitDisconnected());
    server->Server().SetFaults({});
  }
}

TEST_F(ConnectSequence, AnUnreachableServerIsGivenUpAfterSixteenWaits) {
  PointAtAGoneServer(*sequence, params);
  BoxRecorder boxes;
  sequence->ConnectExecute();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, res::kServerUnreachable);
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_FALSE(sequence->QClient().Active());
  EXPECT_EQ(told, (std::vector<std::string>{"running", "ended"}));
  EXPECT_FALSE(bar.Visible);
  EXPECT_EQ(bar.Steps, 0);
}

// A server started with a password refuses the stored one: the box says so, not that the server
// is not there, and the client is let go.
TEST_F(ConnectSequence, ARefusedPasswordIsSaidInPlaceOfAnUnreachableServer) {
  testserver::ServerOptions options;
  options.Password = "верный";
  auto server = OpenServer(options);
  params.SetUserPass("неверный");
  sequence->ConnectPollInterval = std::chrono::milliseconds(10);
  BoxRecorder boxes;
  Connect(*server);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Сервер отклонил подключение: неверный пароль");
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  EXPECT_FALSE(sequence->QClient().Active());
  EXPECT_FALSE(params.GetConnected());
  EXPECT_EQ(Told("ended"), 1u);
  EXPECT_TRUE(ToldAs("server ").empty()) << "no server to name";
  ASSERT_FALSE(server->Server().Recorded().Logins.empty());
  EXPECT_EQ(server->Server().Recorded().Logins.front().Password, "неверный");

  // With the right password the same server lets the sequence through.
  params.SetUserPass("верный");
  Connect(*server);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(params.GetConnected());
}

// A server slow to answer the login: the link is up, the sequence has asked for the version, and
// only then does the refusal come. The version request comes back without an answer, and the box
// still says that the password was refused, not that the server has no version.
TEST_F(ConnectSequence, ARefusalThatComesOnceTheLinkIsUpIsSaidToo) {
  testserver::ServerOptions options;
  options.Password = "верный";
  auto server = OpenServer(options);
  testserver::Faults slow;
  slow.LoginReplyDelay = std::chrono::milliseconds(500);
  server->Server().SetFaults(slow);
  params.SetUserPass("неверный");
  sequence->ConnectPollInterval = std::chrono::milliseconds(10);
  bool versionAsked = false;
  sequence->QDBCommand().OnBeforePost = [&] {
    versionAsked = !sequence->QClient().LoginRefused();
  };
  BoxRecorder boxes;
  Connect(*server);
  sequence->QDBCommand().OnBeforePost = nullptr;
  EXPECT_TRUE(versionAsked) << "the refusal came before the link was seen up";
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, res::kLoginRefused);
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_FALSE(sequence->QClient().Active());
  EXPECT_FALSE(params.GetConnected());
  EXPECT_TRUE(ToldAs("server ").empty()) << "no server to name";
}

TEST_F(ConnectSequence, TheServersVersionDecidesTheQuestionAndTheStatusText) {
  struct Case {
    const char* name;
    testserver::RequestHandler reply;  // none: the server's own, with the version below
    VersionInfo version;
    TBoxResult answer;
    std::string question;  // empty: none asked
    std::string status;
    bool connected;
  };
  const std::string unknown = "(??? ?.?.?\?\?)";
  const auto ask = [](const std::string& server) {
    return "Вы используете сервер " + server +
           "\r\nТребуется версия сервера с постройкой не ниже 31.\r\nПри работе с этим сервером "
           "некоторые возможности программы\r\nмогут быть недоступны, а также возможна "
           "нестабильная работа.\r\nПродолжить?";
  };
  const std::vector<Case> cases = {
      {"build 31", nullptr, {0, 1, 0, 31}, TBoxResult::No, "", "(STD 1.0.31)", true},
      {"type 1", nullptr, {1, 2, 5, 40}, TBoxResult::No, "", "(PRO 2.5.40)", true},
      {"another type", nullptr, {7, 2, 5, 40}, TBoxResult::No, "", "(??? 2.5.40)", true},
      {"build 30, yes", nullptr, {0, 3, 2, 30}, TBoxResult::Yes,
       ask("версии 3.2 (постройка 30)."), "(STD 3.2.30)", true},
      {"build 30, no", nullptr, {0, 3, 2, 30}, TBoxResult::No, ask("версии 3.2 (постройка 30)."),
       "(STD 3.2.30)", false},
      {"another kind", VersionReply(143, {0, 1, 0, 31, 0}), {}, TBoxResult::Yes,
       ask("неизвестного типа и версии."), unknown, true},
      {"too short", VersionReply(client::pkServerVersionReply, {0, 1, 0, 31}), {},
       TBoxResult::Yes, ask("неизвестного типа и версии."), unknown, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto server = OpenServer();
    if (c.reply)
      server->Server().SetRequestHandler(client::pkServerVersion, c.reply);
    else
      server->Server().SetVersion(c.version);
    BoxRecorder boxes(c.answer);
    Connect(*server);
    if (c.question.empty()) {
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].Text, c.question);
      EXPECT_EQ(boxes.boxes[0].Caption, "Контроль работоспособности");
      EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Warning);
      EXPECT_EQ(boxes.boxes[0].Buttons, TBoxButtons::YesNo);
      EXPECT_TRUE(boxes.boxes[0].DefaultNo);
    }
    EXPECT_EQ(params.GetConnected(), c.connected);
    EXPECT_EQ(sequence->QClient().Active(), c.connected);
    EXPECT_EQ(Domain().Employees.Empty(), !c.connected);
    // The server is named before the question, whatever the answer.
    EXPECT_EQ(ToldAs("server "), std::vector<std::string>{"СЕРВЕР: 127.0.0.1 " + c.status});
  }
}

TEST_F(ConnectSequence, EmployeesHeldFromBeforeAReconnectStillServeAReport) {
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  // What a report window opened now keeps: its employees, shared with the list.
  model::TEmployeeList held;
  for (int i = 0; i < 2; ++i) held.Add(Domain().Employees.ItemPtr(i));
  const model::TEmployee* before = held.ItemPtr(0).get();

  sequence->DisconnectExecute();
  ASSERT_TRUE(WaitDisconnected());
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  ASSERT_NE(Domain().Employees.ItemPtr(0).get(), before) << "the list was refilled";

  reporttest::Harness h;
  reporttest::TTestCalculatedReport report;
  RunLastTwoDays(h, report, held);
  ASSERT_NE(h.Window(), nullptr) << testing::PrintToString(h.log);
  EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "OnError"), 0);
  EXPECT_EQ(reporttest::TableRows(*h.Window()->DataSet).size(), 4u) << "two employees, two days";
  for (const auto& e : held) EXPECT_NE(e->AccessGroup(Domain().AccessGroups), nullptr) << e->FIO;
}

TEST_F(ConnectSequence, EmployeesHeldFromBeforeAReconnectKeepTheirGroupsZonesForTheReport) {
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  // Two employees of one group with zones, as a report window opened now keeps them.
  model::TEmployeeList held;
  int32_t group = -1;
  for (const auto& e : Domain().Employees) {
    const auto g = e->AccessGroup(Domain().AccessGroups);
    if (!g || g->Zones.Empty() || (group != -1 && g->ID != group)) continue;
    group = g->ID;
    held.Add(e);
    if (held.Count() == 2) break;
  }
  ASSERT_EQ(held.Count(), 2);

  // The day values of a report over these employees for the last two days.
  const auto dayValues = [&](const model::TEmployeeList& employees) {
    reporttest::Harness h;
    reporttest::TTestCalculatedReport report;
    RunLastTwoDays(h, report, employees);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "OnError"), 0);
    return report.DayValues;
  };
  const std::vector<reports::TDayValues> before = dayValues(held);
  ASSERT_EQ(before.size(), 4u) << "two employees, two days";

  // Meanwhile the group's zones are put under the round-the-clock window on the server.
  const int32_t oldWindow = held.Items(0).AccessGroup(Domain().AccessGroups)->Zones.Items(0).TimeID;
  const int32_t newWindow = 4;
  ASSERT_NE(oldWindow, newWindow);
  sequence->DisconnectExecute();
  ASSERT_TRUE(WaitDisconnected());
  server->Exec("UPDATE GrAccess SET TimeID = " + std::to_string(newWindow) +
               " WHERE GroupID = " + std::to_string(group));
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  const int now = Domain().AccessGroups.IndexOfID(group);
  ASSERT_GE(now, 0);
  EXPECT_EQ(Domain().AccessGroups.Items(now).Zones.Items(0).TimeID, newWindow);

  // The held employees still have the group they were computed with; the report over them gives
  // the same days, while the same people as loaded now give other days.
  for (const auto& e : held)
    EXPECT_EQ(e->AccessGroup(Domain().AccessGroups)->Zones.Items(0).TimeID, oldWindow) << e->FIO;
  EXPECT_EQ(dayValues(held), before);
  model::TEmployeeList reloaded;
  for (const auto& e : held)
    for (const auto& n : Domain().Employees)
      if (n->ID == e->ID) reloaded.Add(n);
  ASSERT_EQ(reloaded.Count(), 2);
  EXPECT_NE(dayValues(reloaded), before) << "the group's zones decide the days";
}

// A link lost while the program is idle says so in one error line of the protocol, with the
// reason: the client's own error texts (every link of the connection may report the same one),
// or, when the client let a silent server go, that the server does not answer.
TEST_F(ConnectSequence, ALostLinkPutsOneErrorLineWithTheReasonIntoTheProtocol) {
  enum class How { Stop, Cut, Silent };
  struct Case {
    const char* name;
    How how;
  };
  for (const Case& c : {Case{"the server stops", How::Stop}, Case{"the server cuts the link", How::Cut},
                        Case{"the server falls silent", How::Silent}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Seconds of the keep-alive and the silence check are 50 ms here: silence is seen in 1 s.
    sequence->QClient().SetTiming({std::chrono::milliseconds(20), std::chrono::milliseconds(5),
                                   std::chrono::milliseconds(50)});
    auto server = OpenServer();
    Connect(*server);
    ASSERT_TRUE(params.GetConnected());
    // What the client itself reports, passed on to the program.
    std::vector<std::string> reported;
    const auto programs = sequence->QClient().OnError;
    sequence->QClient().OnError = [&](client::TQClient& sender, const std::string& text) {
      if (std::find(reported.begin(), reported.end(), text) == reported.end())
        reported.push_back(text);
      programs(sender, text);
    };
    const size_t before = protocol.Lines.size();
    switch (c.how) {
      case How::Stop:
        server->Server().Stop();
        break;
      case How::Cut:
        server->Server().SetFaults(CutLinks());
        break;
      case How::Silent: {
        testserver::Faults silent;
        silent.Silent = true;
        server->Server().SetFaults(silent);
        break;
      }
    }
    ASSERT_TRUE(WaitDisconnected());
    ProcessPending();
    std::string reason;
    for (const std::string& text : reported)
      reason += (reason.empty() ? "" : std::string(res::kLinkReasonSeparator)) + text;
    if (c.how == How::Silent) {
      EXPECT_TRUE(reported.empty()) << testing::PrintToString(reported);
      reason = res::kLinkSilent;
    } else {
      EXPECT_FALSE(reported.empty()) << "a link that breaks is an error of the client";
    }
    std::vector<std::string> errors;
    for (size_t i = before; i < protocol.Lines.size(); ++i)
      if (protocol.Lines[i].Kind == mkError) errors.push_back(protocol.Lines[i].Text);
    EXPECT_EQ(errors, std::vector<std::string>{platform::Format(res::kLinkLost, {reason})});
    if (c.how == How::Silent) {
      EXPECT_EQ(errors, std::vector<std::string>{"Связь с сервером потеряна: сервер не отвечает"});
    }
    // The loss is told once, after its line, for the frame's sound and status text.
    EXPECT_EQ(Told("link lost while connected"), 1u);
    EXPECT_EQ(Told("link lost"), 0u);
    EXPECT_EQ(told.back(), "disconnected");
  }
}

// An error the client reports without losing the link (here: server events it has no room for)
// reaches the protocol as an error line of its own, and the program stays connected.
TEST_F(ConnectSequence, TheClientsOwnErrorReportsGoIntoTheProtocol) {
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  sequence->QClient().SetEventBacklogLimits({0, 0});  // no room: every event is dropped
  const auto sessions = server->Server().Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const size_t before = protocol.Lines.size();
  ASSERT_TRUE(server->Server().PushEvent(sessions[0], 777));  // a kind the program ignores
  // How many were dropped depends on what else the server sent meanwhile (it answers keep-alives
  // with packets the client takes for events too).
  const std::string line =
      "Ошибка связи с сервером: Очередь событий сервера переполнена, пропущено событий: ";
  const auto errorLines = [&] {
    std::vector<std::string> lines;
    for (size_t i = before; i < protocol.Lines.size(); ++i)
      if (protocol.Lines[i].Kind == mkError) lines.push_back(protocol.Lines[i].Text);
    return lines;
  };
  ASSERT_TRUE(WaitFor([&] { return !errorLines().empty(); }));
  for (const std::string& text : errorLines()) EXPECT_EQ(text.rfind(line, 0), 0u) << text;
  EXPECT_TRUE(params.GetConnected());
  EXPECT_TRUE(sequence->QClient().Active());
}

// The way back is told by signals: a disconnect first says that the program lets the link go and
// then, with the client's notice, that it is disconnected; the server's event 10 puts its line in
// the protocol and lets go; a lost link is told (for the frame's sound and status text) after the
// protocol's line on it. Only a lost link is a loss.
TEST_F(ConnectSequence, TheWayBackIsToldBySignals) {
  using How = TWayBack;
  struct Case {
    const char* name;
    How how;
    std::vector<std::string> told;
  };
  for (const Case& c :
       {Case{"disconnect", How::Disconnect, {"disconnecting", "disconnected"}},
        Case{"event 10", How::Event10, {"disconnected"}},
        Case{"lost link", How::LostLink, {"link lost while connected", "disconnected"}}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto server = OpenServer();
    Connect(*server);
    ASSERT_TRUE(params.GetConnected());
    told.clear();
    const size_t lines = protocol.Lines.size();
    if (c.how == How::Disconnect) {
      sequence->DisconnectExecute();
      EXPECT_FALSE(params.GetConnected()) << "at once";
      EXPECT_EQ(told, std::vector<std::string>{"disconnecting"}) << "at once";
    }
    ServerLetsGo(*server, c.how);
    ASSERT_TRUE(WaitDisconnected());
    ProcessPending();
    EXPECT_EQ(told, c.told);
    if (c.how == How::Event10) {
      ASSERT_GT(protocol.Lines.size(), lines);
      EXPECT_EQ(protocol.Lines[lines].Kind, mkError);
      EXPECT_EQ(protocol.Lines[lines].Text, "На сервере сменили параметры базы данных");
    }
    if (c.how == How::Disconnect) {
      EXPECT_EQ(protocol.Lines.size(), lines) << "nothing to tell";
    }
    EXPECT_FALSE(Domain().Employees.Empty()) << "the lists stay until the next connect";
  }
}

}  // namespace
}  // namespace app
