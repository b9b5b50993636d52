// The options dialog alone: its controls carry every parameter there and back through the
// parameters' transfers, the connected state, the previews, the help topics and the server
// chooser.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/common/Images.h"
#include "app/common/UpDown.h"
#include "app/dialogs/DialogOptionsUnit.h"
#include "app/dialogs/ServerChooser.h"
#include "model/uparams.h"
#include "qttext/QtText.h"
#include "resources/OptionsStrings.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/TextFit.h"
#include "tests/app/WindowProbes.h"

namespace app {

using qttext::ToQt;
namespace {

using model::TOptionsDialogControls;
using model::TProgramParamsUrv;

// The parameters moved into a new dialog, as the options action does it.
struct DialogWithParams {
  // The parameters start default-constructed; each test sets only what it checks, so every other
  // control shows its default.
  TProgramParamsUrv params;
  // A plain value that carries the controls' states between the parameters and the dialog: Show
  // fills it from the parameters, and TakeBack overwrites it with the dialog's state before the
  // parameters read it.
  TOptionsDialogControls controls;
  // Built with no parent, so the struct owns the dialog and destroys it with itself.
  TDialogOptions dialog{nullptr};

  void Show(bool connected = false) {
    // Points the parameters at this struct's controls before any transfer, so SaveToDialog writes
    // into it and the two Load calls read from it.
    params.OptionsDialog = &controls;
    params.SaveToDialog();
    // The connected flag is applied after the values are saved and before SetControls, so the
    // dialog gets one snapshot that already holds the flag.
    params.SetDialogConnected(connected);
    dialog.SetControls(controls);
  }
  // What OK hands back to the parameters.
  void TakeBack() {
    // Copies the widgets' state into controls first, since the Load calls read the struct, not the
    // widgets.
    controls = dialog.Controls();
    // Connection fields load first and the rest second; the checks below need both to see the
    // server, the user and the other values come back.
    params.LoadConnectionFromDialog();
    params.LoadFromDialog();
  }
};

// A bare dialog with no parameters: fixed captions, exactly three pages in the order Connection,
// Advanced, Interface, and the first page current when it opens.
TEST(DialogOptions, TextsPagesAndButtons) {
  TDialogOptions d(nullptr);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Параметры"));
  ASSERT_EQ(d.OptionsPageControl->count(), 3);
  EXPECT_EQ(d.OptionsPageControl->tabText(0), QStringLiteral("Соединение"));
  EXPECT_EQ(d.OptionsPageControl->tabText(1), QStringLiteral("Расширенные"));
  EXPECT_EQ(d.OptionsPageControl->tabText(2), QStringLiteral("Интерфейс"));
  EXPECT_EQ(d.OptionsPageControl->widget(0), d.ConnectionPage);
  EXPECT_EQ(d.OptionsPageControl->widget(1), d.MiscPage);
  EXPECT_EQ(d.OptionsPageControl->widget(2), d.Interfacepage);
  EXPECT_EQ(d.OptionsPageControl->currentWidget(), d.ConnectionPage);
  EXPECT_EQ(d.OkButton->text(), QStringLiteral("Ok"));
  EXPECT_EQ(d.CancelButton->text(), QStringLiteral("Отмена"));
  EXPECT_EQ(d.HelpButton->text(), QStringLiteral("Справка"));
  EXPECT_EQ(d.ConnectionWarning->text(),
            QStringLiteral("Невозможно изменить параметры, пока соединение активно."));
  EXPECT_EQ(d.ServerLabel->text(), QStringLiteral("Имя (&адрес)  сервера"));
  EXPECT_EQ(d.SelectServerButton->text(), QStringLiteral("..."));
  EXPECT_EQ(d.FullFIO->text(), QStringLiteral("&Полные имя и отчество в списке сотрудников."));
  // The indices used in later tests must stay within these counts: up to 3 for the absences method
  // and up to 2 for the message level.
  ASSERT_EQ(d.SoftAbsencesMethod->count(), 4);
  EXPECT_EQ(d.SoftAbsencesMethod->itemText(2), QStringLiteral("Применять метод \"Перекура\""));
  ASSERT_EQ(d.MessagesLevel->count(), 3);
  EXPECT_EQ(d.MessagesLevel->itemText(1), QStringLiteral("Ошибки и предупреждения"));
  EXPECT_EQ(d.Label12->text(), QStringLiteral("методах запрета перехода через сутки"));
}

// A round trip: each value set here must show in its control and come back unchanged after
// TakeBack. CalcTardiness is never set, so its box must stay clear.
TEST(DialogOptions, ShowsTheParametersAndHandsThemBackUnchanged) {
  DialogWithParams t;
  TProgramParamsUrv& p = t.params;
  p.SetServerName("10.1.2.3");
  p.SetUserName("WT/DESK-7");
  p.SetUserPass("secret");
  p.SetAutoConnect(true);
  p.SetCalcOverTimes(true);
  p.SetFullFIO(true);
  p.SetShowPeopleStatus(true);
  p.SetSoftAbsencesMethod(3);
  p.SetAbsenesCalcMethod(1);
  p.SetAllowOverDayForbid(2);
  p.SetMessagesLevel(1);
  p.SetBackDays(4);
  p.MaximumHoursAllowed = 36;
  t.Show();

  const TDialogOptions& d = t.dialog;
  EXPECT_EQ(d.ServerName->text(), QStringLiteral("10.1.2.3"));
  EXPECT_EQ(d.UserName->text(), QStringLiteral("WT/DESK-7"));
  EXPECT_EQ(d.UserPass->text(), QStringLiteral("secret"));
  EXPECT_EQ(d.UserPass->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(d.AutoConnect->isChecked());
  EXPECT_TRUE(d.CalcOverTimes->isChecked());
  EXPECT_FALSE(d.CalcTardiness->isChecked());
  EXPECT_TRUE(d.FullFIO->isChecked());
  EXPECT_TRUE(d.ShowPeopleStatus->isChecked());
  EXPECT_EQ(d.SoftAbsencesMethod->currentIndex(), 3);
  EXPECT_EQ(d.AbsenesCalcMethod->currentIndex(), 1);
  EXPECT_EQ(d.AllowOverDayForbid->currentIndex(), 2);
  EXPECT_EQ(d.MessagesLevel->currentIndex(), 1);
  EXPECT_EQ(d.BackDays->text(), QStringLiteral("4"));
  EXPECT_EQ(d.MaximumHoursAllowed->text(), QStringLiteral("36"));

  // The snapshot lets the test check that controls the user never touched, such as FullFIO and
  // CalcTardiness, come back exactly as they went in.
  const TOptionsDialogControls before = t.controls;
  t.TakeBack();
  EXPECT_EQ(p.GetServerName(), "10.1.2.3");
  EXPECT_EQ(p.GetUserPass(), "secret");
  EXPECT_EQ(p.GetSoftAbsencesMethod(), 3);
  EXPECT_EQ(p.GetAllowOverDayForbid(), 2);
  EXPECT_EQ(p.GetMessagesLevel(), 1);
  EXPECT_EQ(p.GetBackDays(), 4);
  EXPECT_EQ(p.MaximumHoursAllowed, 36);
  EXPECT_TRUE(p.GetShowPeopleStatus());
  EXPECT_EQ(t.controls.FullFIO, before.FullFIO);
  EXPECT_EQ(t.controls.CalcTardiness, before.CalcTardiness);
}

// Ticking one box changes its own parameter and no other: a box wired to the wrong value shows.
TEST(DialogOptions, EachCheckBoxCarriesItsOwnParameter) {
  // box is a pointer to a QCheckBox member of the dialog and get is a pointer to the matching
  // const getter, so one loop can click any box and read any parameter.
  struct Case {
    const char* name;
    QCheckBox* TDialogOptions::*box;
    bool (TProgramParamsUrv::*get)() const;
  };
  const Case cases[] = {
      {"AutoConnect", &TDialogOptions::AutoConnect, &TProgramParamsUrv::GetAutoConnect},
      {"FutureReport", &TDialogOptions::FutureReport, &TProgramParamsUrv::GetFutureReport},
      {"FullDetayledReport", &TDialogOptions::FullDetayledReport,
       &TProgramParamsUrv::GetFullDetayledReport},
      {"AllowFreeWorkPlan", &TDialogOptions::AllowFreeWorkPlan,
       &TProgramParamsUrv::GetAllowFreeWorkPlan},
      {"CalcOverTimes", &TDialogOptions::CalcOverTimes, &TProgramParamsUrv::GetCalcOverTimes},
      {"CalcTardiness", &TDialogOptions::CalcTardiness, &TProgramParamsUrv::GetCalcTardiness},
      {"IncludeOvertimeInAll", &TDialogOptions::IncludeOvertimeInAll,
       &TProgramParamsUrv::GetIncludeOvertimeInAll},
      {"NotDinnerAsUptime", &TDialogOptions::NotDinnerAsUptime,
       &TProgramParamsUrv::GetNotDinnerAsUptime},
      {"FullFIO", &TDialogOptions::FullFIO, &TProgramParamsUrv::GetFullFIO},
      {"MaximizeReport", &TDialogOptions::MaximizeReport, &TProgramParamsUrv::GetMaximizeReport},
      {"AutoHideParamsPanel", &TDialogOptions::AutoHideParamsPanel,
       &TProgramParamsUrv::GetAutoHideParamsPanel},
      {"SoundableAlerts", &TDialogOptions::SoundableAlerts, &TProgramParamsUrv::GetSoundableAlerts},
      {"Form12ReportWarning", &TDialogOptions::Form12ReportWarning,
       &TProgramParamsUrv::GetForm12ReportWarning},
  };
  // Each case builds a fresh dialog from default parameters and clicks exactly one box. The inner
  // loop compares cases by address: only the current case's getter may return true, so all
  // thirteen defaults must be false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogWithParams t;
    t.Show();
    QCheckBox* box = t.dialog.*c.box;
    // A disabled box ignores click(), and its parameter would stay false. This assertion makes the
    // failure name that cause instead.
    ASSERT_TRUE(box->isEnabled());
    box->click();
    t.TakeBack();
    for (const Case& other : cases) EXPECT_EQ((t.params.*other.get)(), &other == &c) << other.name;
    // ShowPeopleStatus is left out of the table because its box is disabled, as the server-name
    // test shows. Clicking any other box must still leave it false.
    EXPECT_FALSE(t.params.GetShowPeopleStatus());
  }
}

TEST(DialogOptions, EachListAndUpDownCarriesItsOwnParameter) {
  DialogWithParams t;
  t.params.SetBackDays(1);
  t.params.MaximumHoursAllowed = 24;
  t.Show();
  TDialogOptions& d = t.dialog;
  d.SoftAbsencesMethod->setCurrentIndex(2);
  d.AbsenesCalcMethod->setCurrentIndex(1);
  d.AllowOverDayForbid->setCurrentIndex(3);
  d.MessagesLevel->setCurrentIndex(2);
  // The up-downs step with the arrow keys in their read-only edits and stop at their ends.
  for (int i = 0; i < 6; ++i) QTest::keyClick(d.BackDays, Qt::Key_Up);
  // Two Down presses take the hours from 24 to 22.
  QTest::keyClick(d.MaximumHoursAllowed, Qt::Key_Down);
  QTest::keyClick(d.MaximumHoursAllowed, Qt::Key_Down);
  t.TakeBack();
  EXPECT_EQ(t.params.GetSoftAbsencesMethod(), 2);
  EXPECT_EQ(t.params.GetAbsenesCalcMethod(), 1);
  EXPECT_EQ(t.params.GetAllowOverDayForbid(), 3);
  EXPECT_EQ(t.params.GetMessagesLevel(), 2);
  // Six Up presses from 1 would reach 7, but the value comes back as 5, so 5 is the top of the
  // days up-down.
  EXPECT_EQ(t.params.GetBackDays(), 5);
  EXPECT_EQ(t.params.MaximumHoursAllowed, 22);

  // Each range's other end.
  t.params.MaximumHoursAllowed = 2;
  // Showing again resends the current parameters to the same dialog, including BackDays 5 from the
  // first half and the hours now set to 2.
  t.Show();
  // From 2, the first Down gives 1 and the next two do nothing, so 1 is the lower end of the
  // hours. One Down then moves the days from 5 to 4.
  for (int i = 0; i < 3; ++i) QTest::keyClick(d.MaximumHoursAllowed, Qt::Key_Down);
  QTest::keyClick(d.BackDays, Qt::Key_Down);
  t.TakeBack();
  EXPECT_EQ(t.params.MaximumHoursAllowed, 1);
  EXPECT_EQ(t.params.GetBackDays(), 4);
}

// A combo index with no matching item shows as -1, yet the parameter keeps its own value (7 and
// -1) after TakeBack. The up-downs clamp instead: 0 shows as 1 and 500 as 72, and the clamped
// values are what come back.
TEST(DialogOptions, ValuesTheControlsCannotHoldComeBackUnchangedOrWithinRange) {
  DialogWithParams t;
  t.params.SetMessagesLevel(7);  // no such item
  t.params.SetSoftAbsencesMethod(-1);
  t.params.SetBackDays(0);             // below the up-down's range
  t.params.MaximumHoursAllowed = 500;  // above it
  t.Show();
  EXPECT_EQ(t.dialog.MessagesLevel->currentIndex(), -1);
  EXPECT_EQ(t.dialog.BackDays->text(), QStringLiteral("1"));
  EXPECT_EQ(t.dialog.MaximumHoursAllowed->text(), QStringLiteral("72"));
  t.TakeBack();
  EXPECT_EQ(t.params.GetMessagesLevel(), 7);
  EXPECT_EQ(t.params.GetSoftAbsencesMethod(), -1);
  EXPECT_EQ(t.params.GetBackDays(), 1);
  EXPECT_EQ(t.params.MaximumHoursAllowed, 72);
}

// On the connection page only the server name can be edited. User name, password and the
// people-status box are disabled, so the user name set beforehand survives TakeBack.
TEST(DialogOptions, ServerNameTypedIsTakenUserFieldsAreShownOnly) {
  DialogWithParams t;
  t.params.SetServerName("old");
  t.params.SetUserName("WT/HOST");
  t.Show();
  TDialogOptions& d = t.dialog;
  EXPECT_FALSE(d.UserName->isEnabled());
  EXPECT_FALSE(d.UserPass->isEnabled());
  EXPECT_FALSE(d.ShowPeopleStatus->isEnabled());
  // Selecting all first makes the typed text replace "old" rather than add to it.
  d.ServerName->selectAll();
  QTest::keyClicks(d.ServerName, "secsrv.local");
  t.TakeBack();
  EXPECT_EQ(t.params.GetServerName(), "secsrv.local");
  EXPECT_EQ(t.params.GetUserName(), "WT/HOST");
}

TEST(DialogOptions, ConnectedStateLocksTheServerControlsAndShowsTheWarning) {
  for (const bool connected : {false, true}) {
    SCOPED_TRACE(connected ? "connected" : "not connected");
    DialogWithParams t;
    t.Show(connected);
    const TDialogOptions& d = t.dialog;
    // isHidden is used, not isVisible, because the dialog is never shown: isVisible would be false
    // in both runs.
    EXPECT_EQ(d.ConnectionWarning->isHidden(), !connected);
    EXPECT_EQ(d.ServerName->isEnabled(), !connected);
    EXPECT_EQ(d.ServerLabel->isEnabled(), !connected);
    EXPECT_EQ(d.SelectServerButton->isEnabled(), !connected);
    EXPECT_EQ(d.UserLogo->isEnabled(), !connected);
    // The rest of the page stays as it is.
    EXPECT_TRUE(d.AutoConnect->isEnabled());
    EXPECT_FALSE(d.UserName->isEnabled());
    // The connected state must also appear in the returned controls, through the warning and
    // server-name flags.
    const TOptionsDialogControls back = d.Controls();
    EXPECT_EQ(back.ConnectionWarningVisible, connected);
    EXPECT_EQ(back.ServerNameEnabled, !connected);
  }
}

TEST(DialogOptions, FullNamePreviewFollowsTheCheckBox) {
  TDialogOptions d(nullptr);
  const QImage on = ResourceBitmap(res::kFullFioOnImage).toImage();
  const QImage off = ResourceBitmap(res::kFullFioOffImage).toImage();
  // If the two resource images were equal, the checks below would pass without any swap.
  ASSERT_NE(on, off);
  TOptionsDialogControls c;
  c.FullFIO = true;
  d.SetControls(c);
  d.show();
  EXPECT_EQ(d.ShowFullFioLogo->pixmap().toImage(), on);
  d.FullFIO->click();
  EXPECT_EQ(d.ShowFullFioLogo->pixmap().toImage(), off);
  d.FullFIO->click();
  EXPECT_EQ(d.ShowFullFioLogo->pixmap().toImage(), on);
}

// Help on each page in turn, then the three links on the Misc page, must hand over their URLs in
// exactly that order. OpenedUrls records each URL that is handed over.
TEST(DialogOptions, HelpOpensThePageTopicAndTheMethodTopics) {
  OpenedUrls opened;
  TDialogOptions d(nullptr);
  d.show();
  for (int page = 0; page < 3; ++page) {
    d.OptionsPageControl->setCurrentIndex(page);
    QTest::mouseClick(d.HelpButton, Qt::LeftButton);
  }
  d.OptionsPageControl->setCurrentWidget(d.MiscPage);
  // The links are clicked by mouse, so the dialog must be on screen with real geometry for the
  // clicks to land.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  for (THelpLink* link : {d.Label7, d.Label3, d.Label12}) QTest::mouseClick(link, Qt::LeftButton);

  std::vector<QString> pages;
  // Only file names are compared, so the folder holding the pages does not matter.
  for (const QUrl& url : opened.urls) pages.push_back(url.fileName());
  const std::vector<QString> expected = {"OptionsPage1.htm",          "OptionsPage2.htm",
                                         "OptionsPage3.htm",          "SoftAbsencesMethod.htm",
                                         "AbsencesReasonsMethod.htm", "OverDayForbidMethod.htm"};
  EXPECT_EQ(pages, expected);
}

// ---------------------------------------------------------------------------------------------
// The server chooser

class ServerChooserTest : public ::testing::Test {
 protected:
  // Each test installs its own browse command. SetUp saves the one in force and TearDown puts it
  // back, so these commands never reach other tests.
  void SetUp() override { previous_ = SetHostBrowseCommand(DefaultHostBrowseCommand()); }
  void TearDown() override { SetHostBrowseCommand(previous_); }
  // The timeout defaults to ten seconds. The silent-browser test passes 100 ms to see a search
  // stopped.
  static void Use(QString program, QStringList arguments, int timeoutMs = 10000) {
    SetHostBrowseCommand({std::move(program), std::move(arguments), timeoutMs});
  }
  static QStringList Hosts(const TServerChooserDialog& d) {
    QStringList hosts;
    for (int i = 0; i < d.FoundList->count(); ++i) hosts << d.FoundList->item(i)->text();
    return hosts;
  }

 private:
  THostBrowseCommand previous_;
};

// A host comes only from a line that starts with '=' and has a non-blank name and an address. '+'
// and '-' lines, a line cut off after the name, a blank name and an empty line all give none. A
// trailing dot in the name is dropped, \032 becomes a space and \. a dot, and a carriage return or
// quoted text after the fields is ignored.
TEST_F(ServerChooserTest, ParsesResolvedLinesOnly) {
  struct Case {
    const char* line;
    // A null name means the line must parse to no host, so name and address are not read.
    const char* name;  // nullptr: no host
    const char* address;
  };
  const Case cases[] = {
      {"=;eth0;IPv4;Srv;_ssh._tcp;local;secsrv.local;192.168.10.5;22;", "secsrv.local",
       "192.168.10.5"},
      {"=;eth0;IPv4;Srv;_ssh._tcp;local;secsrv.local.;10.0.0.1;22;\"a;b\" \"c\"", "secsrv.local",
       "10.0.0.1"},
      {"=;wlan0;IPv4;S;_x._tcp;local;my\\032pc\\.x.local;10.0.0.2;1;\r", "my pc.x.local",
       "10.0.0.2"},
      {"+;eth0;IPv4;Srv;_ssh._tcp;local", nullptr, nullptr},
      {"-;eth0;IPv4;Srv;_ssh._tcp;local", nullptr, nullptr},
      {"=;eth0;IPv4;Srv;_ssh._tcp;local;secsrv.local", nullptr, nullptr},
      {"=;eth0;IPv4;Srv;_ssh._tcp;local; ;10.0.0.3;22;", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto host = ParseBrowsedLine(QByteArray(c.line));
    if (!c.name) {
      EXPECT_FALSE(host);
      continue;
    }
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Name, QString::fromUtf8(c.name));
    EXPECT_EQ(host->Address, QString::fromUtf8(c.address));
  }
}

TEST_F(ServerChooserTest, ListsEachAnnouncedHostOnceWithItsAddresses) {
  // cat replays browse output recorded in the test data. Each host must appear once, in the order
  // shown, with all its addresses joined by newlines in the tooltip.
  Use("cat", {QStringLiteral(WT_TEST_DATA_DIR "/dialogs/avahi-browse.txt")});
  // The name passed in is trimmed of surrounding spaces before it goes into the edit.
  TServerChooserDialog d(nullptr, " 127.0.0.1 ");
  EXPECT_EQ(d.NameEdit->text(), QStringLiteral("127.0.0.1"));
  // The search runs as a separate process, so the test polls until it ends.
  ASSERT_TRUE(WaitFor([&] { return !Searching(d); }));
  EXPECT_EQ(Hosts(d), (QStringList{"BUH-PC.local", "printer-3.local", "secsrv.local"}));
  const auto secsrv = d.FoundList->findItems("secsrv.local", Qt::MatchExactly);
  ASSERT_EQ(secsrv.size(), 1);
  EXPECT_EQ(secsrv.first()->toolTip(), QStringLiteral("fe80::2a0:c9ff:fe14:8a3c\n192.168.10.5"));
  EXPECT_TRUE(d.StatusLabel->text().isEmpty());

  // Picking a host puts its name in the edit, which OK returns.
  d.FoundList->setCurrentItem(secsrv.first());
  EXPECT_EQ(d.HostName(), QStringLiteral("secsrv.local"));
}

// A command that cannot start leaves the list empty and reports the search as unavailable. OK
// stays disabled until a name is typed, and the typed name is trimmed.
TEST_F(ServerChooserTest, WithoutTheBrowserTheNameIsTyped) {
  Use("/nonexistent/avahi-browse", {});
  TServerChooserDialog d(nullptr, "");
  ASSERT_TRUE(WaitFor([&] { return !Searching(d); }));
  EXPECT_EQ(d.StatusLabel->text(), ToQt(res::kServerChooserUnavailable));
  EXPECT_EQ(d.FoundList->count(), 0);
  EXPECT_FALSE(d.OkButton->isEnabled());
  QTest::keyClicks(d.NameEdit, "  server-2 ");
  EXPECT_TRUE(d.OkButton->isEnabled());
  EXPECT_EQ(d.HostName(), QStringLiteral("server-2"));

  // A browser that fails (no daemon) is the same to the user.
  Use("sh", {"-c", "exit 1"});
  TServerChooserDialog failed(nullptr, "");
  ASSERT_TRUE(WaitFor([&] { return !Searching(failed); }));
  EXPECT_EQ(failed.StatusLabel->text(), ToQt(res::kServerChooserUnavailable));
}

// With a 100 ms timeout, a command that would sleep 30 seconds is stopped, and the status turns
// from searching to none found.
TEST_F(ServerChooserTest, ASilentBrowserIsStoppedAndNeverHoldsTheWindow) {
  Use("sleep", {"30"}, 100);
  QElapsedTimer clock;
  clock.start();
  {
    TServerChooserDialog d(nullptr, "");
    EXPECT_TRUE(Searching(d));
    EXPECT_EQ(d.StatusLabel->text(), ToQt(res::kServerChooserSearching));
    ASSERT_TRUE(WaitFor([&] { return !Searching(d); }));
    EXPECT_EQ(d.StatusLabel->text(), ToQt(res::kServerChooserNoneFound));
  }
  // Closing the chooser while a search runs ends it at once.
  Use("sleep", {"30"});
  {
    // This dialog keeps the ten-second default and is destroyed as soon as its process runs. The
    // elapsed check below shows that destruction waits neither for the sleep nor for the timeout.
    TServerChooserDialog d(nullptr, "");
    ASSERT_TRUE(WaitFor([&] {
      return d.findChild<QProcess*>() && d.findChild<QProcess*>()->state() == QProcess::Running;
    }));
  }
  EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(ServerChooserTest, TheChosenNameBecomesTheServerNameCancelChangesNothing) {
  Use("cat", {QStringLiteral(WT_TEST_DATA_DIR "/dialogs/avahi-browse.txt")});
  TDialogOptions d(nullptr);
  d.ServerName->setText("old-server");

  {
    // The lambda answers the chooser that the button opens modally. Answered confirms that it ran.
    ModalAnswer<TServerChooserDialog> answer([](TServerChooserDialog& chooser) {
      EXPECT_EQ(chooser.windowTitle(), ToQt(res::kServerChooserCaption));
      // The chooser opens with the text already in the server edit.
      EXPECT_EQ(chooser.NameEdit->text(), QStringLiteral("old-server"));
      WaitFor([&] { return chooser.FoundList->count() == 3; });
      // Row 1 of the replayed list is printer-3.local. Cancel must discard this choice.
      chooser.FoundList->setCurrentRow(1);
      QTest::mouseClick(chooser.CancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(d.SelectServerButton, Qt::LeftButton);
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(d.ServerName->text(), QStringLiteral("old-server"));

  {
    ModalAnswer<TServerChooserDialog> answer([](TServerChooserDialog& chooser) {
      WaitFor([&] { return chooser.FoundList->count() == 3; });
      chooser.FoundList->setCurrentRow(1);
      QTest::mouseClick(chooser.OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(d.SelectServerButton, Qt::LeftButton);
    EXPECT_TRUE(answer.Answered());
  }
  // OK copies the chosen row's name into the server edit.
  EXPECT_EQ(d.ServerName->text(), QStringLiteral("printer-3.local"));
}

// Every page as a user sees it with the settings filled in: each label, caption and entry whole,
// no control laid over another.
TEST(DialogOptionsLook, EveryPageShowsItsTextsWholeAndNothingOverlaps) {
  DialogWithParams t;
  t.params.SetServerName("secsrv.local");
  t.params.SetUserName("WT/DESK-7");
  t.params.SetUserPass("secret");
  t.params.SetSoftAbsencesMethod(2);
  t.params.SetBackDays(1);
  t.params.MaximumHoursAllowed = 24;
  t.params.SetFullFIO(true);
  // Shown as connected, so the warning is visible and its text is checked for cutting too.
  t.Show(true);
  t.dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.dialog));
  for (int page = 0; page < t.dialog.OptionsPageControl->count(); ++page) {
    t.dialog.OptionsPageControl->setCurrentIndex(page);
    // Lets the layout settle after the tab switch before texts and overlaps are measured.
    ProcessPending();
    SCOPED_TRACE(t.dialog.OptionsPageControl->tabText(page).toStdString());
    EXPECT_EQ(CutTexts(t.dialog, 20), std::vector<std::string>{});
    EXPECT_EQ(OverlappingControls(t.dialog), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace app
