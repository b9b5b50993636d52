// The reasons and report windows over a new login on one running program, against the stand-in
// server with the demo organisation: an operator who is not the one they were opened under
// (another person with other rights or of another company, the same person whose rights were cut
// or who moved to another company meanwhile, or nobody when the server stops asking for a login)
// finds them closed, and the closed reasons window asks the server for nothing more; the same
// operator after a disconnect or a lost link finds them as he left them, the reasons window
// showing what the server holds, a change whose answer the lost link took included.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/connect/ConnectSequence.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/MainActions.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "app/reasons/FormLegitimateReasonsUnit.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"
#include "resources/ReasonsStrings.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/connect/ConnectTestSupport.h"
#include "tests/app/reasons/ReasonsTestSupport.h"

namespace app {
namespace {

// The demo's password credentials by their rights: "admin" has full rights, "kadry" restricted
// ones (and difference coding); "sklad", expired, has both bits.
constexpr const char* kAdminMark = "(SELECT OWNER FROM PMARK WHERE TYPE = 1 AND CONFIG = 2048)";
constexpr const char* kKadryMark = "(SELECT OWNER FROM PMARK WHERE TYPE = 1 AND CONFIG = 64)";

class OperatorWindows : public ConnectTest {
 protected:
  // Runs the connect action, logging in with the password; none: the server asks for no login.
  void LogIn(testserver::StandInServer& server, std::string_view password) {
    LoginAnswerer login(password.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{std::string(password)});
    Connect(server);
    ASSERT_EQ(login.Asked(), !password.empty());
    ASSERT_TRUE(w->ProgramParams().GetConnected());
  }

  // The program started anew and connected to a new demo server, logged in as the operator with
  // full rights.
  std::unique_ptr<testserver::StandInServer> StartAsAdmin() {
    w.reset();
    SetUp();
    auto server = DemoServer();
    LogIn(*server, testserver::kDemoAdminPassword);
    return server;
  }

  // How often the employee's reasons were asked of the server since its recording was cleared.
  static size_t ReasonsAsked(testserver::StandInServer& server, int32_t employeeId) {
    const std::string sql = platform::Format(res::kReasonsOfEmployeeSQL, {employeeId}) + "\r\n";
    size_t asked = 0;
    for (const testserver::PacketRecord& p : server.Server().Recorded().Packets) {
      if (p.Kind != client::pkQuery) continue;
      testserver::QueryRequest request;
      if (testserver::DecodeQueryRequest(p.Payload, request).ok && request.sql == sql) ++asked;
    }
    return asked;
  }

  // The employee whose windows the tests open (his index in the domain), one the operator with
  // full rights lists.
  static constexpr int kEmployee = 2;

  // A report of the first kind over the employee (his index in the domain) for yesterday,
  // through the run button; its window.
  TAbsractReportForm* RunReport(int employee) {
    QTreeWidget* list = PeoplesList(w->ParamsPanel());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      item->setCheckState(
          0, item->data(0, Qt::UserRole).toInt() == employee ? Qt::Checked : Qt::Unchecked);
    }
    const QDate yesterday = QDate::currentDate().addDays(-1);
    DateFrom(w->ParamsPanel())->setDate(yesterday);
    DateOn(w->ParamsPanel())->setDate(yesterday);
    w->ParamsPanel()->RunButton()->click();
    ProcessPending();
    TAbsractReportForm* report = nullptr;
    for (QMdiSubWindow* child : w->Children().List())
      if (auto* form = dynamic_cast<TAbsractReportForm*>(child)) report = form;
    return report;
  }
};

TEST_F(OperatorWindows, ALoginOfAnotherOperatorClosesTheReasonsAndReportWindowsOfTheOneBefore) {
  enum class Leave { Disconnect, LostLink };
  struct Case {
    const char* name;
    Leave leave;
    std::string meanwhile;  // on the server while the program is disconnected
    std::string_view password;
    bool closes;
  };
  const std::string adminCompany =
      std::string("(SELECT COMPANY FROM PLIST WHERE ID = ") + kAdminMark + ")";
  const Case cases[] = {
      {"a restricted operator of the same company", Leave::Disconnect,
       "UPDATE PLIST SET COMPANY = " + adminCompany + " WHERE ID = " + kKadryMark,
       testserver::kDemoRestrictedPassword, true},
      {"an operator with full rights of another company", Leave::Disconnect,
       "UPDATE PLIST SET COMPANY = 'Южный филиал' WHERE ID = " + std::string(kKadryMark) +
           "; UPDATE PMARK SET CONFIG = 2112 WHERE TYPE = 1 AND CONFIG = 64",
       testserver::kDemoRestrictedPassword, true},
      {"no login asked any more", Leave::Disconnect, "UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201",
       "", true},
      {"the same operator, moved to another company meanwhile", Leave::Disconnect,
       "UPDATE PLIST SET COMPANY = 'Южный филиал' WHERE ID = " + std::string(kAdminMark),
       testserver::kDemoAdminPassword, true},
      {"the same operator, his rights cut meanwhile", Leave::LostLink,
       "UPDATE PMARK SET CONFIG = 0 WHERE TYPE = 1 AND CONFIG = 2048",
       testserver::kDemoAdminPassword, true},
      {"the same operator after a disconnect", Leave::Disconnect, "",
       testserver::kDemoAdminPassword, false},
      {"the same operator after a lost link", Leave::LostLink, "", testserver::kDemoAdminPassword,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = StartAsAdmin();
    const int32_t id = Domain().Employees.Items(kEmployee).ID;
    OpenReasons(*w, kEmployee);
    QPointer<TFormLegitimateReasons> reasons = ReasonsWindow(*w, id);
    ASSERT_FALSE(reasons.isNull());
    QPointer<TAbsractReportForm> report = RunReport(kEmployee);
    ASSERT_FALSE(report.isNull());
    QPointer<TFormProtocol> protocol = w->Protocol().ProtocolWindow();
    ASSERT_FALSE(protocol.isNull());

    if (c.leave == Leave::Disconnect)
      w->Actions().ActionDisconnectFromServer->trigger();
    else
      server->Server().DropLinks();
    ASSERT_TRUE(WaitDisconnected());
    ProcessPending();
    ASSERT_FALSE(reasons.isNull()) << "a lost link keeps the windows";
    ASSERT_FALSE(report.isNull());
    if (!c.meanwhile.empty()) server->Exec(c.meanwhile);

    server->Server().ClearRecording();
    LogIn(*server, c.password);
    ProcessPending();
    // A window closed for the new operator reads nothing under his login; one kept reads its rows
    // once the link is back.
    EXPECT_EQ(ReasonsAsked(*server, id), c.closes ? 0u : 1u);
    EXPECT_EQ(reasons.isNull(), c.closes);
    EXPECT_EQ(report.isNull(), c.closes);
    EXPECT_FALSE(protocol.isNull()) << "the protocol is nobody's";
    QList<QMdiSubWindow*> left = {protocol.data()};
    if (!c.closes) left = {reasons.data(), report.data(), protocol.data()};
    std::sort(left.begin(), left.end());
    QList<QMdiSubWindow*> children = w->Children().List();
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, left);
    QList<QMdiSubWindow*> inArea = w->MdiArea()->subWindowList();
    std::sort(inArea.begin(), inArea.end());
    EXPECT_EQ(inArea, left);
    EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
    if (c.closes) continue;

    // The same operator goes on in the window he left, and asking again finds it.
    reasons->UpdateActions();
    EXPECT_TRUE(reasons->ActionAddReason->isEnabled());
    OpenReasons(*w, kEmployee);
    EXPECT_EQ(ReasonsWindow(*w, id), reasons.data());
    EXPECT_EQ(w->Children().List().size(), 3);
  }
}

// The link drops after the server wrote a change but before its answer came: the box says the
// answer never came and the window keeps its rows; once the same operator is connected again,
// the window shows what the server holds, the change included.
TEST_F(OperatorWindows, AChangeWhoseAnswerWasLostIsShownOnceTheLinkIsBack) {
  struct Case {
    const char* name;
    std::string verb;
    std::function<void(TFormLegitimateReasons&)> change;
    std::vector<std::string> after;  // a row ending in "|" is the operator's, his name follows
  };
  const std::string truancy = "02.03.2026|02.03.2026|9:00:00|18:00:00|Прогул|Нет|Нет|op";
  const auto inDialog = [](QAction* action, std::function<void(TDialogReason&)> enter) {
    ModalAnswer<TDialogReason> answer([&](TDialogReason& d) {
      enter(d);
      d.OkButton->click();
    });
    action->trigger();
    EXPECT_TRUE(answer.Answered());
  };
  const std::vector<Case> cases = {
      {"an add",
       "INSERT",
       [&](TFormLegitimateReasons& form) {
         inDialog(form.ActionAddReason, [](TDialogReason& d) {
           Enter(d, {QDate(2026, 3, 3), QDate(2026, 3, 3), QTime(8, 0), QTime(12, 0), "Отгул", {}});
         });
       },
       {truancy, "03.03.2026|03.03.2026|8:00:00|12:00:00|Отгул|Нет|Нет|"}},
      {"an edit",
       "UPDATE",
       [&](TFormLegitimateReasons& form) {
         inDialog(form.ActionEditReason, [](TDialogReason& d) {
           d.FromTime->setTime(QTime(8, 0));
           d.ToTIme->setTime(QTime(12, 0));
         });
       },
       {"02.03.2026|02.03.2026|8:00:00|12:00:00|Прогул|Нет|Нет|"}},
      {"a delete",
       "DELETE",
       [](TFormLegitimateReasons& form) { form.ActionDeleteReason->trigger(); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = StartAsAdmin();
    const std::string id = std::to_string(Domain().Employees.Items(kEmployee).ID);
    server->Exec("DELETE FROM REASON WHERE EMPLOYEEID = " + id +
                 "; INSERT INTO REASON (EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, "
                 "TIMEEND, COMMENTS, GOODTIME, BUTNOTCALC, OPERATOR) VALUES (" +
                 id +
                 ", 'Прогул', '2026-03-02', '2026-03-02', '09:00:00.000', '18:00:00.000', '', "
                 "'False', 0, 'op')");
    OpenReasons(*w, kEmployee);
    QPointer<TFormLegitimateReasons> form = ReasonsWindow(*w, std::stoi(id));
    ASSERT_FALSE(form.isNull());
    ASSERT_EQ(Grid(*form), std::vector<std::string>{truancy});

    {
      LinkCutter cutter(server->Server(), server->Engine(), c.verb, true);
      BoxRecorder boxes(TBoxResult::Yes);
      c.change(*form);
      ProcessPending();
      ASSERT_FALSE(boxes.boxes.empty());
      EXPECT_EQ(boxes.boxes.back().Text, res::kExecNoAnswer);
      EXPECT_EQ(Grid(*form), std::vector<std::string>{truancy});
      ASSERT_TRUE(WaitDisconnected());
    }
    EXPECT_EQ(Grid(*form), std::vector<std::string>{truancy});

    LogIn(*server, testserver::kDemoAdminPassword);
    ProcessPending();
    ASSERT_FALSE(form.isNull());
    std::vector<std::string> after = c.after;
    for (std::string& row : after)
      if (row.back() == '|') row += w->ProgramParams().GetSecurityInfo()->FIO;
    EXPECT_EQ(Grid(*form), after);
  }
}

}  // namespace
}  // namespace app
