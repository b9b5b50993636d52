// The options action on the real main window: the dialog over the parameters, and the panel
// brought in line after OK (thresholds, names, dates, smoke-break controls); Cancel changes
// nothing anywhere.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "app/common/UpDown.h"
#include "app/dialogs/DialogOptionsUnit.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/paramspanel/ParamsPanel.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/mainwindow/MainWindowFixture.h"
#include "tests/common/ScopedClock.h"

namespace app {
namespace {

// Every parameter the options touch, as one text, so that "nothing changed" is one comparison.
std::string Describe(const model::TProgramParamsUrv& p) {
  std::ostringstream s;
  s << "server=" << p.GetServerName() << " user=" << p.GetUserName() << " pass=" << p.GetUserPass()
    << " fullFio=" << p.GetFullFIO() << " auto=" << p.GetAutoConnect()
    << " future=" << p.GetFutureReport() << " status=" << p.GetShowPeopleStatus()
    << " back=" << p.GetBackDays() << " soft=" << p.GetSoftAbsencesMethod()
    << " sound=" << p.GetSoundableAlerts() << " t12=" << p.GetForm12ReportWarning()
    << " autoHide=" << p.GetAutoHideParamsPanel() << " max=" << p.GetMaximizeReport()
    << " detailed=" << p.GetFullDetayledReport() << " free=" << p.GetAllowFreeWorkPlan()
    << " overDay=" << int(p.GetAllowOverDayForbid()) << " over=" << p.GetCalcOverTimes()
    << " tard=" << p.GetCalcTardiness() << " level=" << int(p.GetMessagesLevel())
    << " absCalc=" << p.GetAbsenesCalcMethod() << " incl=" << p.GetIncludeOvertimeInAll()
    << " dinner=" << p.GetNotDinnerAsUptime() << " hours=" << p.MaximumHoursAllowed;
  return s.str();
}

class OptionsExecuteTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    // The state the connect sequence leaves, with every department listed.
    w->ParamsPanel()->ExpandPanel();
    w->ParamsPanel()->FillDepartments();
    w->ParamsPanel()->DeptsListChange();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    // No error box came up on the way.
    for (const TBoxRequest& box : boxes.boxes) ADD_FAILURE() << box.Text;
  }

  // Runs the options action; `edit` works the dialog, which then closes with OK or Cancel.
  void RunOptions(const std::function<void(TDialogOptions&)>& edit, bool ok = true) {
    ModalAnswer<TDialogOptions> answer([&](TDialogOptions& d) {
      edit(d);
      QTest::mouseClick(ok ? d.OkButton : d.CancelButton, Qt::LeftButton);
    });
    w->Actions().ActionOptionDlg->trigger();
    ASSERT_TRUE(answer.Answered());
    ProcessPending();
  }

  // A threshold the user typed: first a valid number, then the final text.
  static void Type(QLineEdit* edit, const QString& valid, const QString& text) {
    edit->setText(valid);
    edit->setText(text);
  }

  // What the user sees of the panel, as one text.
  QString PanelState() const {
    QStringList state = ListedNames();
    state << OverTime(w->ParamsPanel())->text() << Tardiness(w->ParamsPanel())->text()
          << SmokeTime(w->ParamsPanel())->text()
          << QString::number(SmokeTime(w->ParamsPanel())->isHidden())
          << QString::number(SmokeTimeLabel(w->ParamsPanel())->isHidden())
          << DateFrom(w->ParamsPanel())->date().toString(Qt::ISODate)
          << DateOn(w->ParamsPanel())->date().toString(Qt::ISODate);
    return state.join(QLatin1Char('|'));
  }

  model::TProgramParamsUrv& params() { return w->ProgramParams(); }

  BoxRecorder boxes;
};

// Each control kind changed once: an edit, check boxes, drop-down lists and both up-downs.
void ChangeEveryKind(TDialogOptions& d) {
  d.ServerName->setText("secsrv.local");
  d.AutoConnect->click();
  d.FullFIO->click();
  d.FutureReport->click();
  d.CalcTardiness->click();
  d.SoftAbsencesMethod->setCurrentIndex(0);
  d.AllowOverDayForbid->setCurrentIndex(3);
  d.MessagesLevel->setCurrentIndex(2);
  QTest::keyClick(d.BackDays, Qt::Key_Up);
  QTest::keyClick(d.MaximumHoursAllowed, Qt::Key_Down);
}

TEST_F(OptionsExecuteTest, CancelChangesNothingAnywhereOkAppliesEveryControlKind) {
  const testcommon::ScopedClock clock(platform::EncodeDate(2024, 3, 15));
  params().SetFutureReport(true);
  params().SetSoftAbsencesMethod(2);
  w->ParamsPanel()->ShowSmokeTimeControls(2);
  DateOn(w->ParamsPanel())->setDate(QDate(2024, 3, 22));
  Type(OverTime(w->ParamsPanel()), "60", "2000");
  Type(Tardiness(w->ParamsPanel()), "5", "1500");
  SmokeTime(w->ParamsPanel())->setText("2000");

  const std::string params0 = Describe(params());
  const QString panel0 = PanelState();
  RunOptions(ChangeEveryKind, /*ok=*/false);
  EXPECT_EQ(Describe(params()), params0);
  EXPECT_EQ(PanelState(), panel0);

  RunOptions(ChangeEveryKind);
  const model::TProgramParamsUrv& p = params();
  EXPECT_EQ(p.GetServerName(), "secsrv.local");
  EXPECT_TRUE(p.GetAutoConnect());
  EXPECT_TRUE(p.GetFullFIO());
  EXPECT_FALSE(p.GetFutureReport());
  EXPECT_FALSE(p.GetCalcTardiness());
  EXPECT_EQ(p.GetSoftAbsencesMethod(), 0);
  EXPECT_EQ(p.GetAllowOverDayForbid(), 3);
  EXPECT_EQ(p.GetMessagesLevel(), 2);
  EXPECT_EQ(p.GetBackDays(), 2);
  EXPECT_EQ(p.MaximumHoursAllowed, 23);
  EXPECT_EQ(ListedNames(),
            (QStringList{"Иванов Иван Ильич", "Ивашкина Елена Петровна", "Петров Пётр Павлович"}));
  EXPECT_EQ(OverTime(w->ParamsPanel())->text(), QStringLiteral("60"));
  EXPECT_EQ(Tardiness(w->ParamsPanel())->text(), QStringLiteral("5"));
  // Not the options' business.
  EXPECT_EQ(SmokeTime(w->ParamsPanel())->text(), QStringLiteral("2000"));
  EXPECT_TRUE(SmokeTime(w->ParamsPanel())->isHidden());
  EXPECT_EQ(DateOn(w->ParamsPanel())->date(), QDate(2024, 3, 15));
}

// OK writes the options at once, so that a program that ends badly loses none of them, and says
// so as the end does when it cannot; Cancel writes nothing, nor does OK while a restricted
// operator is logged in (nothing of his session is kept).
TEST_F(OptionsExecuteTest, OkWritesTheOptionsAtOnceAndSaysSoWhenItCannot) {
  namespace fs = std::filesystem;
  RunOptions(ChangeEveryKind, /*ok=*/false);
  EXPECT_FALSE(fs::exists(SettingsFile())) << "Cancel writes nothing";

  RunOptions(ChangeEveryKind);
  {
    platform::SettingsStore stored(SettingsFile());
    ASSERT_EQ(stored.Load(), platform::SettingsStore::LoadResult::Loaded);
    EXPECT_EQ(stored.ReadText("Сервер:Имя"), "secsrv.local");
    EXPECT_EQ(stored.ReadNumber("Программа:АвтоСоединение"), 1);
    EXPECT_EQ(stored.ReadNumber("Расширенные:УровеньСообщений"), 2);
    EXPECT_EQ(stored.ReadNumber("Расширенные:МаксимумЧасовВнутриПериметра"), 23);
    EXPECT_FALSE(stored.ValueExists("Окно:Слева")) << "the window's own values wait for the end";
  }

  model::TSecurityInfo restricted;
  restricted.Restricted = true;
  params().SetSecurityInfo(std::make_shared<const model::TSecurityInfo>(restricted));
  const std::string before = FileText(SettingsFile());
  RunOptions([](TDialogOptions& d) { d.FutureReport->click(); });
  EXPECT_EQ(FileText(SettingsFile()), before);
  params().SetSecurityInfo(nullptr);

  // A folder in the file's place: the options apply all the same, and the user is told.
  fs::remove(SettingsFile());
  fs::create_directories(SettingsFile());
  RunOptions([](TDialogOptions& d) { d.ServerName->setText("другой"); });
  EXPECT_EQ(params().GetServerName(), "другой");
  platform::SettingsStore again(SettingsFile());
  again.Load();
  again.WriteNumber("x", 1);
  ASSERT_FALSE(again.Save());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, platform::Format(res::kSettingsSaveFailed, {again.LastError()}));
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  boxes.boxes.clear();
  fs::remove_all(SettingsFile());  // the end writes as usual
}

TEST_F(OptionsExecuteTest, ConnectedTheServerControlsAreLockedAndOkKeepsTheConnectionSettings) {
  params().SetConnected(true);
  params().SetServerName("10.0.0.7");
  params().SetUserPass("pw");
  RunOptions([](TDialogOptions& d) {
    EXPECT_FALSE(d.ServerName->isEnabled());
    EXPECT_FALSE(d.ServerLabel->isEnabled());
    EXPECT_FALSE(d.SelectServerButton->isEnabled());
    EXPECT_FALSE(d.UserLogo->isEnabled());
    EXPECT_TRUE(d.ConnectionWarning->isVisible());
    EXPECT_EQ(d.ServerName->text(), QStringLiteral("10.0.0.7"));
    d.AutoConnect->click();  // the rest of the page still works
  });
  EXPECT_EQ(params().GetServerName(), "10.0.0.7");
  EXPECT_EQ(params().GetUserPass(), "pw");
  EXPECT_TRUE(params().GetAutoConnect());

  params().SetConnected(false);
  RunOptions([](TDialogOptions& d) {
    EXPECT_TRUE(d.ServerName->isEnabled());
    EXPECT_FALSE(d.ConnectionWarning->isVisible());
    d.ServerName->setText("");
  });
  EXPECT_EQ(params().GetServerName(), "");
}

// A threshold above its up-down's range goes back to the last valid position; a number within
// range, and a text that is no number, stay. OK applies everything in every case.
TEST_F(OptionsExecuteTest, ThresholdsAboveTheRangeGoBackToTheLastValidPosition) {
  struct Case {
    const char* valid;  // typed first
    const char* text;   // then this
    const char* after;
  };
  const Case cases[] = {
      {"60", "2000", "60"},    {"60", "1439", "1439"},
      {"60", "30", "30"},      {"60", "99999999999999999999", "60"},
      {"60", "0002000", "60"}, {"60", "12a", "12a"},  // pasted: no number, so within range
      {"60", "", ""},
  };
  int level = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.valid) + " then " + c.text);
    Type(OverTime(w->ParamsPanel()), c.valid, c.text);
    Type(Tardiness(w->ParamsPanel()), c.valid, c.text);
    level = (level + 1) % 3;
    RunOptions([&](TDialogOptions& d) { d.MessagesLevel->setCurrentIndex(level); });
    EXPECT_EQ(OverTime(w->ParamsPanel())->text(), QString::fromUtf8(c.after));
    EXPECT_EQ(Tardiness(w->ParamsPanel())->text(), QString::fromUtf8(c.after));
    EXPECT_EQ(params().GetMessagesLevel(), level);
  }
}

TEST_F(OptionsExecuteTest, FullNamesRenameOnlyTheListedEmployeesAndKeepChecksAndSelection) {
  DeptsList(w->ParamsPanel())->setCurrentIndex(2);  // "Цех": two of the three employees
  ASSERT_EQ(ListedNames(), (QStringList{"Ивашкина Е.П.", "Петров П.П."}));
  QTreeWidget* list = PeoplesList(w->ParamsPanel());
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  list->setCurrentItem(list->topLevelItem(0));

  RunOptions([](TDialogOptions& d) { d.FullFIO->click(); });
  EXPECT_EQ(ListedNames(), (QStringList{"Ивашкина Елена Петровна", "Петров Пётр Павлович"}));
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("102"));
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  EXPECT_TRUE(list->topLevelItem(0)->isSelected());
  EXPECT_TRUE(list->topLevelItem(1)->toolTip(1).isEmpty());  // a department is chosen: no tip

  // With every department listed the tips name the employee as the list does.
  DeptsList(w->ParamsPanel())->setCurrentIndex(0);
  RunOptions([](TDialogOptions& d) { d.FullFIO->click(); });
  EXPECT_EQ(ListedNames(), (QStringList{"Иванов И.И.", "Ивашкина Е.П.", "Петров П.П."}));
  EXPECT_TRUE(list->topLevelItem(2)->toolTip(1).startsWith(QStringLiteral("Петров П.П.\n")));

  // The same choice again renames nothing.
  list->topLevelItem(0)->setText(1, "как было");
  RunOptions([](TDialogOptions&) {});
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("как было"));
}

TEST_F(OptionsExecuteTest, WithoutFutureReportsDatesAfterTodayBecomeToday) {
  const testcommon::ScopedClock clock(platform::EncodeDate(2024, 3, 15));
  params().SetFutureReport(true);
  DateFrom(w->ParamsPanel())->setDate(QDate(2024, 3, 16));
  DateOn(w->ParamsPanel())->setDate(QDate(2024, 3, 22));

  // Still allowed: the dates stay.
  RunOptions([](TDialogOptions&) {});
  EXPECT_EQ(DateOn(w->ParamsPanel())->date(), QDate(2024, 3, 22));

  RunOptions([](TDialogOptions& d) { d.FutureReport->click(); });
  EXPECT_EQ(DateFrom(w->ParamsPanel())->date(), QDate(2024, 3, 15));
  EXPECT_EQ(DateOn(w->ParamsPanel())->date(), QDate(2024, 3, 15));

  // A date before today stays.
  DateFrom(w->ParamsPanel())->setDate(QDate(2024, 2, 1));
  RunOptions([](TDialogOptions&) {});
  EXPECT_EQ(DateFrom(w->ParamsPanel())->date(), QDate(2024, 2, 1));
}

TEST_F(OptionsExecuteTest, SmokeBreakControlsFollowTheSoftAbsenceMethodAtOnce) {
  const auto smokeShown = [&] {
    int shown = 0;
    for (QWidget* c : std::initializer_list<QWidget*>{
             SmokeTime(w->ParamsPanel()), SmokeTimeLabel(w->ParamsPanel()),
             SmokeTimeUpDown(w->ParamsPanel()), SmokeTimeMinuteLabel(w->ParamsPanel())})
      shown += !c->isHidden();
    return shown;
  };
  ASSERT_EQ(smokeShown(), 0);
  RunOptions([](TDialogOptions& d) { d.SoftAbsencesMethod->setCurrentIndex(2); });
  EXPECT_EQ(smokeShown(), 4);
  RunOptions([](TDialogOptions& d) {
    EXPECT_EQ(d.SoftAbsencesMethod->currentIndex(), 2);
    d.SoftAbsencesMethod->setCurrentIndex(0);
  });
  EXPECT_EQ(smokeShown(), 0);
}

TEST_F(OptionsExecuteTest, EachUseHasAFreshDialogThatIsFreedAfterwards) {
  OpenedUrls opened;
  RunOptions([](TDialogOptions& d) {
    EXPECT_EQ(d.OptionsPageControl->currentWidget(), d.ConnectionPage);
    d.OptionsPageControl->setCurrentWidget(d.MiscPage);
    QTest::mouseClick(d.HelpButton, Qt::LeftButton);
  });
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0].fileName(), QStringLiteral("OptionsPage2.htm"));
  EXPECT_TRUE(w->findChildren<TDialogOptions*>().isEmpty());
  EXPECT_EQ(params().OptionsDialog, nullptr);

  RunOptions(
      [](TDialogOptions& d) { EXPECT_EQ(d.OptionsPageControl->currentWidget(), d.ConnectionPage); },
      /*ok=*/false);
  EXPECT_TRUE(w->findChildren<TDialogOptions*>().isEmpty());
  EXPECT_EQ(params().OptionsDialog, nullptr);
}

TEST_F(OptionsExecuteTest, StatusHintsAreOffWhileTheDialogIsOpen) {
  const auto hint = [&](const char* text) {
    QStatusTipEvent tip(QString::fromUtf8(text));
    QApplication::sendEvent(w.get(), &tip);
    return w->statusBar()->currentMessage();
  };
  RunOptions([&](TDialogOptions&) { EXPECT_EQ(hint("подсказка"), QString()); });
  EXPECT_EQ(hint("подсказка"), QStringLiteral("подсказка"));
}

}  // namespace
}  // namespace app
