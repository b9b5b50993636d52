// The main window collapsed and expanded, the about box, the splash and the employee card as a
// user sees them: every label, caption, entry, column title and first cell whole, and no control
// laid over another; window titles as the desktop is given them, and dialogs wide enough for
// their titles.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/common/MdiChildForm.h"
#include "app/connect/DialogAuthorizeUnit.h"
#include "app/dialogs/DialogAboutUnit.h"
#include "app/dialogs/DialogEmployeeInfoUnit.h"
#include "app/dialogs/DialogOptionsUnit.h"
#include "app/dialogs/DialogWindowsListUnit.h"
#include "app/launch/DialogTerminate.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/Startup.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/reasons/DialogReasonUnit.h"
#include "app/reasons/FormReciveDataUnit.h"
#include "export/DialogExportFilter.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/AppStrings.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/TextFit.h"
#include "tests/app/WindowProbes.h"
#include "testserver/Loopback.h"

namespace app {
namespace {

using qttext::ToQt;

// What would be wrong in the window's picture.
std::vector<std::string> Flaws(const QWidget& w) {
  std::vector<std::string> flaws = CutTexts(w, 20);
  for (std::string& overlap : OverlappingControls(w)) flaws.push_back(std::move(overlap));
  return flaws;
}

// Each test starts from no settings, as the program's first start does, whatever the tests before
// it saved: saved settings would show the version history at the main window's first showing.
using WindowsLook = CleanSettingsTest;

// The checks see what a user would: a label cut short and two controls laid over each other,
// but not the parts a composite control lays out itself.
TEST_F(WindowsLook, TheChecksFindACutLabelAndControlsLaidOverEachOther) {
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

TEST_F(WindowsLook, TheMainWindowAboutBoxAndEmployeeCardShowTheirTextsWhole) {
  FillDemoDomain();
  {
    TFormZentrixMain w;
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ProcessPending();
    EXPECT_EQ(Flaws(w), std::vector<std::string>{}) << "collapsed";

    w.ProgramParams().SetConnected(true);
    w.ParamsPanel()->SetGripEnabled(true);
    w.ParamsPanel()->ExpandPanel();
    w.ParamsPanel()->FillDepartments();
    w.ParamsPanel()->DeptsListChange();
    w.StatusBar()->SetStatusPanelText(TMainStatusBar::spRights, "Администратор");
    w.StatusBar()->SetStatusPanelText(TMainStatusBar::spCompany, "Северный завод");
    w.StatusBar()->SetStatusPanelText(TMainStatusBar::spServer, "СЕРВЕР: 127.0.0.1 (SRV 3.1.31)");
    ProcessPending();
    EXPECT_EQ(Flaws(w), std::vector<std::string>{}) << "expanded";
    Params(w.ParamsPanel())->setCurrentWidget(Peoples(w.ParamsPanel()));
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

using WindowTitles = CleanSettingsTest;

// The program started as its users start it: a report maximized in the main window puts its
// caption in the main window's title, and the desktop is handed that title with the program's
// name once.
TEST_F(WindowTitles, NoTitleCarriesTheProgramsNameTwice) {
  const std::unique_ptr<TFormZentrixMain> w = StartProgram();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const QString program = ToQt(res::kAppTitle);
  EXPECT_EQ(qttext::ShownWindowTitle(*w), program);

  auto* report = new TMdiChildForm;
  const QString caption = QStringLiteral("Отработанное время (с 01.03.2026 по 31.03.2026)");
  report->setWindowTitle(caption);
  report->setWidget(new QLabel(caption));
  w->Children().Add(report);
  report->showMaximized();
  ProcessPending();
  const QString shown = qttext::ShownWindowTitle(*w);
  EXPECT_TRUE(shown.contains(caption)) << shown.toStdString();
  EXPECT_EQ(shown.count(program), 1) << shown.toStdString();

  TDialogAuthorize login(w.get());
  EXPECT_EQ(qttext::ShownWindowTitle(login), ToQt(res::kAuthorizeCaption));
}

// Every dialog is at least as wide as its title in the bold title font with room for the title
// bar's icon and three buttons, so that a window manager shows the whole title.
TEST_F(WindowsLook, EveryDialogIsWideEnoughForItsTitle) {
  FillDemoDomain();
  testserver::Loopback server;  // the login dialog reads the credentials as it shows
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> dialogs = {
      {"about", [] { return std::make_unique<TDialogAbout>(); }},
      {"login",
       [&] {
         auto login = std::make_unique<TDialogAuthorize>();
         login->Command = &server.Command();
         return login;
       }},
      {"employee card",
       [] { return std::make_unique<TDialogEmployeeInfo>(nullptr, &Domain().Employees.Items(0)); }},
      {"options", [] { return std::make_unique<TDialogOptions>(nullptr); }},
      {"reason", [] { return std::make_unique<TDialogReason>(nullptr); }},
      {"window list", [] { return std::make_unique<TDialogWindowList>(); }},
      {"progress", [] { return std::make_unique<TDialogGenerateReport>(nullptr); }},
      {"receive data", [] { return std::make_unique<TDialogReciveReazons>(nullptr); }},
      {"export columns", [] { return std::make_unique<exporting::TDialogExport>(); }},
  };
  // The rule's own allowance, worked out here from the bold title font: the title, then the
  // icon and three buttons, each a line of that font and 8 pixels square, and 16 pixels of margins.
  QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  for (const auto& [name, make] : dialogs) {
    SCOPED_TRACE(name);
    const std::unique_ptr<QWidget> dialog = make();
    dialog->show();
    ProcessPending();
    ASSERT_FALSE(dialog->windowTitle().isEmpty());
    EXPECT_GE(dialog->width(), metrics.horizontalAdvance(dialog->windowTitle()) +
                                   4 * (metrics.height() + 8) + 16);
    dialog->hide();
  }
  ClearDemoDomain();
}

}  // namespace
}  // namespace app
