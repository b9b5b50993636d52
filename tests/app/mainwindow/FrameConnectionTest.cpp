// What the main window makes of its connect sequence, against the stand-in server: the connected
// frame (the panel expanded with its people, the grip, the menus, the floating parameter window,
// the actions, the status bar, the protocol's strip), a connection that fails, the way back with
// its sound and status texts, the window kept open while the sequence runs, and the child windows
// kept as they were over a reconnect; and the domain the desktop loads beside wt-report's from the
// same database.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QTreeWidget>
#include <fstream>
#include <memory>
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
#include "reports/Report.h"
#include "resources/AppStrings.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/connect/ConnectTestSupport.h"
#include "wtreport/ReportRunner.h"

namespace app {
namespace {

class FrameConnection : public ConnectTest {
 protected:
  void PointAtAnAddressNobodyListensOn() { PointAtAGoneServer(w->Connection(), w->ProgramParams()); }
};

// Once connected the frame shows it: the panel expanded with the loaded departments and
// employees listed, its grip on, the menus back, the parameter window free to float, the actions of a connected
// program, the operator and the server in the status bar, the protocol as a strip along the
// bottom of the MDI area.
TEST_F(FrameConnection, TheConnectedFrameShowsTheConnection) {
  auto server = DemoServer();
  const std::string company = AdminCompany(*server);
  ASSERT_FALSE(company.empty());
  LoginAnswerer login({std::string(testserver::kDemoAdminPassword)});
  const auto serverNamed = std::make_shared<std::string>();
  QObject::connect(&w->Connection(), &TConnectSequence::ServerNamed, w.get(),
                   [serverNamed](const std::string& text) { *serverNamed = text; });
  Connect(*server);
  ASSERT_TRUE(w->ProgramParams().GetConnected());

  // The panel lists the domain's departments in its order after the item for all of them, and
  // the chosen item is the domain's department; every loaded employee is listed.
  const model::TDomain& d = Domain();
  ASSERT_EQ(DeptsList(w->ParamsPanel())->count(), static_cast<int>(d.Departments.size()) + 1);
  EXPECT_EQ(DeptsList(w->ParamsPanel())->itemText(0).toStdString(), res::kAllDepartments);
  EXPECT_EQ(DeptsList(w->ParamsPanel())->currentIndex(), 0);
  for (size_t i = 0; i < d.Departments.size(); ++i) {
    EXPECT_EQ(DeptsList(w->ParamsPanel())->itemText(static_cast<int>(i) + 1).toStdString(),
              d.Departments[i].Name);
  }
  EXPECT_EQ(w->ParamsPanel()->SelectedDivision(), nullptr);
  DeptsList(w->ParamsPanel())->setCurrentIndex(2);
  EXPECT_EQ(w->ParamsPanel()->SelectedDivision(), &d.Departments[1]);
  DeptsList(w->ParamsPanel())->setCurrentIndex(0);
  EXPECT_EQ(PeoplesList(w->ParamsPanel())->topLevelItemCount(), d.Employees.Count());
  EXPECT_EQ(ReportType(w->ParamsPanel())->count(), 7);
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_TRUE(HideShowPanelImage(w->ParamsPanel())->isEnabled());
  EXPECT_TRUE(w->menuBar()->isEnabled());
  EXPECT_TRUE(w->ReportParamsToolBar()->features() & QDockWidget::DockWidgetFloatable);
  EXPECT_FALSE(w->Actions().ActionConnectToServer->isEnabled());
  EXPECT_TRUE(w->Actions().ActionDisconnectFromServer->isEnabled());
  EXPECT_TRUE(w->Actions().ActionHideShowParams->isEnabled());
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spRights).toStdString(),
            res::kRightsFull);
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spCompany).toStdString(),
            "ФИРМА: " + company);
  // The server as the sequence named it.
  ASSERT_FALSE(serverNamed->empty());
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).toStdString(), *serverNamed);
  EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spStatus).isEmpty());
  EXPECT_EQ(bar.Max, TConnectSequence::kProgressSteps);
  EXPECT_EQ(bar.Steps, TConnectSequence::kProgressSteps);
  EXPECT_FALSE(bar.Visible);
  ASSERT_NE(w->Protocol().ProtocolWindow(), nullptr);
  const QRect area = w->MdiArea()->viewport()->rect();
  EXPECT_EQ(w->Protocol().ProtocolWindow()->geometry(),
            QRect(0, area.height() - 150, area.width(), 150));
}

// The desktop and wt-report load one database through the one loader. The server asks for no
// login, so the desktop, like wt-report, loads the whole organisation: its domain once connected
// is wt-report's at the start of its run, value for value and in the same order. At each level
// of the protocol, the lines the desktop's protocol shows of the loading (an employee left out, a
// window without a calendar) are the first lines of wt-report's messages.
TEST_F(FrameConnection, TheDesktopAndWtReportLoadOneDatabaseAlike) {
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

// A connection that fails at a stage, loses its link on the way, finds no server or is refused
// its password leaves the frame as it was: the menus back, the panel collapsed with its grip off,
// no server named, and no lost connection in the status text, since there was none.
TEST_F(FrameConnection, AFailedConnectionLeavesTheFrameDisconnected) {
  enum class How { Stage, LinkCut, Unreachable, Refused };
  for (How how : {How::Stage, How::LinkCut, How::Unreachable, How::Refused}) {
    SCOPED_TRACE(static_cast<int>(how));
    w.reset();
    SetUp();
    testserver::ServerOptions options;
    if (how == How::Refused) options.Password = "верный";
    auto server = OpenServer(options);
    if (how == How::Stage) server->Exec("DELETE FROM TIMECONT");
    if (how == How::LinkCut) CutLinksAtTheDepartments(*server);
    // Outlives the loop's turn: the window may still tell as it goes.
    const auto lost = std::make_shared<bool>(false);
    QObject::connect(&w->Connection(), &TConnectSequence::LinkLost, w.get(),
                     [lost] { *lost = true; });
    BoxRecorder boxes;
    // The stage's box waits, as a modal one does, while the lost link's notice comes.
    if (how == How::LinkCut) boxes.OnBox = [lost] { WaitFor([lost] { return *lost; }); };
    if (how == How::Unreachable) {
      PointAtAnAddressNobodyListensOn();
      w->Actions().ActionConnectToServer->trigger();
    } else {
      w->Connection().ConnectPollInterval = std::chrono::milliseconds(10);
      Connect(*server);
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    ASSERT_TRUE(WaitDisconnected());
    ProcessPending();
    if (how == How::LinkCut) {
      EXPECT_TRUE(*lost) << "the link was lost on the way";
    }
    EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spStatus).isEmpty());
    EXPECT_TRUE(w->menuBar()->isEnabled());
    EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
    EXPECT_FALSE(HideShowPanelImage(w->ParamsPanel())->isEnabled());
    EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spServer).isEmpty());
    EXPECT_TRUE(w->Actions().ActionConnectToServer->isEnabled());
    EXPECT_FALSE(w->Actions().ActionHideShowParams->isEnabled());
  }
}

TEST_F(FrameConnection, TheWayBackCollapsesThePanelAndClearsTheStatusPanels) {
  using How = TWayBack;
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
    if (c.how == How::Disconnect) {
      w->Actions().ActionDisconnectFromServer->trigger();
      EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed()) << "at once";
    }
    ServerLetsGo(*server, c.how);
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
    EXPECT_EQ(ProtocolHas(std::string(res::kDBParamsChanged)), c.message);
    EXPECT_EQ(played, c.sound ? std::vector<std::string>{"network-connectivity-lost"}
                              : std::vector<std::string>{});
    EXPECT_FALSE(Domain().Employees.Empty()) << "the lists stay until the next connect";
    EXPECT_TRUE(w->Actions().ActionConnectToServer->isEnabled());
  }
}

TEST_F(FrameConnection, TheWindowDoesNotCloseWhileTheSequenceRuns) {
  PointAtAnAddressNobodyListensOn();
  BoxRecorder boxes;
  bool closed = true;
  QTimer::singleShot(0, w.get(), [&] { closed = w->close(); });
  w->Actions().ActionConnectToServer->trigger();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->close()) << "once the sequence has ended";
}

// A link lost behind a maximised report: its protocol line is out of sight, so the status bar
// says so where the user looks, through a connect that finds no server, until the link is back.
TEST_F(FrameConnection, ALostLinkStaysInTheStatusBarUntilTheLinkIsBack) {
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

// A lost link and a reconnect leave the child windows as the user had them: the maximised one
// maximised and active, a window moved into the area widened by the collapsed panel back inside
// it once the panel is there again, and a protocol window the user maximised still maximised.
// The protocol window made anew for the lost link's line lies in front as its strip.
TEST_F(FrameConnection, AReconnectKeepsTheChildWindowsAsTheyWereAndInsideTheArea) {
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
