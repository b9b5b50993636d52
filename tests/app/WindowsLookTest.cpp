// The main window collapsed and expanded, the about box, the splash and the employee card as a
// user sees them: every label, caption, entry, column title and first cell whole, and no control
// laid over another.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/DialogAboutUnit.h"
#include "app/DialogEmployeeInfoUnit.h"
#include "app/FormMainUnit.h"
#include "app/ParamsPanel.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/TextFit.h"

namespace app {
namespace {

// What would be wrong in the window's picture.
std::vector<std::string> Flaws(const QWidget& w) {
  std::vector<std::string> flaws = CutTexts(w, 20);
  for (std::string& overlap : OverlappingControls(w)) flaws.push_back(std::move(overlap));
  return flaws;
}

// The checks see what a user would: a label cut short and two controls laid over each other,
// but not the parts a composite control lays out itself.
TEST(WindowsLook, TheChecksFindACutLabelAndControlsLaidOverEachOther) {
  QWidget w;
  w.resize(300, 100);
  auto* whole = new QLabel(QStringLiteral("Переработка"), &w);
  whole->setGeometry(0, 0, 200, 20);
  auto* cut = new QLabel(QStringLiteral("Опозданий в теч. дня"), &w);
  cut->setGeometry(0, 30, 20, 20);
  auto* over = new QPushButton(QStringLiteral("Ok"), &w);
  over->setGeometry(150, 0, 100, 25);
  auto* combo = new QComboBox(&w);
  combo->setEditable(true);
  combo->setGeometry(0, 60, 200, 25);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const std::vector<std::string> cutTexts = CutTexts(w, 20);
  ASSERT_EQ(cutTexts.size(), 1u);
  EXPECT_TRUE(cutTexts[0].starts_with("label \"Опозданий в теч. дня\"")) << cutTexts[0];
  EXPECT_EQ(OverlappingControls(w),
            std::vector<std::string>{"overlap: QLabel \"Переработка\" and QPushButton \"Ok\""});
}

TEST(WindowsLook, TheMainWindowAboutBoxAndEmployeeCardShowTheirTextsWhole) {
  FillDemoDomain();
  {
    TFormZentrixMain w;
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ProcessPending();
    EXPECT_EQ(Flaws(w), std::vector<std::string>{}) << "collapsed";

    w.ProgramParams().SetConnected(true);
    w.SetGripEnabled(true);
    w.ExpandPanel();
    w.FillDepartments({{"Бухгалтерия", {1, -1}}, {"Цех", {2, -1}}});
    w.DeptsListChange();
    w.SetStatusPanelText(2, "Администратор");
    w.SetStatusPanelText(3, "Северный завод");
    w.SetStatusPanelText(4, "СЕРВЕР: 127.0.0.1 (SRV 3.1.31)");
    ProcessPending();
    EXPECT_EQ(Flaws(w), std::vector<std::string>{}) << "expanded";
    w.ParamsPanel()->Params()->setCurrentWidget(w.ParamsPanel()->Peoples());
    ProcessPending();
    EXPECT_EQ(Flaws(w), std::vector<std::string>{}) << "people page";
  }
  {
    TDialogAbout about;
    about.show();
    ProcessPending();
    EXPECT_EQ(Flaws(about), std::vector<std::string>{}) << "about box";
    about.MakeSplash();
    about.show();
    ProcessPending();
    EXPECT_EQ(Flaws(about), std::vector<std::string>{}) << "splash";
  }
  {
    TDialogEmployeeInfo card(nullptr, &Domain().Employees.Items(0));
    card.show();
    ProcessPending();
    EXPECT_EQ(Flaws(card), std::vector<std::string>{}) << "employee card";
  }
  ClearDemoDomain();
}

}  // namespace
}  // namespace app
