#pragma once
// The state a report is launched from: the main window connected to a stand-in server (with an
// SQLite database behind it), an organisation in the domain with its departments and people
// listed, sounds recorded instead of played.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/common/SoundEvents.h"
#include "app/connect/ConnectSequence.h"
#include "app/launch/DialogTerminate.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "client/USarvelTCPConnection.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/WindowProbes.h"
#include "testserver/QueryHandler.h"
#include "testserver/Schema.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace app {

// The theme sound of a program sound event.
inline std::string SoundOf(TProgramSound event) {
  return std::string(res::kSoundThemeNames[event]);
}

class ReportRunTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    std::string error;
    ASSERT_TRUE(engine.Open(":memory:", error)) << error;
    LoadOrganisation();
    testserver::InstallQueryHandler(server, engine);
    ASSERT_TRUE(server.Start()) << server.LastError();

    w = std::make_unique<TFormZentrixMain>();
    w->resize(1100, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->SoundEvents().SetPlayer(std::make_unique<RecordingSoundPlayer>(sounds));
    w->ProgramParams().SetSoundableAlerts(true);
    w->Connection().TCPLink().SetPort(server.Port());
    w->Connection().QClient().SetActive(true);
    ASSERT_TRUE(WaitFor([&] { return w->Connection().QClient().Connected(); }));
    // What the connect sequence leaves behind.
    w->ProgramParams().SetConnected(true);
    w->ParamsPanel()->SetGripEnabled(true);
    w->ParamsPanel()->ExpandPanel();
    w->ParamsPanel()->FillDepartments();
    w->ParamsPanel()->DeptsListChange();
  }

  void TearDown() override {
    if (w) w->Connection().QClient().SetActive(false);
    w.reset();
    server.Stop();
    ClearDemoDomain();
  }

  // Fills the database behind the server and the domain; the small organisation by default.
  virtual void LoadOrganisation() {
    std::string error;
    ASSERT_TRUE(testserver::CreateSchema(engine.Handle(), error)) << error;
    FillDemoDomain();
  }

  // Presses the run button: the report runs under the progress dialog, and the click returns
  // when the dialog has closed.
  void RunReport() {
    w->ParamsPanel()->RunButton()->click();
    ProcessPending();
  }

  // The progress dialog while it is up.
  static TDialogGenerateReport* ProgressDialog() {
    return qobject_cast<TDialogGenerateReport*>(QApplication::activeModalWidget());
  }

  // The report windows among the children, in the order added (a run's messages may have
  // opened the protocol window beside them).
  QList<TAbsractReportForm*> ReportWindows() const {
    QList<TAbsractReportForm*> forms;
    for (QMdiSubWindow* child : w->Children().List())
      if (auto* form = dynamic_cast<TAbsractReportForm*>(child)) forms.append(form);
    return forms;
  }

  // The people list's items checked by position.
  void Check(std::initializer_list<int> items) {
    for (int i : items)
      PeoplesList(w->ParamsPanel())->topLevelItem(i)->setCheckState(0, Qt::Checked);
  }

  testserver::SqlEngine engine;
  testserver::Server server;
  std::unique_ptr<TFormZentrixMain> w;
  std::vector<std::string> sounds;
};

}  // namespace app
