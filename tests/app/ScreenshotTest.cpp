// Pictures of the windows for review (no pixel comparison): the main window collapsed and
// expanded, the about box and the employee card.
#include <gtest/gtest.h>

#include <QTest>

#include "app/AppGlobals.h"
#include "app/DialogAboutUnit.h"
#include "app/DialogEmployeeInfoUnit.h"
#include "app/FormMainUnit.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"

namespace app {
namespace {

TEST(Screenshots, MainWindowAboutBoxAndEmployeeCard) {
  // The employee card below reads the domain's first employee, so the demo organisation is filled
  // first; ClearDemoDomain at the end empties the domain again for the next test.
  FillDemoDomain();
  {
    TFormZentrixMain w;
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ProcessPending();
    SaveScreenshot(&w, "main-collapsed");

    // The window is brought into the state a connected session leaves: connected flag, grip,
    // expanded panel, the two demo departments keyed by their ids, and status texts.
    w.ProgramParams().SetConnected(true);
    w.SetGripEnabled(true);
    w.ExpandPanel();
    w.FillDepartments({{"Бухгалтерия", {1, -1}}, {"Цех", {2, -1}}});
    w.DeptsListChange();
    w.SetStatusPanelText(2, "Администратор");
    w.SetStatusPanelText(3, "Северный завод");
    w.SetStatusPanelText(4, "СЕРВЕР: 127.0.0.1 (SRV 3.1.31)");
    ProcessPending();
    SaveScreenshot(&w, "main-expanded");
    w.Params->setCurrentWidget(w.Peoples);
    ProcessPending();
    SaveScreenshot(&w, "main-expanded-people");
  }
  {
    TDialogAbout about;
    about.show();
    ProcessPending();
    SaveScreenshot(&about, "about");
    // The same dialog is shown again after MakeSplash, so a second picture shows it in its splash
    // form.
    about.MakeSplash();
    about.show();
    ProcessPending();
    SaveScreenshot(&about, "splash");
  }
  {
    // Item 0 is the first employee FillDemoDomain adds, Иванов.
    TDialogEmployeeInfo card(nullptr, &Domain().Employees.Items(0));
    card.show();
    ProcessPending();
    SaveScreenshot(&card, "employee-card");
  }
  ClearDemoDomain();
}

}  // namespace
}  // namespace app
