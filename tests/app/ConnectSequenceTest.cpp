// The connect action against the stand-in server: the whole sequence on the demo organisation,
// the statements it sends, the domain it loads beside wt-report's from the same database, each
// failing stage, an unreachable server, the version check, and the way back (disconnect, a lost link, the server's event 10) with what the protocol says of it and
// the child windows kept as they were over a reconnect.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

#include "app/common/MdiChildForm.h"
#include "app/connect/ConnectSequence.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/MainActions.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/HLImage.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "common/DemoDomain.h"
#include "common/TempDir.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ClientStrings.h"
#include "wtreport/ReportRunner.h"
#include "tests/app/ConnectTestSupport.h"
#include "tests/app/WindowProbes.h"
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

// The server cuts every packet it writes from now on and closes the link.
testserver::Faults CutLinks() {
  testserver::Faults faults;
  faults.CloseAfterBytes = 0;
  return faults;
}

// A server that asks for no login.
std::unique_ptr<testserver::StandInServer> OpenServer(testserver::ServerOptions options = {}) {
  auto server = DemoServer(std::move(options));
  server->Exec("UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201");
  return server;
}

std::string AdminCompany(testserver::StandInServer& server) {
  std::string company;
  testcommon::detail::ForEachRow(
      server.Engine().Handle(),
      "SELECT COMPANY FROM PLIST WHERE ID = (SELECT OWNER FROM PMARK WHERE CONFIG = 2048)",
      [&](sqlite3_stmt* s) { company = testcommon::detail::Text(s, 0); });
  return company;
}

std::set<int32_t> Ids(const model::TEmployeeList& employees) {
  std::set<int32_t> ids;
  for (const auto& e : employees) ids.insert(e->ID);
  return ids;
}

class ConnectSequence : public ConnectTest {
 protected:
  // The window's server is an address whose server has gone; the window looks for it quickly.
  void PointAtAnAddressNobodyListensOn() {
    std::string address;
    {
      testserver::StandInServer gone;
      address = gone.Address();
    }
    w->Connection().ConnectPollInterval = std::chrono::milliseconds(10);
    w->ProgramParams().SetServerName(address);
  }

  // A calculated report over the employees for the two days up to yesterday, through the
  // window's command; the harness keeps its events and its window.
  void RunLastTwoDays(reporttest::Harness& h, reporttest::TTestCalculatedReport& report,
                      const model::TEmployeeList& employees) {
    h.Wire(report);
    report.Domain = &Domain();
    report.QDBCommand = &w->Connection().QDBCommand();
    report.Params = &w->ProgramParams();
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
  ASSERT_EQ(DeptsList(w->ParamsPanel())->count(), static_cast<int>(departments.size()) + 1);
  EXPECT_EQ(DeptsList(w->ParamsPanel())->itemText(0).toStdString(), res::kAllDepartments);
  EXPECT_EQ(DeptsList(w->ParamsPanel())->currentIndex(), 0);
  for (int i = 1; i < DeptsList(w->ParamsPanel())->count(); ++i)
    EXPECT_EQ(departments.count(DeptsList(w->ParamsPanel())->itemText(i).toStdString()), 1u);
  // They are the domain's, in its order, and the chosen item is the domain's department.
  ASSERT_EQ(d.Departments.size(), departments.size());
  for (size_t i = 0; i < d.Departments.size(); ++i) {
    EXPECT_EQ(DeptsList(w->ParamsPanel())->itemText(static_cast<int>(i) + 1).toStdString(),
              d.Departments[i].Name);
  }
  EXPECT_EQ(w->ParamsPanel()->SelectedDivision(), nullptr);
  DeptsList(w->ParamsPanel())->setCurrentIndex(2);
  EXPECT_EQ(w->ParamsPanel()->SelectedDivision(), &d.Departments[1]);
  DeptsList(w->ParamsPanel())->setCurrentIndex(0);
  EXPECT_EQ(PeoplesList(w->ParamsPanel())->topLevelItemCount(), d.Employees.Count());

  // The connected state.
  EXPECT_TRUE(w->ProgramParams().GetConnected());
  EXPECT_TRUE(w->ProgramParams().Authorized);
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_TRUE(HideShowPanelImage(w->ParamsPanel())->isEnabled());
  EXPECT_TRUE(w->menuBar()->isEnabled());
  EXPECT_TRUE(w->ReportParamsToolBar()->features() & QDockWidget::DockWidgetFloatable);
  EXPECT_FALSE(w->Actions().ActionConnectToServer->isEnabled());
  EXPECT_TRUE(w->Actions().ActionDisconnectFromServer->isEnabled());
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spRights).toStdString(),
            res::kRightsFull);
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spCompany).toStdString(),
            "ФИРМА: " + company);
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).toStdString(),
            "СЕРВЕР: 127.0.0.1 (STD 1.0.31)");
  EXPECT_EQ(bar.Max, 9);
  EXPECT_EQ(bar.Steps, 9);
  EXPECT_FALSE(bar.Visible);

  // The protocol names the operator and each employee left out; its window lies along the
  // bottom of the MDI area.
  const auto texts = ProtocolTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts[0].starts_with("Пользователь авторизирован как ")) << texts[0];
  EXPECT_TRUE(texts[0].ends_with(" c полными правами")) << texts[0];
  const auto skipped = std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
    return t.ends_with(". Сотрудник игнорируется");
  });
  EXPECT_GE(skipped, 1);
  const QRect area = w->MdiArea()->viewport()->rect();
  EXPECT_EQ(w->Protocol().ProtocolWindow()->geometry(),
            QRect(0, area.height() - 150, area.width(), 150));
}

// The one place that holds the connect sequence's statements as the server receives them.
TEST_F(ConnectSequence, SendsItsStatementsInOrder) {
  auto server = DemoServer();
  const std::string company = AdminCompany(*server);
  LoginAnswerer login({std::string(testserver::kDemoAdminPassword)});
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());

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
  ASSERT_TRUE(w->ProgramParams().GetConnected());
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
  ASSERT_TRUE(w->ProgramParams().GetConnected());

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
  ASSERT_TRUE(w->ProgramParams().GetConnected());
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
  ASSERT_TRUE(w->ProgramParams().GetConnected());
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

// The desktop and wt-report load one database through the one loader. The server asks for no
// login, so the desktop, like wt-report, loads the whole organisation: its domain once connected
// is wt-report's at the start of its run, value for value and in the same order. At each level
// of the protocol, the lines the desktop's protocol shows of the loading (an employee left out, a
// window without a calendar) are the first lines of wt-report's messages.
TEST_F(ConnectSequence, TheDesktopAndWtReportLoadOneDatabaseAlike) {
  testcommon::TempDir dir("one-loader");
  const std::string database = dir.File("demo.db");
  testserver::DemoOptions demo;
  demo.Employees = 40;
  demo.Days = 2;
  demo.From = platform::Today() - demo.Days;
  testserver::WriteDemoDatabase(database, demo);
  {
    testserver::StandInServer server(database, false);
    server.Exec("UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201");
    server.Exec("UPDATE \"TIME.DB\" SET CALENDAR = NULL WHERE ID = 3");
  }
  for (uint8_t level : {0, 2}) {
    SCOPED_TRACE("level " + std::to_string(level));
    w->ProgramParams().SetMessagesLevel(level);
    std::vector<std::string> desktop, shown;
    {
      testserver::StandInServer server(database, false);
      const TFormProtocol* protocol = w->Protocol().ProtocolWindow();
      const int before = protocol ? protocol->LineCount() : 0;
      Connect(server);
      ASSERT_TRUE(w->ProgramParams().GetConnected());
      desktop = testcommon::DescribeDomain(Domain());
      protocol = w->Protocol().ProtocolWindow();
      ASSERT_NE(protocol, nullptr);
      for (int i = before; i < protocol->LineCount(); ++i)
        shown.push_back(std::to_string(LineKind(protocol, i)) + "\t" + LineText(protocol, i));
      w->Connection().DisconnectExecute();
      ASSERT_TRUE(WaitDisconnected());
    }
    // Before the loading the sequence says that nobody logged in; the rest is the loading's.
    if (level == 0) {
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.front(), "1\t" + std::string(res::kStartedWithoutLogin));
      shown.erase(shown.begin());
      EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                              [](const std::string& l) { return l.starts_with("1\t"); }),
                1)
          << "the window without a calendar";
    }
    EXPECT_GT(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& l) { return l.starts_with("2\t"); }),
              0)
        << "the demo's staff left out";

    wtreport::TRunOptions o;
    o.Database = database;
    o.Kind = 7;
    o.From = o.To = demo.From;
    o.Options = {{"MessagesLevel", level}};
    o.MessagesPath = dir.File("messages.txt");
    std::vector<std::string> engine;
    wtreport::TRunHooks hooks;
    hooks.OnMark = [&](wtreport::TRunMark mark, reports::TReport& report) {
      if (mark == wtreport::TRunMark::Start) engine = testcommon::DescribeDomain(*report.Domain);
    };
    std::ostringstream log;
    ASSERT_EQ(wtreport::Run(o, log, hooks), wtreport::kExitOk) << log.str();
    EXPECT_EQ(engine, desktop);
    std::vector<std::string> messages;
    std::ifstream lines(o.MessagesPath);
    for (std::string line; messages.size() < shown.size() && std::getline(lines, line);)
      messages.push_back(line);
    EXPECT_EQ(messages, shown);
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
      {"server gone",
       [](testserver::StandInServer& s) {
         // The link drops on the way to the departments' answer.
         s.Server().SetRequestHandler(client::pkQuery, [&s](const testserver::Request& r) {
           const auto payload = r.Packet.Payload();
           const std::string text(payload.begin(), payload.end());
           if (text.find("PDIVISION, PLIST") != std::string::npos)
             s.Server().SetFaults(CutLinks());
           return testserver::QueryReplyPackets(s.Engine(), payload);
         });
       },
       res::kStageDepartments, std::string(res::kQueryAborted), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDomain();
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
    EXPECT_FALSE(w->Connection().QClient().Active());
    EXPECT_FALSE(w->ProgramParams().GetConnected());
    EXPECT_TRUE(w->menuBar()->isEnabled());
    EXPECT_FALSE(bar.Visible);
    EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
    EXPECT_EQ(Domain().TimeWindows.Empty(), !c.timeWindowsLoaded) << "earlier stages stay loaded";
    EXPECT_TRUE(Domain().Employees.Empty());
    ASSERT_TRUE(WaitDisconnected());
    server->Server().SetFaults({});
  }
}

TEST_F(ConnectSequence, AnUnreachableServerIsGivenUpAfterSixteenWaits) {
  PointAtAnAddressNobodyListensOn();
  BoxRecorder boxes;
  w->Actions().ActionConnectToServer->trigger();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, res::kServerUnreachable);
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_FALSE(w->Connection().QClient().Active());
  EXPECT_TRUE(w->menuBar()->isEnabled());
  EXPECT_FALSE(bar.Visible);
  EXPECT_EQ(bar.Steps, 0);
  EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).isEmpty());
}

// A server started with a password refuses the stored one: the box says so, not that the server
// is not there, and the client is let go.
TEST_F(ConnectSequence, ARefusedPasswordIsSaidInPlaceOfAnUnreachableServer) {
  testserver::ServerOptions options;
  options.Password = "верный";
  auto server = OpenServer(options);
  w->ProgramParams().SetUserPass("неверный");
  w->Connection().ConnectPollInterval = std::chrono::milliseconds(10);
  BoxRecorder boxes;
  Connect(*server);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Сервер отклонил подключение: неверный пароль");
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  EXPECT_FALSE(w->Connection().QClient().Active());
  EXPECT_FALSE(w->ProgramParams().GetConnected());
  EXPECT_TRUE(w->menuBar()->isEnabled());
  EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).isEmpty());
  ASSERT_FALSE(server->Server().Recorded().Logins.empty());
  EXPECT_EQ(server->Server().Recorded().Logins.front().Password, "неверный");

  // With the right password the same server lets the sequence through.
  w->ProgramParams().SetUserPass("верный");
  Connect(*server);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(w->ProgramParams().GetConnected());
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
  w->ProgramParams().SetUserPass("неверный");
  w->Connection().ConnectPollInterval = std::chrono::milliseconds(10);
  bool versionAsked = false;
  w->Connection().QDBCommand().OnBeforePost = [&] {
    versionAsked = !w->Connection().QClient().LoginRefused();
  };
  BoxRecorder boxes;
  Connect(*server);
  w->Connection().QDBCommand().OnBeforePost = nullptr;
  EXPECT_TRUE(versionAsked) << "the refusal came before the link was seen up";
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, res::kLoginRefused);
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_FALSE(w->Connection().QClient().Active());
  EXPECT_FALSE(w->ProgramParams().GetConnected());
  EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).isEmpty());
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
    w.reset();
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
    EXPECT_EQ(w->ProgramParams().GetConnected(), c.connected);
    EXPECT_EQ(w->Connection().QClient().Active(), c.connected);
    EXPECT_EQ(Domain().Employees.Empty(), !c.connected);
    if (c.connected) {
      EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).toStdString(),
                "СЕРВЕР: 127.0.0.1 " + c.status);
    }
  }
}

TEST_F(ConnectSequence, TheWayBackCollapsesThePanelAndClearsTheStatusPanels) {
  enum class How { Disconnect, Event10, LostLink };
  struct Case {
    const char* name;
    How how;
    bool sound;
    bool message;
  };
  for (const Case& c : {Case{"disconnect", How::Disconnect, false, false},
                        Case{"event 10", How::Event10, false, true},
                        Case{"lost link", How::LostLink, true, false}}) {
    SCOPED_TRACE(c.name);
    w.reset();
    SetUp();
    auto server = OpenServer();
    Connect(*server);
    ASSERT_TRUE(w->ProgramParams().GetConnected());
    ASSERT_FALSE(StatusPanelText(w->StatusBar(), TMainStatusBar::spRights).isEmpty());
    switch (c.how) {
      case How::Disconnect:
        w->Actions().ActionDisconnectFromServer->trigger();
        EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed()) << "at once";
        break;
      case How::Event10: {
        const auto sessions = server->Server().Sessions();
        ASSERT_EQ(sessions.size(), 1u);
        ASSERT_TRUE(server->Server().PushEvent(sessions[0], client::evDBParamsChanged));
        break;
      }
      case How::LostLink:
        server->Server().SetFaults(CutLinks());
        break;
    }
    ASSERT_TRUE(WaitDisconnected());
    ASSERT_TRUE(WaitFor(
        [&] { return StatusPanelText(w->StatusBar(), TMainStatusBar::spRights).isEmpty(); }));
    for (TMainStatusBar::TPanel panel : TMainStatusBar::kConnectionPanels)
      EXPECT_TRUE(StatusPanelText(w->StatusBar(), panel).isEmpty());
    // Only a link lost by itself is a loss to tell of.
    EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spStatus).toStdString(),
              c.how == How::LostLink ? std::string(res::kLinkLostStatus) : std::string());
    EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
    EXPECT_FALSE(HideShowPanelImage(w->ParamsPanel())->isEnabled());
    EXPECT_FALSE(w->ReportParamsToolBar()->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_EQ(w->dockWidgetArea(w->ReportParamsToolBar()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(ProtocolHas("На сервере сменили параметры базы данных"), c.message);
    EXPECT_EQ(played, c.sound ? std::vector<std::string>{"network-connectivity-lost"}
                              : std::vector<std::string>{});
    EXPECT_FALSE(Domain().Employees.Empty()) << "the lists stay until the next connect";
    EXPECT_TRUE(w->Actions().ActionConnectToServer->isEnabled());
  }
}

TEST_F(ConnectSequence, EmployeesHeldFromBeforeAReconnectStillServeAReport) {
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  // What a report window opened now keeps: its employees, shared with the list.
  model::TEmployeeList held;
  for (int i = 0; i < 2; ++i) held.Add(Domain().Employees.ItemPtr(i));
  const model::TEmployee* before = held.ItemPtr(0).get();

  w->Actions().ActionDisconnectFromServer->trigger();
  ASSERT_TRUE(WaitDisconnected());
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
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
  ASSERT_TRUE(w->ProgramParams().GetConnected());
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
  w->Actions().ActionDisconnectFromServer->trigger();
  ASSERT_TRUE(WaitDisconnected());
  server->Exec("UPDATE GrAccess SET TimeID = " + std::to_string(newWindow) +
               " WHERE GroupID = " + std::to_string(group));
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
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

TEST_F(ConnectSequence, TheWindowDoesNotCloseWhileTheSequenceRuns) {
  PointAtAnAddressNobodyListensOn();
  BoxRecorder boxes;
  bool closed = true;
  QTimer::singleShot(0, w.get(), [&] { closed = w->close(); });
  w->Actions().ActionConnectToServer->trigger();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->close()) << "once the sequence has ended";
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
    w.reset();
    SetUp();
    played.clear();
    // Seconds of the keep-alive and the silence check are 50 ms here: silence is seen in 1 s.
    w->Connection().QClient().SetTiming({std::chrono::milliseconds(20),
                                         std::chrono::milliseconds(5),
                                         std::chrono::milliseconds(50)});
    auto server = OpenServer();
    Connect(*server);
    ASSERT_TRUE(w->ProgramParams().GetConnected());
    // What the client itself reports, passed on to the program.
    std::vector<std::string> reported;
    const auto programs = w->Connection().QClient().OnError;
    w->Connection().QClient().OnError = [&](client::TQClient& sender, const std::string& text) {
      if (std::find(reported.begin(), reported.end(), text) == reported.end())
        reported.push_back(text);
      programs(sender, text);
    };
    const size_t before = ProtocolTexts().size();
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
    const TFormProtocol* protocol = w->Protocol().ProtocolWindow();
    ASSERT_NE(protocol, nullptr);
    std::vector<std::string> errors;
    for (int i = static_cast<int>(before); i < protocol->LineCount(); ++i)
      if (LineKind(protocol, i) == mkError) errors.push_back(LineText(protocol, i));
    EXPECT_EQ(errors, std::vector<std::string>{platform::Format(res::kLinkLost, {reason})});
    if (c.how == How::Silent) {
      EXPECT_EQ(errors, std::vector<std::string>{"Связь с сервером потеряна: сервер не отвечает"});
    }
    EXPECT_EQ(played, std::vector<std::string>{"network-connectivity-lost"});
  }
}

// A link lost behind a maximised report: its protocol line is out of sight, so the status bar
// says so where the user looks, through a connect that finds no server, until the link is back.
TEST_F(ConnectSequence, ALostLinkStaysInTheStatusBarUntilTheLinkIsBack) {
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  auto* report = new TMdiChildForm;
  report->setWindowTitle(QStringLiteral("Отчёт"));
  report->setWidget(new QLabel(report->windowTitle()));
  w->Children().Add(report);
  report->showMaximized();
  ProcessPending();
  const auto* status =
      Control<QLabel>(w->StatusBar(), TMainStatusBar::PanelName(TMainStatusBar::spStatus)
                                          .toLatin1()
                                          .constData());
  EXPECT_TRUE(status->text().isEmpty());

  server->Server().Stop();
  ASSERT_TRUE(WaitDisconnected());
  ProcessPending();
  ASSERT_TRUE(report->isMaximized());
  EXPECT_EQ(status->text().toStdString(), "Связь с сервером потеряна");
  EXPECT_TRUE(status->isVisible());
  EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty()) << "no hint stands over it";

  {
    BoxRecorder boxes;
    PointAtAnAddressNobodyListensOn();
    w->Actions().ActionConnectToServer->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
  }
  EXPECT_EQ(status->text().toStdString(), res::kLinkLostStatus) << "still no link";

  auto again = OpenServer();
  Connect(*again);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  EXPECT_TRUE(status->text().isEmpty());
}

// An error the client reports without losing the link (here: server events it has no room for)
// reaches the protocol as an error line of its own, and the program stays connected.
TEST_F(ConnectSequence, TheClientsOwnErrorReportsGoIntoTheProtocol) {
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  w->Connection().QClient().SetEventBacklogLimits({0, 0});  // no room: every event is dropped
  const auto sessions = server->Server().Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_NE(w->Protocol().ProtocolWindow(), nullptr);
  const int before = w->Protocol().ProtocolWindow()->LineCount();
  ASSERT_TRUE(server->Server().PushEvent(sessions[0], 777));  // a kind the program ignores
  // How many were dropped depends on what else the server sent meanwhile (it answers keep-alives
  // with packets the client takes for events too).
  const std::string line =
      "Ошибка связи с сервером: Очередь событий сервера переполнена, пропущено событий: ";
  const auto errorLines = [&] {
    std::vector<std::string> lines;
    const TFormProtocol* protocol = w->Protocol().ProtocolWindow();
    for (int i = before; protocol && i < protocol->LineCount(); ++i)
      if (LineKind(protocol, i) == mkError) lines.push_back(LineText(protocol, i));
    return lines;
  };
  ASSERT_TRUE(WaitFor([&] { return !errorLines().empty(); }));
  for (const std::string& text : errorLines()) EXPECT_EQ(text.rfind(line, 0), 0u) << text;
  EXPECT_TRUE(w->ProgramParams().GetConnected());
  EXPECT_TRUE(w->Connection().QClient().Active());
}

// A lost link and a reconnect leave the child windows as the user had them: the maximised one
// maximised and active, a window moved into the area widened by the collapsed panel back inside
// it once the panel is there again, and a protocol window the user maximised still maximised.
// The protocol window made anew for the lost link's line lies in front as its strip.
TEST_F(ConnectSequence, AReconnectKeepsTheChildWindowsAsTheyWereAndInsideTheArea) {
  w->resize(1100, 700);
  auto server = OpenServer();
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  ASSERT_NE(w->Protocol().ProtocolWindow(), nullptr);
  w->Protocol().ProtocolWindow()->close();  // the lost link's line makes it anew
  ProcessPending();
  const auto child = [&](const char* title) {
    auto* c = new TMdiChildForm;
    c->setWindowTitle(QString::fromUtf8(title));
    c->setWidget(new QLabel(c->windowTitle()));
    w->Children().Add(c);
    c->show();
    return c;
  };
  TMdiChildForm* normal = child("Обычное");
  normal->setGeometry(20, 20, 300, 200);
  TMdiChildForm* maximized = child("Распахнутое");
  maximized->showMaximized();
  ProcessPending();
  QMdiArea* area = w->MdiArea();
  ASSERT_EQ(area->activeSubWindow(), maximized);

  const auto inside = [&](const QMdiSubWindow* c) {
    return area->viewport()->rect().contains(c->geometry());
  };
  const auto expectAsLeft = [&] {
    EXPECT_TRUE(maximized->isMaximized());
    EXPECT_EQ(area->activeSubWindow(), maximized);
    EXPECT_FALSE(normal->isMaximized());
    EXPECT_TRUE(inside(normal)) << normal->x() << "," << normal->y() << " in "
                                << area->viewport()->width();
    ASSERT_NE(w->Protocol().ProtocolWindow(), nullptr);
    EXPECT_FALSE(w->Protocol().ProtocolWindow()->isMaximized());
    EXPECT_TRUE(inside(w->Protocol().ProtocolWindow()));
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), w->Protocol().ProtocolWindow())
        << "the strip in front";
  };

  server->Server().Stop();
  ASSERT_TRUE(WaitDisconnected());
  ProcessPending();
  ASSERT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
  expectAsLeft();
  // The user moves the window to the right of the wider area.
  normal->move(area->viewport()->width() - normal->width(), 40);
  ASSERT_TRUE(inside(normal));

  auto again = OpenServer();
  Connect(*again);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  ProcessPending();
  ASSERT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  expectAsLeft();
  EXPECT_EQ(normal->x() + normal->width(), area->viewport()->width()) << "moved no further";
  EXPECT_EQ(normal->y(), 40);
  EXPECT_EQ(normal->size(), QSize(300, 200));
  const QRect strip = area->viewport()->rect();
  EXPECT_EQ(w->Protocol().ProtocolWindow()->geometry(),
            QRect(0, strip.height() - 150, strip.width(), 150));

  // The protocol window made the maximised one by the user stays so over a reconnect.
  area->setActiveSubWindow(w->Protocol().ProtocolWindow());
  ASSERT_TRUE(w->Protocol().ProtocolWindow()->isMaximized());
  again->Server().Stop();
  ASSERT_TRUE(WaitDisconnected());
  auto third = OpenServer();
  Connect(*third);
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  ProcessPending();
  EXPECT_TRUE(w->Protocol().ProtocolWindow()->isMaximized());
  EXPECT_EQ(area->activeSubWindow(), w->Protocol().ProtocolWindow());
}

}  // namespace
}  // namespace app
