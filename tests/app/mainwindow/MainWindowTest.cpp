// The main window driven as a user would, under the offscreen platform: action rules, the
// parameter panel's edits, pickers, department and people lists with their search, the grip,
// moving between child windows, the window's own menu item.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "app/common/AppGlobals.h"
#include "app/common/MdiChildForm.h"
#include "app/common/QtProgress.h"
#include "app/common/UpDown.h"
#include "app/connect/ConnectSequence.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/HLImage.h"
#include "app/paramspanel/ParamsPanel.h"
#include "client/UQClient.h"
#include "client/USarvelTCPConnection.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/ReportContract.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/mainwindow/MainWindowFixture.h"
#include "tests/common/ScopedClock.h"
#include "testserver/Server.h"

namespace app {

using qttext::ToQt;
namespace {

// A child window as the report, reasons and protocol windows are: it may refuse to close.
class TestChild : public TMdiChildForm {
 public:
  // Sets the title both on the child and on a label that serves as its widget, and gives every
  // TestChild the same starting size of 200 by 120.
  explicit TestChild(const QString& title) {
    setWindowTitle(title);
    setWidget(new QLabel(title));
    resize(200, 120);
  }
  // Set to true to make FormCloseQuery answer false, so a close of this child is refused; left
  // false, the child closes like any other.
  bool refuse = false;

 protected:
  // Answers the close query that TMdiChildForm declares with the inverse of refuse.
  bool FormCloseQuery() override { return !refuse; }
};

// A report window as far as the export actions can tell: a child that offers its table.
class TestReportChild : public TestChild, public reports::IDataInterface {
 public:
  using TestChild::TestChild;
  // Holds no data: the tests that use this child only check which export actions are enabled and
  // never export anything.
  std::shared_ptr<platform::TDataSet> GetDataSet() const override { return nullptr; }
  void SetDataSet(std::shared_ptr<platform::TDataSet>) override {}
  reports::TReportInfo GetReportInfo() const override { return {}; }
  void SetReport(const reports::TReport&, reports::TReportColumnVisualInfoList) override {}
  void DataComplete() override {}
  void AddEmployee(std::shared_ptr<model::TEmployee>) override {}
  // Throws rather than return a grid, so a call into the grid during these tests fails at once
  // instead of handing out a reference to nothing.
  reports::IReportGrid& GetGrid() override { throw std::logic_error("no grid"); }
};

class MainWindowTest : public MainWindowFixture {
 protected:
  // The window is destroyed first, while the server still runs; the server is stopped only if
  // ConnectClient made one. The fixture's TearDown then resets the already empty window again and
  // clears the demo organisation.
  void TearDown() override {
    w.reset();
    if (server) server->Stop();
    MainWindowFixture::TearDown();
  }

  // The state the connect sequence leaves: panel expanded, grip enabled.
  void Connect() {
    // Sets only the window side, with no server: the connected flag, the grip, the expanded panel,
    // then the departments filled and their change handler run. DeptsListChange comes last so the
    // people list is built from the freshly filled department list, at its first item, all
    // departments.
    w->ProgramParams().SetConnected(true);
    w->ParamsPanel()->SetGripEnabled(true);
    w->ParamsPanel()->ExpandPanel();
    w->ParamsPanel()->FillDepartments();
    w->ParamsPanel()->DeptsListChange();
  }

  // Gives the focus to the widget, then moves it on as Tab would; queued exit rules run.
  void Leave(QWidget* from) {
    // Waiting until the edit really holds the focus makes sure that moving the focus to the run
    // button is a focus-out of this edit; without the wait the second setFocus could come first
    // and no exit rule would run.
    from->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return from->hasFocus(); }));
    w->ParamsPanel()->RunButton()->setFocus(Qt::TabFocusReason);
    ProcessPending();
  }

  // A stand-in server on loopback that the main window's client connects to; stopped at the end.
  void ConnectClient() {
    // Start fails when the server cannot listen, and LastError then explains why in the message.
    // An ASSERT inside this void helper returns only from the helper, so the calling test goes on.
    server = std::make_unique<testserver::Server>(testserver::ServerOptions{});
    ASSERT_TRUE(server->Start()) << server->LastError();
    // The port is set before the client is activated, and the wait below lasts until the client
    // reports itself connected.
    w->Connection().TCPLink().SetPort(server->Port());
    w->Connection().QClient().SetActive(true);
    ASSERT_TRUE(WaitFor([&] { return w->Connection().QClient().Connected(); }));
  }

  // Registers the child with the window's list, shows it, then makes it active, so the child added
  // last is always the active one.
  TestChild* AddChild(const QString& title) {
    auto* child = new TestChild(title);
    w->Children().Add(child);
    child->show();
    w->MdiArea()->setActiveSubWindow(child);
    return child;
  }

  // Null unless ConnectClient ran; TearDown stops it only then.
  std::unique_ptr<testserver::Server> server;
};

TEST_F(MainWindowTest, TheWindowOpensCollapsedAndDisconnectedWithTheProgramTitle) {
  EXPECT_EQ(w->windowTitle(), ToQt(res::kAppTitle));
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), TParamsPanel::kCollapsedPanelWidth);
  EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
  // The right sub panel is the grip; it stays disabled until a connect enables it.
  EXPECT_FALSE(RightSubPanel(w->ParamsPanel())->isEnabled());
  EXPECT_EQ(ReportType(w->ParamsPanel())->count(), 7);
  EXPECT_EQ(ReportType(w->ParamsPanel())->currentIndex(), 0);
  // The user name is WT/ followed by at most the first 15 characters of the host name; a
  // 20-character host name is cut to its first 15.
  EXPECT_EQ(w->ProgramParams().GetUserName(),
            "WT/" + QSysInfo::machineHostName().left(15).toStdString());
  EXPECT_EQ(PeoplesCount(w->ParamsPanel())->text(), QStringLiteral("&Сотрудники (0 человек)"));
}

// Which actions a user can reach, by connection and by the number of child windows.
TEST_F(MainWindowTest, ActionEnabledRulesFollowConnectionAndChildWindows) {
  struct Case {
    bool connected;
    int children;
  };
  // One case per connection state with no children, plus one and two children to tell apart the
  // rules that start at one window and at two.
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 1}, Case{true, 2}}) {
    SCOPED_TRACE(testing::Message() << "connected " << c.connected << ", children " << c.children);
    w->ProgramParams().SetConnected(c.connected);
    for (int i = 0; i < c.children; ++i) AddChild(QStringLiteral("Окно %1").arg(i));
    // Refreshes the actions after the connected flag changes; children joining already refresh
    // them, as TheActionsFollowWhatTheyReadAsItChanges shows.
    w->UpdateActions();

    EXPECT_EQ(w->Actions().ActionConnectToServer->isEnabled(), !c.connected);
    EXPECT_EQ(w->Actions().ActionDisconnectFromServer->isEnabled(), c.connected);
    for (QAction* a :
         {w->Actions().ActionWindowArrange, w->Actions().ActionWindowCascade,
          w->Actions().ActionWindowClose, w->Actions().ActionWindowMinimizeAll,
          w->Actions().ActionWindowTileHorizontal, w->Actions().ActionWindowTileVertical})
      EXPECT_EQ(a->isEnabled(), c.children > 0) << a->text().toStdString();
    // Next window and the window list share one bound: with a single child both stay off, with two
    // both are on.
    EXPECT_EQ(w->Actions().ActionNextWindow->isEnabled(), c.children > 1);
    EXPECT_EQ(w->Actions().ActionWindowList->isEnabled(), c.children >= 2);
    // The client is not connected here whatever the parameters say.
    EXPECT_FALSE(w->Actions().ActionHideShowParams->isEnabled());
    for (QAction* a : {w->Actions().ActionOptionDlg, w->Actions().ActionQuitProg,
                       w->Actions().ActionHelpIndex, w->Actions().ActionAbout,
                       w->Actions().ActionEmployeeInfo, w->Actions().ActionLegitimateReasons})
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // No report window offers its table yet.
    EXPECT_FALSE(w->Actions().ActionExportToText->isEnabled());

    // Closing every subwindow and processing pending events also empties the window's own list, so
    // the next case starts counting from zero.
    for (QMdiSubWindow* child : w->MdiArea()->subWindowList()) child->close();
    ProcessPending();
    EXPECT_TRUE(w->Children().List().isEmpty());
  }
}

TEST_F(MainWindowTest, ExportIsOfferedWhileAReportWindowIsTheActiveChild) {
  auto* report = new TestReportChild(QStringLiteral("Отчёт"));
  w->Children().Add(report);
  report->show();
  AddChild(QStringLiteral("Протокол"));
  // AddChild made the second child active, so the report window is not in front and export starts
  // off.
  EXPECT_FALSE(w->Actions().ActionExportToText->isEnabled());

  w->MdiArea()->setActiveSubWindow(report);
  // Text and HTML export need only a report window in front; Excel export also follows the
  // ExcelInstalled flag.
  for (bool excel : {false, true}) {
    w->ProgramParams().SetExcelInstalled(excel);
    w->UpdateActions();
    EXPECT_TRUE(w->Actions().ActionExportToText->isEnabled());
    EXPECT_TRUE(w->Actions().ActionExportToHTML->isEnabled());
    EXPECT_EQ(w->Actions().ActionExportToExcel->isEnabled(), excel);
  }
}

// The actions follow what they read at once, as it changes, with no update asked for and before
// the event loop has gone idle: children joining and leaving, the active child, disconnecting.
TEST_F(MainWindowTest, TheActionsFollowWhatTheyReadAsItChanges) {
  // Each check follows its change directly, with no UpdateActions and no ProcessPending in
  // between, so the actions must be updated inside the change itself.
  const TMainActions& a = w->Actions();
  TestChild* first = AddChild(QStringLiteral("Первое"));
  EXPECT_TRUE(a.ActionWindowCascade->isEnabled());
  EXPECT_FALSE(a.ActionWindowList->isEnabled());
  auto* report = new TestReportChild(QStringLiteral("Отчёт"));
  w->Children().Add(report);
  report->show();
  EXPECT_TRUE(a.ActionWindowList->isEnabled()) << "two windows";
  w->MdiArea()->setActiveSubWindow(report);
  EXPECT_TRUE(a.ActionExportToText->isEnabled()) << "a report window in front";
  w->MdiArea()->setActiveSubWindow(first);
  EXPECT_FALSE(a.ActionExportToText->isEnabled());
  // Closing the report leaves one child, so the window list and next window go off at once.
  report->close();
  EXPECT_FALSE(a.ActionWindowList->isEnabled()) << "one window left";
  EXPECT_FALSE(a.ActionNextWindow->isEnabled());

  w->ProgramParams().SetConnected(true);  // as the connect sequence leaves it
  w->UpdateActions();
  ASSERT_FALSE(a.ActionConnectToServer->isEnabled());
  // Triggering disconnect here, with no client link at all, still turns the two connect actions
  // around.
  a.ActionDisconnectFromServer->trigger();
  EXPECT_TRUE(a.ActionConnectToServer->isEnabled());
  EXPECT_FALSE(a.ActionDisconnectFromServer->isEnabled());
}

TEST_F(MainWindowTest, HideShowFollowsTheClientsConnection) {
  // Starts a real client link; the connected flag in the parameters stays false throughout, so
  // only the client's link can enable the action.
  ConnectClient();
  // No explicit update: the client's notices of its link update the actions.
  EXPECT_TRUE(WaitFor([&] { return w->Actions().ActionHideShowParams->isEnabled(); }));
  // Deactivating the client ends its link; WaitFor gives the client's notice time to arrive.
  w->Connection().QClient().SetActive(false);
  EXPECT_TRUE(WaitFor([&] { return !w->Actions().ActionHideShowParams->isEnabled(); }));
}

TEST_F(MainWindowTest, ThresholdEditsTakeDigitsOnlyAndCheckTheirRangeOnLeaving) {
  Connect();
  // Collects the boxes the exit rules raise, so their text, caption and icon can be checked.
  BoxRecorder boxes;
  // Keys: digits pass, letters, signs and backspace are dropped, Delete deletes.
  OverTime(w->ParamsPanel())->clear();
  OverTime(w->ParamsPanel())->setFocus();
  // Of the typed 1a2-я3 only 1, 2 and 3 pass; the backspace pressed next is dropped as well, so
  // 123 remains rather than 12.
  TypeText(OverTime(w->ParamsPanel()), QStringLiteral("1a2-я3"));
  PressKey(OverTime(w->ParamsPanel()), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  EXPECT_EQ(OverTime(w->ParamsPanel())->text(), QStringLiteral("123"));
  // With the cursor at 0, Delete removes the 1 in front of it, leaving 23.
  OverTime(w->ParamsPanel())->setCursorPosition(0);
  PressKey(OverTime(w->ParamsPanel()), Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
  EXPECT_EQ(OverTime(w->ParamsPanel())->text(), QStringLiteral("23"));

  // 2000 is out of range: the box names 1439, the focus comes back and the text stays.
  OverTime(w->ParamsPanel())->setText(QStringLiteral("2000"));
  Leave(OverTime(w->ParamsPanel()));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Можно вводить только цифры в диапазоне от 0 до 1439");
  EXPECT_EQ(boxes.boxes[0].Caption, res::kCaptionError);
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  EXPECT_TRUE(WaitFor([&] { return OverTime(w->ParamsPanel())->hasFocus(); }));
  EXPECT_EQ(OverTime(w->ParamsPanel())->text(), QStringLiteral("2000"));
  // Corrected, so leaving it says nothing more.
  OverTime(w->ParamsPanel())->setText(QStringLiteral("20"));

  struct Case {
    QString typed;
    QString after;
    bool box;
  };
  const Case cases[] = {
      {"", "0", false},                      // empty becomes the minimum
      {"1439", "1439", false},               // the maximum itself is fine
      {"-5", "5", true},                     // a negative number loses its sign, with the box
      {"99999999999", "99999999999", true},  // too long for a number: out of range, no crash
      {"4294967296", "4294967296", true},    // 2^32 is no 0 in disguise
  };
  // OverTime still holds the focus the first box gave back; the first Leave moves it away, so
  // OverTime's exit rule runs once more on 20 and stays silent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    boxes.boxes.clear();
    Tardiness(w->ParamsPanel())->setText(c.typed);
    Leave(Tardiness(w->ParamsPanel()));
    EXPECT_EQ(Tardiness(w->ParamsPanel())->text(), c.after);
    EXPECT_EQ(boxes.boxes.size(), c.box ? 1u : 0u);
  }
}

TEST_F(MainWindowTest, TabAndShiftTabLeaveTheThresholdEditsWhoseRangeIsThenChecked) {
  // Shows the smoke time edit, which the third case types into.
  Connect();
  w->ParamsPanel()->ShowSmokeTimeControls(2);
  BoxRecorder boxes;
  struct Case {
    QLineEdit* edit;
    Qt::Key key;
    QString typed;
    bool box;
  };
  const Case cases[] = {
      {OverTime(w->ParamsPanel()), Qt::Key_Tab, "2000", true},
      {Tardiness(w->ParamsPanel()), Qt::Key_Tab, "15", false},
      {SmokeTime(w->ParamsPanel()), Qt::Key_Backtab, "1440", true},
      {Tardiness(w->ParamsPanel()), Qt::Key_Backtab, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.typed.toStdString());
    boxes.boxes.clear();
    c.edit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitFor([&] { return c.edit->hasFocus(); }));
    c.edit->clear();
    QTest::keyClicks(c.edit, c.typed);
    EXPECT_EQ(c.edit->text().toStdString(), c.typed.toStdString());
    // Qt sends Shift+Tab as Key_Backtab with the Shift modifier, so Backtab cases carry Shift.
    QTest::keyClick(c.edit, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_FALSE(c.edit->hasFocus()) << "the key moved the focus on";
    // The focus has already left, but the range check runs only after pending events are
    // processed, and that check may bring the focus back.
    ProcessPending();
    ASSERT_EQ(boxes.boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes.boxes[0].Text, "Можно вводить только цифры в диапазоне от 0 до 1439");
      EXPECT_TRUE(WaitFor([&] { return c.edit->hasFocus(); })) << "back to the edit to correct it";
      // 0 is in range, so the next case's focus change raises no box for this edit.
      c.edit->setText(QStringLiteral("0"));
    }
  }
}

TEST_F(MainWindowTest, AFutureDateIsResetToTodayButAPastDateStays) {
  Connect();
  BoxRecorder boxes;
  // Fixes the program's clock, so today is the QDate below rather than the machine's date.
  const testcommon::ScopedClock clock(platform::EncodeDateTime(2024, 3, 15, 10, 30, 0, 0));
  const QDate today(2024, 3, 15);

  // One day ahead is already the future: the box appears and the date goes back to today.
  DateOn(w->ParamsPanel())->setDate(today.addDays(1));
  Leave(DateOn(w->ParamsPanel()));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Нельзя генерировать отчеты за будущие даты");
  EXPECT_EQ(DateOn(w->ParamsPanel())->date(), today);
  EXPECT_TRUE(WaitFor([&] { return DateOn(w->ParamsPanel())->hasFocus(); }));

  boxes.boxes.clear();
  DateFrom(w->ParamsPanel())->setDate(QDate(2024, 2, 1));
  Leave(DateFrom(w->ParamsPanel()));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(DateFrom(w->ParamsPanel())->date(), QDate(2024, 2, 1));

  // With future reports allowed, a date ten days ahead is kept and no box appears.
  w->ProgramParams().SetFutureReport(true);
  DateOn(w->ParamsPanel())->setDate(today.addDays(10));
  Leave(DateOn(w->ParamsPanel()));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(DateOn(w->ParamsPanel())->date(), today.addDays(10));
}

TEST_F(MainWindowTest, TheDepartmentFiltersThePeopleListAndTheCaptionCountsThem) {
  Connect();
  EXPECT_EQ(DeptsList(w->ParamsPanel())->itemText(0), QStringLiteral("( --- Все отделы --- )"));
  EXPECT_EQ(ListedNames(), (QStringList{"Иванов И.И.", "Ивашкина Е.П.", "Петров П.П."}));
  EXPECT_EQ(PeoplesCount(w->ParamsPanel())->text(), QStringLiteral("&Сотрудники (3 человек)"));
  QTreeWidgetItem* first = PeoplesList(w->ParamsPanel())->topLevelItem(0);
  EXPECT_EQ(first->text(0), QStringLiteral("101"));
  EXPECT_EQ(first->checkState(0), Qt::Unchecked);
  EXPECT_EQ(
      first->toolTip(1),
      QStringLiteral("Иванов И.И.\nработает в отделе: \"Бухгалтерия\"\nфирмы \"Северный завод\""));

  DeptsList(w->ParamsPanel())->setCurrentIndex(2);  // "Цех"
  EXPECT_EQ(ListedNames(), (QStringList{"Ивашкина Е.П.", "Петров П.П."}));
  EXPECT_EQ(PeoplesCount(w->ParamsPanel())->text(), QStringLiteral("&Сотрудники (2 человек)"));
  // With a single department chosen the item's tooltip is empty, unlike in the all-departments
  // list, where it names the department and the firm.
  EXPECT_TRUE(PeoplesList(w->ParamsPanel())->topLevelItem(0)->toolTip(1).isEmpty());
  EXPECT_EQ(PeoplesList(w->ParamsPanel())->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 2);

  // Full names when the option says so; the selection buttons walk every item.
  w->ProgramParams().SetFullFIO(true);
  // The list is rebuilt by DeptsListChange after the option changes.
  w->ParamsPanel()->DeptsListChange();
  EXPECT_EQ(ListedNames(), (QStringList{"Ивашкина Елена Петровна", "Петров Пётр Павлович"}));
  // Select all checks both people; unchecking the first gives off, on; invert turns that into on,
  // off, which the selection reports in list order.
  SelectAllButton(w->ParamsPanel())->click();
  PeoplesList(w->ParamsPanel())->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  InvertButton(w->ParamsPanel())->click();
  const auto selection = w->ParamsPanel()->PeopleSelection();
  ASSERT_EQ(selection.size(), 2u);
  EXPECT_TRUE(selection[0].Checked);
  EXPECT_FALSE(selection[1].Checked);
  DeSelectAllButton(w->ParamsPanel())->click();
  EXPECT_FALSE(w->ParamsPanel()->PeopleSelection()[0].Checked);
}

TEST_F(MainWindowTest, TypingInThePeopleListSearchesByTheStartOfTheName) {
  Connect();
  Params(w->ParamsPanel())->setCurrentWidget(Peoples(w->ParamsPanel()));
  QTreeWidget* list = PeoplesList(w->ParamsPanel());
  list->setFocus();
  ASSERT_TRUE(WaitFor([&] { return list->hasFocus(); }));
  EXPECT_FALSE(FindPanel(w->ParamsPanel())->isVisible());

  TypeText(list, QStringLiteral("ив"));
  EXPECT_TRUE(FindPanel(w->ParamsPanel())->isVisible());
  EXPECT_EQ(FindName(w->ParamsPanel())->text(), QStringLiteral("ив"));
  EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Иванов И.И."));

  TypeChar(list, QChar(u'я'));  // matches nothing: dropped
  EXPECT_EQ(FindName(w->ParamsPanel())->text(), QStringLiteral("ив"));
  TypeText(list, QStringLiteral("аш"));
  EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Ивашкина Е.П."));
  PressKey(list, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  EXPECT_EQ(FindName(w->ParamsPanel())->text(), QStringLiteral("ива"));

  PressKey(list, Qt::Key_Shift, Qt::ShiftModifier);  // not a letter: the search ends
  EXPECT_FALSE(FindPanel(w->ParamsPanel())->isVisible());
  EXPECT_TRUE(FindName(w->ParamsPanel())->text().isEmpty());

  TypeChar(list, QChar(u'п'));
  EXPECT_EQ(list->currentItem()->text(1), QStringLiteral("Петров П.П."));
  w->ParamsPanel()->RunButton()->setFocus();  // leaving the list ends the search too
  EXPECT_TRUE(WaitFor([&] { return !FindPanel(w->ParamsPanel())->isVisible(); }));
}

// The one place that pins down "collapsed": the panel is collapsed exactly when its width is not
// the expanded width, whatever that width has become.
TEST_F(MainWindowTest, ThePanelIsCollapsedExactlyWhenItsWidthIsNotTheExpandedWidth) {
  Connect();
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_TRUE(Params(w->ParamsPanel())->isVisible());
  w->ParamsPanel()->HideShowBarExecute();
  EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), 15);
  EXPECT_FALSE(Params(w->ParamsPanel())->isVisible());
  EXPECT_FALSE(w->ParamsPanel()->RunButton()->isVisible());
  // A width equal to the collapsed one counts as expanded.
  w->ParamsPanel()->ExpandedPanelWidth = 15;
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
}

TEST_F(MainWindowTest, AClickOnTheGripTogglesAndADragResizesWithinBounds) {
  Connect();
  QWidget* grip = RightSubPanel(w->ParamsPanel());
  // 215 pixels, or more where the font needs them.
  const int expanded = w->ParamsPanel()->ExpandedPanelWidth;
  EXPECT_GE(expanded, 215);
  // The pointer's place on the screen; the grip moves with the panel's edge.
  const QPoint at = grip->mapToGlobal(QPoint(6, 40));
  // A click that moves no more than 10 pixels toggles.
  SendMouse(grip, QEvent::MouseButtonPress, at);
  // 10 pixels is the bound itself: a move of exactly 10 still counts as a click.
  SendMouse(grip, QEvent::MouseMove, at + QPoint(10, 0));
  SendMouse(grip, QEvent::MouseButtonRelease, at + QPoint(10, 0));
  EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
  SendMouse(grip, QEvent::MouseButtonPress, at);
  SendMouse(grip, QEvent::MouseButtonRelease, at);
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), expanded);

  // A drag widens the panel by the distance moved; later expansions use the new width.
  SendMouse(grip, QEvent::MouseButtonPress, at);
  SendMouse(grip, QEvent::MouseMove, at + QPoint(30, 0));
  // Moves of 30 and then 60 from the press point give a width of expanded plus 60, not plus 90:
  // the width follows the distance from the press, not the sum of the moves.
  SendMouse(grip, QEvent::MouseMove, at + QPoint(60, 0));
  ASSERT_NE(QApplication::overrideCursor(), nullptr) << "a drag shows the splitter's cursor";
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SplitHCursor);
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), expanded + 60);
  SendMouse(grip, QEvent::MouseButtonRelease, at + QPoint(60, 0));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The press is over: a move without the button drags nothing.
  SendMouse(grip, QEvent::MouseMove, at + QPoint(90, 0));
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), expanded + 60);
  EXPECT_EQ(w->ParamsPanel()->ExpandedPanelWidth, expanded + 60);
  // The sub panel's expanded width is the panel's less 15, the collapsed width.
  EXPECT_EQ(w->ParamsPanel()->ExpandedSubPanelWidth, expanded + 60 - 15);
  // Collapsing and expanding again returns to the dragged width, not to the starting one.
  w->ParamsPanel()->HideShowBarExecute();
  w->ParamsPanel()->HideShowBarExecute();
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), expanded + 60);

  // Bounds: no narrower than the collapsed grip plus one, no wider than half the window.
  SendMouse(grip, QEvent::MouseButtonPress, at);
  SendMouse(grip, QEvent::MouseMove, at + QPoint(-5000, 0));
  // 16 is the collapsed 15 plus one; the upper bound is half the window by integer division, so a
  // 1101-pixel window caps the panel at 550.
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), 16);
  SendMouse(grip, QEvent::MouseMove, at + QPoint(5000, 0));
  EXPECT_EQ(w->ParamsPanel()->LeftPanelWidth(), w->width() / 2);
  SendMouse(grip, QEvent::MouseButtonRelease, at + QPoint(5000, 0));
  EXPECT_EQ(w->ParamsPanel()->ExpandedPanelWidth, w->width() / 2);
}

TEST_F(MainWindowTest, TheGripShowsWhereThePanelWillGoWhileThePointerIsOverIt) {
  Connect();
  // The picture before the pointer enters, to compare against on entering and on leaving.
  const QImage hide = HideShowPanelImage(w->ParamsPanel())->pixmap().toImage();
  QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QApplication::sendEvent(HideShowPanelImage(w->ParamsPanel()), &enter);
  EXPECT_NE(HideShowPanelImage(w->ParamsPanel())->pixmap().toImage(), hide);
  EXPECT_EQ(HideShowPanelImage(w->ParamsPanel())->cursor().shape(), Qt::BitmapCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(HideShowPanelImage(w->ParamsPanel()), &leave);
  EXPECT_EQ(HideShowPanelImage(w->ParamsPanel())->pixmap().toImage(), hide);
  EXPECT_EQ(HideShowPanelImage(w->ParamsPanel())->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, CtrlF6MovesToTheNextWindowAndWrapsAtTheEnd) {
  TestChild* a = AddChild(QStringLiteral("Первое"));
  TestChild* b = AddChild(QStringLiteral("Второе"));
  ASSERT_EQ(w->MdiArea()->currentSubWindow(), b);
  // The key goes to the main window, not to a child; from b, the last added, it wraps round to a.
  QTest::keyClick(w.get(), Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(w->MdiArea()->currentSubWindow(), a) << "from the last window to the first";
  QTest::keyClick(w.get(), Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(w->MdiArea()->currentSubWindow(), b);

  // Closing a child takes it out of the list and clears the active one.
  a->close();
  ProcessPending();
  EXPECT_EQ(w->Children().List(), (QList<QMdiSubWindow*>{b}));
}

TEST_F(MainWindowTest, F6InAChildWindowBringsBackTheCollapsedPanel) {
  ConnectClient();
  Connect();
  w->ParamsPanel()->CollapsePanel();
  TestChild* child = AddChild(QStringLiteral("Отчёт"));
  child->widget()->setFocus();
  // F6 is sent to the child's widget, where the focus is, not to the main window.
  QTest::keyClick(child->widget(), Qt::Key_F6);
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());

  // The last child closing while connected re-expands a collapsed panel as well.
  w->ParamsPanel()->CollapsePanel();
  child->close();
  ProcessPending();
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  // Ends the client's link before TearDown stops the server.
  w->Connection().QClient().SetActive(false);
}

TEST_F(MainWindowTest, QuittingClosesTheConnectionsAndTheWindow) {
  ConnectClient();
  // All three effects are checked straight after trigger, with no events processed, so quitting
  // writes the status text, deactivates the client and hides the window before trigger returns.
  w->Actions().ActionQuitProg->trigger();
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spStatus),
            QStringLiteral("Закрытие сетевых подключений"));
  EXPECT_FALSE(w->Connection().QClient().Active());
  EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, TheWindowMenuItemRestoresTheDefaultSizeCentred) {
  w->showMaximized();
  ProcessPending();
  w->Actions().ActionDefaultBounds->trigger();
  ProcessPending();
  EXPECT_FALSE(w->isMaximized());
  // Centred by halves: on a 1920 by 1080 screen the window lands at 960 - 275 and 540 - 225, that
  // is 685, 315.
  EXPECT_EQ(w->size(), QSize(550, 450));
  const QRect screen = w->screen()->geometry();
  EXPECT_EQ(w->pos(), QPoint(screen.width() / 2 - 275, screen.height() / 2 - 225));
}

TEST_F(MainWindowTest, TheSmokeBreakControlsShowOnlyForTheSmokeBreakMethod) {
  // With cleared settings the smoke time edit is hidden.
  EXPECT_FALSE(SmokeTime(w->ParamsPanel())->isVisibleTo(QueryParams(w->ParamsPanel())));
  // The window is destroyed and built anew after the setting is written, so the new window reads
  // it while it is built.
  w.reset();
  platform::SettingsStore store(SettingsFile());
  store.WriteNumber("Расширенные:МетодМягкихПрогулов", 2);
  ASSERT_TRUE(store.Save());
  // The new window is never shown; isVisibleTo judges visibility relative to the query parameters
  // widget, which works on a hidden window.
  w = std::make_unique<TFormZentrixMain>();
  for (QWidget* c : std::initializer_list<QWidget*>{
           SmokeTime(w->ParamsPanel()), SmokeTimeLabel(w->ParamsPanel()),
           SmokeTimeUpDown(w->ParamsPanel()), SmokeTimeMinuteLabel(w->ParamsPanel())})
    EXPECT_TRUE(c->isVisibleTo(QueryParams(w->ParamsPanel())));
}

TEST_F(MainWindowTest, StatusPanelsFitTheirTexts) {
  // SetStatusPanelText writes to the panel it names and ShowStatusText to the status panel; the
  // empty panel, given nothing, stays empty.
  w->StatusBar()->SetStatusPanelText(TMainStatusBar::spCompany, "Северный завод");
  w->StatusBar()->ShowStatusText("Закрытие сетевых подключений");
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spStatus),
            QStringLiteral("Закрытие сетевых подключений"));
  EXPECT_EQ(StatusPanelText(w->StatusBar(), TMainStatusBar::spCompany),
            QStringLiteral("Северный завод"));
  EXPECT_TRUE(StatusPanelText(w->StatusBar(), TMainStatusBar::spEmpty).isEmpty());
}

}  // namespace
}  // namespace app
