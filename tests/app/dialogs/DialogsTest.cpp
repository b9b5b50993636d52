// The small dialogs: the about box and its version texts, the splash, the window list with its
// close buttons, the employee card, and help pages, also on a desktop where no program takes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/common/AppGlobals.h"
#include "app/common/Help.h"
#include "app/common/MdiChildForm.h"
#include "app/dialogs/DialogAboutUnit.h"
#include "app/dialogs/DialogEmployeeInfoUnit.h"
#include "app/dialogs/DialogOptionsUnit.h"
#include "app/dialogs/DialogWindowsListUnit.h"
#include "app/launch/DialogTerminate.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/reasons/DialogReasonUnit.h"
#include "common/FileSizeLimit.h"
#include "common/TempDir.h"
#include "model/WindowHelpers.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/TextFit.h"
#include "tests/app/WindowProbes.h"

namespace app {

using qttext::ToQt;
namespace {

TEST(AboutBox, FillsItsTextsFromTheVersionResource) {
  TDialogAbout about(nullptr, TVersionInfo{{2, 5, 1, 77}, "Учёт на проходной", "3.4.5.6"});
  EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
  EXPECT_EQ(about.VersionLabel->text(), QStringLiteral("Версия 2.5 (выпуск 1, постройка 77)"));
  EXPECT_EQ(about.ProductLabel->text(), QStringLiteral("Учёт на проходной"));
  EXPECT_EQ(about.ProductVersion->text(), QStringLiteral("Версия 3.4 (выпуск 5.6)"));
  EXPECT_FALSE(about.Progressor->isVisibleTo(&about));
  EXPECT_TRUE(about.OkButton->isVisibleTo(&about));
  EXPECT_EQ(about.size(), QSize(410, 250));

  // The program's own build.
  TDialogAbout own;
  const TVersionInfo v = ProgramVersionInfo();
  EXPECT_EQ(own.VersionLabel->text(),
            ToQt(platform::Format(res::kAboutVersion, {v.FileVersion[0], v.FileVersion[1],
                                                       v.FileVersion[2], v.FileVersion[3]})));
}

TEST(AboutBox, AMalformedProductVersionLeavesTheDesignText) {
  const char* malformed[] = {"3.4.5",    "3.4.x.6", "3.4.5.6.7",         "",
                             "-1.2.3.4", "3..5.6",  "99999999999.1.1.1", "3.4.5.6 "};
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    std::array<int, 4> parts{9, 9, 9, 9};
    EXPECT_FALSE(ParseProductVersion(text, parts));
    EXPECT_EQ(parts, (std::array<int, 4>{9, 9, 9, 9}));
    TDialogAbout about(nullptr, TVersionInfo{{1, 0, 0, 0}, std::nullopt, std::string(text)});
    EXPECT_EQ(about.ProductVersion->text(), ToQt(res::kAboutProductVersion));
    EXPECT_EQ(about.ProductLabel->text(), ToQt(res::kAboutProduct));
  }
  std::array<int, 4> parts{};
  EXPECT_TRUE(ParseProductVersion("10.0.0.1", parts));
  EXPECT_EQ(parts, (std::array<int, 4>{10, 0, 0, 1}));

  TDialogAbout none(nullptr, std::nullopt);
  EXPECT_EQ(none.VersionLabel->text(), ToQt(res::kAboutVersion));
}

TEST(AboutBox, AsTheSplashItHasNoCaptionNoOkButtonAndShowsItsProgressBar) {
  TDialogAbout splash;
  splash.MakeSplash();
  EXPECT_TRUE(splash.windowTitle().isEmpty());
  EXPECT_FALSE(splash.OkButton->isVisibleTo(&splash));
  EXPECT_TRUE(splash.Progressor->isVisibleTo(&splash));
  // The panel with its margins and, below it, the whole progress bar.
  EXPECT_EQ(splash.size(), QSize(410, 242));
  EXPECT_TRUE(splash.rect().contains(splash.Progressor->geometry()));
  EXPECT_EQ(splash.Progressor->height(), 17);
  EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}

TEST(ProgressDialog, TheTitleAsTheDesktopShowsItFitsAndThePartsFollowTheWidth) {
  const QString before = QGuiApplication::applicationDisplayName();
  // Were a display name set, Qt would show it after the title: the dialog widens for it too.
  QGuiApplication::setApplicationDisplayName(ToQt(res::kAppTitle));
  TDialogGenerateReport d(nullptr);
  QGuiApplication::setApplicationDisplayName(before);
  QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  bold.setBold(true);
  const QString shown =
      ToQt(res::kGenerateReportCaption) + QStringLiteral(" \u2014 ") + ToQt(res::kAppTitle);
  EXPECT_GE(d.width(), QFontMetrics(bold).horizontalAdvance(shown) + 4 * 20);
  EXPECT_GE(d.width(), 235);
  EXPECT_EQ(d.height(), 104);
  EXPECT_EQ(d.ProgressBar1->geometry(), QRect(10, 45, d.width() - 20, 17));
  EXPECT_EQ(d.ProcessInfo->geometry(), QRect(10, 25, d.width() - 19, 17));
  EXPECT_LE(std::abs(d.ButtonTerminate->geometry().center().x() - d.width() / 2), 1);
}

// A child window that may refuse to close, as a report still being filled does.
class Child : public TMdiChildForm {
 public:
  explicit Child(const QString& title) {
    setWindowTitle(title);
    setWidget(new QLabel(title));
  }
  bool refuse = false;

 protected:
  bool FormCloseQuery() override { return !refuse; }
};

class WindowListTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    w = std::make_unique<TFormZentrixMain>();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (const char* title : {"Первое", "Второе", "Третье"}) {
      auto* c = new Child(QString::fromUtf8(title));
      w->Children().Add(c);
      c->show();
      children.push_back(c);
    }
  }
  void Fill(TDialogWindowList& d) {
    for (QMdiSubWindow* c : w->Children().List()) d.AddWindow(c->windowIcon(), c->windowTitle());
    d.ChildWindows = const_cast<QList<QMdiSubWindow*>*>(&w->Children().List());
  }
  void Select(TDialogWindowList& d, int row) {
    d.WindowList->setCurrentItem(d.WindowList->topLevelItem(row));
  }
  std::unique_ptr<TFormZentrixMain> w;
  std::vector<Child*> children;
};

TEST_F(WindowListTest, OkWaitsForASelectionAndClosingRemovesTheItems) {
  TDialogWindowList d(w.get());
  Fill(d);
  EXPECT_FALSE(d.OkButton->isEnabled());
  EXPECT_FALSE(d.CloseWindow->isEnabled());
  d.OkButton->click();  // nothing selected: the dialog stays
  EXPECT_EQ(d.result(), 0);

  Select(d, 1);
  EXPECT_TRUE(d.OkButton->isEnabled());
  d.CloseWindow->click();
  EXPECT_EQ(d.WindowList->topLevelItemCount(), 2);
  EXPECT_EQ(w->Children().List().size(), 2);
  EXPECT_EQ(d.WindowList->topLevelItem(1)->text(0), QStringLiteral("Третье"));

  for (int left = 1; left >= 0; --left) {
    Select(d, 0);
    d.CloseWindow->click();
    EXPECT_EQ(d.WindowList->topLevelItemCount(), left);
    EXPECT_EQ(d.CloseAllButton->isEnabled(), left > 0);
  }
  EXPECT_TRUE(w->Children().List().isEmpty());
}

TEST_F(WindowListTest, CloseAllStopsAtTheFirstWindowThatRefuses) {
  children[1]->refuse = true;
  TDialogWindowList d(w.get());
  Fill(d);
  d.CloseAllButton->click();  // must return: a refusing window would loop forever otherwise
  EXPECT_EQ(w->Children().List().size(), 2);
  ASSERT_EQ(d.WindowList->topLevelItemCount(), 2);
  EXPECT_EQ(d.WindowList->topLevelItem(0)->text(0), QStringLiteral("Второе"));
  EXPECT_TRUE(d.CloseAllButton->isEnabled());

  // Closing the refusing window alone keeps its item as well.
  Select(d, 0);
  d.CloseWindow->click();
  EXPECT_EQ(d.WindowList->topLevelItemCount(), 2);

  children[1]->refuse = false;
  d.CloseAllButton->click();
  EXPECT_EQ(d.WindowList->topLevelItemCount(), 0);
  EXPECT_FALSE(d.CloseAllButton->isEnabled());
}

TEST_F(WindowListTest, CtrlWOpensTheListAndOkShowsTheChosenWindow) {
  w->MdiArea()->setActiveSubWindow(children[2]);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TDialogWindowList*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_EQ(d->WindowList->topLevelItemCount(), 3);
    d->WindowList->setCurrentItem(d->WindowList->topLevelItem(0));
    d->OkButton->click();
  });
  children[2]->widget()->setFocus();
  QTest::keyClick(children[2]->widget(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(shown);
  EXPECT_EQ(w->MdiArea()->activeSubWindow(), children[0]);
}

TEST_F(WindowListTest, ALongCaptionWidensTheListSoEveryEntryReadsWhole) {
  auto* report = new Child(QStringLiteral(
      "О сотруднике (подробно) (с 01.03.2026 по 31.03.2026) (прерван)"));
  w->Children().Add(report);
  report->show();
  TDialogWindowList d(w.get());
  Fill(d);
  d.show();
  ProcessPending();
  EXPECT_GT(d.width(), 417);
  const std::vector<std::string> cut = CutTexts(d, 10);
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
}

class EmployeeCardTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    FillDemoDomain();
  }
  void TearDown() override { ClearDemoDomain(); }
};

TEST_F(EmployeeCardTest, ShowsTheEmployeeAndTheAccessTree) {
  // The first employee works on a free schedule and may not stay past midnight.
  TDialogEmployeeInfo card(nullptr, &Domain().Employees.Items(0));
  EXPECT_EQ(card.windowTitle(), QStringLiteral("Данные о сотруднике"));
  EXPECT_EQ(card.FullNameLabel->text(), QStringLiteral("Иванов Иван Ильич"));
  EXPECT_EQ(card.IdLabel->text(), QStringLiteral("1010"));
  EXPECT_EQ(card.TNLabel->text(), QStringLiteral("101"));
  EXPECT_EQ(card.FreeWorkPlanLabel->text(), QStringLiteral("разрешен"));
  EXPECT_EQ(card.OverDayForbidden->text(), QStringLiteral("запрещен"));

  QTreeWidgetItem* root = card.AccessZonesList->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("Иванов И.И."));
  EXPECT_TRUE(root->isExpanded());
  QTreeWidgetItem* zones = root->child(0)->child(0);
  EXPECT_EQ(zones->text(0), QStringLiteral("Зоны доступа (Всего 2)"));
  EXPECT_TRUE(zones->isExpanded());
  EXPECT_EQ(zones->child(0)->child(0)->text(0), QStringLiteral("Временное окно \"Пятидневка\""));
  EXPECT_FALSE(zones->child(0)->icon(0).isNull());

  TDialogEmployeeInfo other(nullptr, &Domain().Employees.Items(1));
  EXPECT_EQ(other.FreeWorkPlanLabel->text(), QStringLiteral("запрещен"));
  EXPECT_EQ(other.OverDayForbidden->text(), QStringLiteral("разрешен"));

  try {
    TDialogEmployeeInfo none(nullptr, nullptr);
    FAIL() << "no employee must be refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Не указан сотрудник");
  }
}

TEST_F(EmployeeCardTest, ALongFullNameAndTheZonesReadWhole) {
  model::TEmployee& e = Domain().Employees.Items(0);
  e.FullFIO = "Александрова-Константинопольская Александра Константиновна";
  TDialogEmployeeInfo card(nullptr, &e);
  card.show();
  ProcessPending();
  const std::vector<std::string> cut = CutTexts(card, 50);
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
}

TEST_F(EmployeeCardTest, TheEmployeeActionOpensTheCardOfTheSelectedEmployeeOnly) {
  TFormZentrixMain w;
  w.show();
  w.ParamsPanel()->DeptsListChange();
  int opened = 0;
  const auto closeCard = [&] {
    QTimer::singleShot(0, [&] {
      if (auto* card = qobject_cast<TDialogEmployeeInfo*>(QApplication::activeModalWidget())) {
        ++opened;
        EXPECT_EQ(card->TNLabel->text(), QStringLiteral("103"));
        card->ButtonOk->click();
      }
    });
  };
  closeCard();
  w.Actions().ActionEmployeeInfo->trigger();  // nothing selected: nothing opens
  ProcessPending();
  EXPECT_EQ(opened, 0);

  PeoplesList(w.ParamsPanel())->setCurrentItem(PeoplesList(w.ParamsPanel())->topLevelItem(2));
  closeCard();
  w.Actions().ActionEmployeeInfo->trigger();
  EXPECT_EQ(opened, 1);
}

TEST(Help, TopicsOpenAsPagesInTheBrowserAndAMissingOneSaysSo) {
  OpenedUrls opened;
  BoxRecorder boxes;
  ShowHelp(kHelpShowContents, "");
  ShowHelp(kHelpShowTopic, "WindowDialog.htm");
  ASSERT_EQ(opened.urls.size(), 2u);
  EXPECT_EQ(opened.urls[0].fileName(), QStringLiteral("index.htm"));
  const QString page = opened.urls[1].toLocalFile();
  EXPECT_TRUE(page.startsWith(HelpFolder()));
  QFile written(page), shipped(QStringLiteral(":/help/WindowDialog.htm"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), shipped.readAll());
  EXPECT_TRUE(boxes.boxes.empty());

  // A topic is a page name: one that reaches out of the help (to a picture the program ships)
  // is refused like a missing one.
  for (const char* missing : {"Nothing.htm", "../index.htm", "../icons/MAINICON.svg"}) {
    ShowHelp(kHelpShowTopic, missing);
  }
  EXPECT_EQ(opened.urls.size(), 2u);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].Text, "Невозможно отобразить справку. Файл \"Nothing.htm\" не найден");
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_EQ(boxes.boxes[2].Text, model::HelpFileNotFoundText("../icons/MAINICON.svg"));
}

// No program takes the page (no browser, no xdg-open): the box says so and names the page's file,
// which the user can open by hand.
TEST(Help, APageNoProgramTakesIsNamedInTheBox) {
  OpenedUrls opener(OpenedUrls::kNoViewer);
  BoxRecorder boxes;
  ShowHelp(kHelpShowTopic, "Reason.htm");
  ASSERT_EQ(opener.urls.size(), 1u);
  const QString file = opener.urls[0].toLocalFile();
  EXPECT_EQ(file, HelpFolder() + QStringLiteral("/Reason.htm"));
  EXPECT_TRUE(QFile::exists(file)) << "the named file is there to be opened";
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            "Не удалось открыть справку: не найдена программа для просмотра страниц.\n"
            "Страница справки: " + file.toStdString());
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
}

// The desktop's opener with xdg-open's exit status: a stand-in first on PATH records the page it
// is given and ends with the status asked for (3: "a required tool could not be found", as when
// no program shows web pages); none at all is a PATH without one.
class StandInXdgOpen {
 public:
  explicit StandInXdgOpen(std::optional<int> status)
      : path_(qgetenv("PATH")), opener_(SetPageOpener(nullptr)) {
    if (status) {
      const std::filesystem::path script = dir_.Path() / "xdg-open";
      std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir_.File("calls")
                            << "'\nexit " << *status << "\n";
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    qputenv("PATH", QByteArray::fromStdString(dir_.Path().string()) +
                        (status ? ":" + path_ : QByteArray()));
  }
  ~StandInXdgOpen() {
    qputenv("PATH", path_);
    SetPageOpener(opener_);
  }
  StandInXdgOpen(const StandInXdgOpen&) = delete;
  StandInXdgOpen& operator=(const StandInXdgOpen&) = delete;

  std::string Calls() const {
    std::ifstream in(dir_.File("calls"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  testcommon::TempDir dir_;
  QByteArray path_;
  TPageOpener opener_;  // the tests' own, put back
};

// No opener was ever started, or every one has ended and been heard.
bool OpenersEnded() {
  const QList<QProcess*> processes = qApp->findChildren<QProcess*>();
  return std::all_of(processes.begin(), processes.end(),
                     [](QProcess* p) { return p->state() == QProcess::NotRunning; });
}

// xdg-open starts whether or not anything can show a page: its exit status tells. A status of 0
// opens the page without a word; any other, or no xdg-open at all, gives the box that names the
// page's file, which the user can open by hand.
TEST(Help, XdgOpensStatusTellsWhetherThePageOpened) {
  const QString file = HelpFolder() + QStringLiteral("/Reason.htm");
  const std::string url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toStdString();
  const std::string box = platform::Format(res::kHelpViewerMissing, {file.toStdString()});
  struct Case {
    const char* name;
    std::optional<int> status;
    bool opened;
  };
  for (const Case& c : {Case{"no program shows web pages", 3, false},
                        Case{"a browser took the page", 0, true},
                        Case{"no xdg-open", std::nullopt, false}}) {
    SCOPED_TRACE(c.name);
    const StandInXdgOpen xdgOpen(c.status);
    BoxRecorder boxes;
    ShowHelp(kHelpShowTopic, "Reason.htm");
    ASSERT_TRUE(WaitFor([&] { return OpenersEnded() && (c.opened || !boxes.boxes.empty()); }));
    ProcessPending();
    EXPECT_EQ(xdgOpen.Calls(), c.status ? url + "\n" : "");
    if (c.opened) {
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].Text, box);
      EXPECT_TRUE(QFile::exists(file)) << "the named file is there to be opened";
    }
  }
}

// A page that cannot be written whole (a full disk, here a file-size limit) is not opened: the box
// names the page's file and the system's reason, and the page written before keeps its bytes.
TEST(Help, APageThatCannotBeWrittenNamesItsReasonAndKeepsTheEarlierPage) {
  {
    OpenedUrls first;  // the pages as a first opening writes them
    ShowHelp(kHelpShowTopic, "Reason.htm");
  }
  const QString file = HelpFolder() + QStringLiteral("/Reason.htm");
  {
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write("an earlier page");
  }
  OpenedUrls opened;
  BoxRecorder boxes;
  {
    const testcommon::FileSizeLimit limit(10);
    ShowHelp(kHelpShowTopic, "Reason.htm");
  }
  EXPECT_TRUE(opened.urls.empty());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            platform::Format(res::kHelpWriteFailed, {file.toStdString(), std::strerror(EFBIG)}));
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  QFile page(file);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), QByteArray("an earlier page"));
  EXPECT_EQ(QDir(HelpFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QDir(QStringLiteral(":/help")).entryList(QDir::Files))
      << "nothing half-written beside the pages";
}

// The help folder is the program's own, as the workbooks' folder is: a link at the folder or at a
// page is replaced, never written through, so the user's files it led to keep their bytes.
TEST(Help, PagesAreNeverWrittenThroughALink) {
  namespace fs = std::filesystem;
  const fs::path help = HelpFolder().toStdString();
  const testcommon::TempDir documents;
  const fs::path ownIndex = documents.Path() / "index.htm", ownFile = documents.Path() / "notes.txt";
  std::ofstream(ownIndex) << "the user's own index";
  std::ofstream(ownFile) << "the user's own notes";
  fs::remove_all(help);
  fs::create_directories(help.parent_path());
  fs::create_directory_symlink(documents.Path(), help);
  {
    OpenedUrls opened;
    BoxRecorder boxes;
    ShowHelp(kHelpShowContents, "");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(opened.urls.size(), 1u);
  }
  EXPECT_FALSE(fs::is_symlink(help));
  EXPECT_EQ(fs::status(help).permissions(), fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(help / "Reason.htm"));
  EXPECT_EQ(std::distance(fs::directory_iterator(documents.Path()), fs::directory_iterator()), 2);

  fs::remove(help / "Reason.htm");
  fs::create_symlink(ownFile, help / "Reason.htm");
  {
    OpenedUrls opened;
    ShowHelp(kHelpShowTopic, "Reason.htm");
    ASSERT_EQ(opened.urls.size(), 1u);
  }
  EXPECT_FALSE(fs::is_symlink(help / "Reason.htm"));
  QFile page(QString::fromStdString((help / "Reason.htm").string())),
      shipped(QStringLiteral(":/help/Reason.htm"));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), shipped.readAll());
  std::ifstream in(ownFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own notes");
  std::ifstream index(ownIndex);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(index), {}), "the user's own index");
}

// A help folder the program cannot use gives its reason in the box, never "not found"; nothing
// opens. Another user's folder is made only by root; a folder the user may not write stops only
// an ordinary user.
TEST(Help, AFolderThatCannotBeUsedGivesItsReason) {
  namespace fs = std::filesystem;
  const fs::path cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                             .toStdString();
  const fs::path help = HelpFolder().toStdString();
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    bool runs;
    std::function<void()> make;
    std::string reason;
    QString named;
  };
  const std::vector<Case> cases = {
      {"a file in the folder's place", true,
       [&] {
         fs::create_directories(help.parent_path());
         std::ofstream(help) << "a file";
       },
       std::string(res::kOwnFolderNotAFolder), HelpFolder()},
      {"another user's folder", root,
       [&] {
         fs::create_directories(help);
         ASSERT_EQ(::chown(help.c_str(), 65534, 65534), 0);
       },
       std::string(res::kOwnFolderOtherOwner), HelpFolder()},
      {"a cache folder the user may not write", !root,
       [&] {
         fs::create_directories(cache);
         fs::permissions(cache, fs::perms::owner_read | fs::perms::owner_exec);
       },
       std::strerror(EACCES), HelpFolder()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.runs) {
      std::cout << "row not run here: " << c.name << ": " << (root ? "root" : "an ordinary user")
                << " cannot make it\n";
      continue;
    }
    fs::remove_all(cache / "worktime");
    c.make();
    OpenedUrls opened;
    BoxRecorder boxes;
    ShowHelp(kHelpShowTopic, "Reason.htm");
    fs::permissions(cache, fs::perms::owner_all);
    EXPECT_TRUE(opened.urls.empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text,
              platform::Format(res::kHelpWriteFailed, {c.named.toStdString(), c.reason}));
    fs::remove_all(cache / "worktime");
  }
}

// F1 and every "Справка" and "Помощь" of the windows go through the one opener: without a
// program to take the page, each names its own page's file.
class HelpWithoutViewerTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    FillDemoDomain();
  }
  void TearDown() override { ClearDemoDomain(); }
};

TEST_F(HelpWithoutViewerTest, F1AndEveryHelpButtonNameTheirPagesFile) {
  OpenedUrls opener(OpenedUrls::kNoViewer);
  BoxRecorder boxes;
  TFormZentrixMain w;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Shows the dialog and clicks one of its controls as a user would.
  const auto clickIn = [](QWidget& dialog, QWidget* control) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(control, Qt::LeftButton);
  };
  struct Case {
    const char* name;
    std::function<void()> press;
    const char* page;
  };
  const std::vector<Case> cases = {
      {"F1 in the main window", [&] { QTest::keyClick(&w, Qt::Key_F1); }, "index.htm"},
      {"the window list's Помощь",
       [&] {
         TDialogWindowList d(&w);
         clickIn(d, d.HelpButton);
       },
       "WindowDialog.htm"},
      {"the employee card's Справка",
       [&] {
         TDialogEmployeeInfo d(&w, &Domain().Employees.Items(0));
         clickIn(d, d.HelpButton);
       },
       "EmployeeInfo.htm"},
      {"the options' Справка",
       [&] {
         TDialogOptions d(&w);
         clickIn(d, d.HelpButton);
       },
       "OptionsPage1.htm"},
      {"a link of the options",
       [&] {
         TDialogOptions d(&w);
         d.OptionsPageControl->setCurrentWidget(d.MiscPage);
         clickIn(d, d.Label12);
       },
       "OverDayForbidMethod.htm"},
      {"the reason dialog's Помощь",
       [&] {
         TDialogReason d(&w);
         clickIn(d, d.HelpButton);
       },
       "Reason.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.boxes.clear();
    c.press();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const QString file = HelpFolder() + QLatin1Char('/') + QString::fromUtf8(c.page);
    EXPECT_EQ(boxes.boxes[0].Text,
              platform::Format(res::kHelpViewerMissing, {file.toStdString()}));
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
    ASSERT_FALSE(opener.urls.empty());
    EXPECT_EQ(opener.urls.back().toLocalFile(), file);
  }
}

TEST(Help, EveryTopicTheWindowsOpenIsShipped) {
  for (const char* topic :
       {"index.htm", "VersionHistory.htm", "WindowDialog.htm", "EmployeeInfo.htm", "Reason.htm",
        "OptionsPage1.htm", "OptionsPage2.htm", "OptionsPage3.htm", "SoftAbsencesMethod.htm",
        "AbsencesReasonsMethod.htm", "OverDayForbidMethod.htm"}) {
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + QString::fromUtf8(topic))) << topic;
  }
}

}  // namespace
}  // namespace app
