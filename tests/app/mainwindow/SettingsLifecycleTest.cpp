// The settings across starts: what the main window reads when it is created, what it writes when
// it is destroyed, the version history on the first start of a new version, and what a restricted
// operator leaves untouched. Each test starts with no settings at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/common/AppGlobals.h"
#include "app/common/ProtocolSink.h"
#include "app/common/QtProgress.h"
#include "app/common/UpDown.h"
#include "app/dialogs/DialogAboutUnit.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/SpreadsheetApplication.h"
#include "app/mainwindow/Startup.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "platform/DateTime.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/connect/ConnectTestSupport.h"

namespace app {
namespace {

std::unique_ptr<TFormZentrixMain> Start() {
  auto w = std::make_unique<TFormZentrixMain>();
  w->show();
  ProcessPending();
  return w;
}

platform::SettingsStore Stored() {
  platform::SettingsStore store(SettingsFile());
  store.Load();
  return store;
}

using SettingsLifecycle = CleanSettingsTest;

TEST_F(SettingsLifecycle, AFirstStartWritesAtExitAndTheNextStartReadsBackAndShowsTheHistoryOnce) {
  OpenedUrls opened;
  auto w = Start();
  EXPECT_TRUE(opened.urls.empty()) << "no help on the very first start";
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing written at the first showing";

  // Left and top are the frame's, width and height the inside's.
  w->move(60, 50);
  w->resize(700, 480);
  OverTime(w->ParamsPanel())->setText(QStringLiteral("30"));
  Tardiness(w->ParamsPanel())->setText(QStringLiteral("5"));
  DateFrom(w->ParamsPanel())->setDate(QDate(2024, 1, 10));
  DateOn(w->ParamsPanel())->setDate(QDate(2024, 1, 20));
  ReportType(w->ParamsPanel())->setCurrentIndex(3);
  w->ProgramParams().SetServerName("10.0.0.5");
  w->ProgramParams().SetMessagesLevel(1);
  w.reset();

  {
    const platform::SettingsStore s = Stored();
    EXPECT_EQ(s.ReadNumber("Окно:Слева"), 60);
    EXPECT_EQ(s.ReadNumber("Окно:Сверху"), 50);
    EXPECT_EQ(s.ReadNumber("Окно:Ширина"), 700);
    EXPECT_EQ(s.ReadNumber("Окно:Высота"), 480);
    EXPECT_EQ(s.ReadNumber("Расчет:Переработка"), 30);
    EXPECT_EQ(s.ReadNumber("Расчет:Опоздание"), 5);
    EXPECT_EQ(s.ReadNumber("Расчет:Перекур"), 0);
    EXPECT_EQ(platform::ReadSettingDateTime(s, "Расчет:ДатаС", 0),
              platform::EncodeDate(2024, 1, 10));
    EXPECT_EQ(s.ReadNumber("Интерфейс:ТипОтчета"), 3);
    EXPECT_EQ(s.ReadText("Сервер:Имя"), "10.0.0.5");
    EXPECT_EQ(s.ReadNumber("Расширенные:УровеньСообщений"), 1);
    EXPECT_FALSE(s.ValueExists("Программа:НеПервыйЗапуск"));
  }

  w = Start();
  EXPECT_EQ(OverTime(w->ParamsPanel())->text(), QStringLiteral("30"));
  EXPECT_EQ(Tardiness(w->ParamsPanel())->text(), QStringLiteral("5"));
  EXPECT_EQ(DateFrom(w->ParamsPanel())->date(), QDate(2024, 1, 10));
  EXPECT_EQ(DateOn(w->ParamsPanel())->date(), QDate(2024, 1, 20));
  EXPECT_EQ(ReportType(w->ParamsPanel())->currentIndex(), 0)
      << "the report type is written but never read";
  EXPECT_EQ(w->ProgramParams().GetServerName(), "10.0.0.5");
  EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(60, 50));
  EXPECT_EQ(w->size(), QSize(700, 480));
  // Settings without the flag: the history is shown, and the flag written at once.
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0].fileName(), QStringLiteral("VersionHistory.htm"));
  EXPECT_EQ(Stored().ReadNumber("Программа:НеПервыйЗапуск"), 1);
  w.reset();

  w = Start();
  EXPECT_EQ(opened.urls.size(), 1u) << "shown once only";
}

TEST_F(SettingsLifecycle, ATruncatedSettingsFileIsKeptAsideAndTheUserIsToldOnce) {
  {
    platform::SettingsStore s(SettingsFile());
    s.WriteText("Сервер:Имя", "10.0.0.5");
    s.WriteNumber("Окно:Слева", 60);
    s.WriteBool("Программа:НеПервыйЗапуск", true);
    ASSERT_TRUE(s.Save());
  }
  const std::string whole = FileText(SettingsFile());
  const std::string truncated = whole.substr(0, whole.size() / 2);
  std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << truncated;
  const std::string copy = SettingsFile().string() + ".bad";

  OpenedUrls opened;
  auto w = std::make_unique<TFormZentrixMain>();
  {
    BoxRecorder boxes;
    w->show();
    ProcessPending();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string said =
        "Файл настроек \"" + SettingsFile().string() +
        "\" повреждён, поэтому программа начала работу с настройками по умолчанию: имя сервера, "
        "положение окна и параметры расчёта нужно задать заново. Повреждённый файл сохранён как "
        "\"" + copy + "\".";
    EXPECT_EQ(boxes.boxes[0].Text, said);
    EXPECT_EQ(boxes.boxes[0].Caption, "Предупреждение");
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Warning);
    ASSERT_NE(w->Protocol().ProtocolWindow(), nullptr);
    ASSERT_EQ(w->Protocol().ProtocolWindow()->LineCount(), 1);
    EXPECT_EQ(LineText(w->Protocol().ProtocolWindow(), 0), said);
  }
  // The box names a copy that is there, whatever becomes of this run.
  EXPECT_EQ(FileText(copy), truncated);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "out of the way of the next save";
  EXPECT_TRUE(opened.urls.empty()) << "a damaged file is no earlier version";
  EXPECT_EQ(w->ProgramParams().GetServerName(), "127.0.0.1") << "the defaults stand";

  w->ProgramParams().SetServerName("10.0.0.9");
  w.reset();
  EXPECT_EQ(FileText(copy), truncated);
  EXPECT_FALSE(std::filesystem::exists(SettingsFile().string() + ".bad.2")) << "kept once";
  EXPECT_EQ(Stored().ReadText("Сервер:Имя"), "10.0.0.9");

  // The next start reads the new file and has nothing to say.
  BoxRecorder boxes;
  w = Start();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(w->Protocol().ProtocolWindow(), nullptr);
  EXPECT_EQ(w->ProgramParams().GetServerName(), "10.0.0.9");
}

// Fills every name a damaged file's copy may take.
void TakeEveryCopyName() {
  std::ofstream(SettingsFile().string() + ".bad") << "earlier";
  for (int n = 2; n <= 10000; ++n)
    std::ofstream(SettingsFile().string() + ".bad." + std::to_string(n)) << "earlier";
}

// When no copy can be made, the box does not promise one: the file stays as it is, and so does
// every earlier copy.
TEST_F(SettingsLifecycle, ADamagedFileThatCannotBeKeptIsNotPromisedAsKept) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  std::ofstream(SettingsFile()) << "{\"values\": ";
  TakeEveryCopyName();
  BoxRecorder boxes;
  auto w = Start();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            "Файл настроек \"" + SettingsFile().string() +
                "\" повреждён, поэтому программа начала работу с настройками по умолчанию: имя "
                "сервера, положение окна и параметры расчёта нужно задать заново. Сохранить копию "
                "повреждённого файла не удалось: Cannot keep the damaged settings file " +
                SettingsFile().string() +
                ": too many copies already. Файл оставлен как есть; пока его копию не удастся "
                "сохранить, настройки программы не будут сохранены.");
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Warning);
  EXPECT_EQ(FileText(SettingsFile()), "{\"values\": ");
  boxes.boxes.clear();
  w.reset();
  ASSERT_EQ(boxes.boxes.size(), 1u) << "and the end says the settings were not saved";
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  EXPECT_EQ(FileText(SettingsFile()), "{\"values\": ");
  EXPECT_EQ(FileText(SettingsFile().string() + ".bad.10000"), "earlier");
}

// Settings that cannot be written at the end are not lost without a word: the user is told why,
// and what stands in the way is left as it is. Run as root, a folder without write permission
// is written all the same; the other causes stop root too.
TEST_F(SettingsLifecycle, SettingsThatCannotBeWrittenAtTheEndSaySoInABox) {
  namespace fs = std::filesystem;
  const fs::path folder = SettingsFile().parent_path();
  struct Case {
    const char* name;
    bool rootWrites;
    const char* why;  // what the reason says
    std::function<void()> make;
    std::function<void()> unmake;  // what the test needs to clean up
  };
  const Case cases[] = {
      {"a settings folder that cannot be written", true, "Permission denied",
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
       },
       [&] { fs::permissions(folder, fs::perms::owner_all); }},
      {"a file in the settings folder's place", false, "Not a directory",
       [&] {
         fs::create_directories(folder.parent_path());
         std::ofstream(folder) << "the user's";
       },
       [] {}},
      {"a folder in the settings file's place", false, "is not a regular file",
       [&] { fs::create_directories(SettingsFile()); }, [] {}},
      {"a damaged file and every copy's name taken", false, "too many copies already",
       [&] {
         fs::create_directories(folder);
         std::ofstream(SettingsFile()) << "{";
         TakeEveryCopyName();
       },
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rootWrites && ::geteuid() == 0) continue;
    fs::remove_all(platform::SettingsStore::DefaultConfigRoot());
    c.make();
    const std::string before = fs::is_regular_file(folder) ? FileText(folder) : std::string();

    BoxRecorder boxes;
    auto w = Start();
    boxes.boxes.clear();  // what the start said is another test's
    w->ProgramParams().SetServerName("10.0.0.9");
    w.reset();

    // The reason is the one a save in the same place gives.
    platform::SettingsStore again(SettingsFile());
    again.Load();
    again.WriteText("Сервер:Имя", "10.0.0.9");
    ASSERT_FALSE(again.Save());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text,
              "Не удалось сохранить настройки программы: " + again.LastError());
    EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
    EXPECT_NE(again.LastError().find(c.why), std::string::npos) << again.LastError();
    if (!before.empty()) {
      EXPECT_EQ(FileText(folder), before);
    }
    c.unmake();
  }
}

// A file that cannot be read at all (here a folder in its place, which root cannot read as a file
// either) is not a damaged file: nothing is kept aside, and the box says it cannot be read.
TEST_F(SettingsLifecycle, ASettingsFileThatCannotBeReadHasABoxOfItsOwn) {
  std::filesystem::create_directories(SettingsFile());
  std::ofstream(SettingsFile() / "inside") << "the user's";
  BoxRecorder boxes;
  auto w = Start();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            "Файл настроек \"" + SettingsFile().string() +
                "\" не удаётся прочитать, поэтому программа начала работу с настройками по "
                "умолчанию. Пока файл недоступен, настройки не будут сохранены.");
  EXPECT_EQ(boxes.boxes[0].Caption, "Предупреждение");
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Warning);
  EXPECT_EQ(w->ProgramParams().GetServerName(), "127.0.0.1") << "the defaults stand";
  w.reset();
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
  EXPECT_EQ(FileText(SettingsFile() / "inside"), "the user's");
  EXPECT_FALSE(std::filesystem::exists(SettingsFile().string() + ".bad"));
}

TEST_F(SettingsLifecycle, ARestrictedOperatorLeavesTheSettingsAsTheyWere) {
  OpenedUrls opened;  // the second start shows the version history
  auto w = Start();
  w.reset();
  w = Start();  // the first showing of saved settings writes the first-run flag
  const std::string before = FileText(SettingsFile());
  OverTime(w->ParamsPanel())->setText(QStringLiteral("99"));
  w->setGeometry(10, 10, 640, 400);
  model::TSecurityInfo info;
  info.Restricted = true;
  w->ProgramParams().SetSecurityInfo(std::make_shared<const model::TSecurityInfo>(info));
  w.reset();
  EXPECT_TRUE(FileText(SettingsFile()) == before);

  // An operator with full rights saves as usual.
  w = Start();
  info.Restricted = false;
  w->ProgramParams().SetSecurityInfo(std::make_shared<const model::TSecurityInfo>(info));
  OverTime(w->ParamsPanel())->setText(QStringLiteral("99"));
  w.reset();
  EXPECT_EQ(Stored().ReadNumber("Расчет:Переработка"), 99);
}

TEST_F(SettingsLifecycle, StoredValuesAreReadAsTheWindowKeepsThem) {
  struct Case {
    int32_t stored;
    QString shown;
  };
  // An up-down position is the low 16 bits of the stored number, within 0..1439.
  for (const Case& c : {Case{65541, "5"}, Case{-1, "0"}, Case{1439, "1439"}, Case{5000, "1439"}}) {
    SCOPED_TRACE(c.stored);
    platform::SettingsStore s(SettingsFile());
    s.Load();
    s.WriteNumber("Расчет:Опоздание", c.stored);
    // Bounds of a monitor that is gone.
    s.WriteNumber("Окно:Слева", 5000);
    s.WriteNumber("Окно:Сверху", -3000);
    s.WriteNumber("Окно:Ширина", 700);
    s.WriteNumber("Окно:Высота", 480);
    ASSERT_TRUE(s.Save());
    TFormZentrixMain w;
    EXPECT_EQ(Tardiness(w.ParamsPanel())->text(), c.shown);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(w.geometry())) << "the window is brought back onto the screen";
    EXPECT_EQ(w.size(), QSize(700, 480));
  }
}

TEST_F(SettingsLifecycle, TheWholeFrameStandsOnTheScreenCentredWhenNoPlaceIsStored) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    std::optional<QRect> stored;  // frame's left and top, inside's size; none: not stored
    bool settingsFile;
  };
  const Case cases[] = {
      {"the very first start", std::nullopt, false},
      {"settings without a place (as the demo writes them)", std::nullopt, true},
      {"the top left corner", QRect(0, 0, 500, 400), true},
      {"larger than the screen", QRect(0, 0, area.width() + 50, area.height() + 50), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(SettingsFile());
    if (c.settingsFile) {
      platform::SettingsStore s(SettingsFile());
      s.WriteText("Сервер:Имя", "127.0.0.1");
      s.WriteBool("Программа:НеПервыйЗапуск", true);
      if (c.stored) {
        s.WriteNumber("Окно:Слева", c.stored->x());
        s.WriteNumber("Окно:Сверху", c.stored->y());
        s.WriteNumber("Окно:Ширина", c.stored->width());
        s.WriteNumber("Окно:Высота", c.stored->height());
      }
      ASSERT_TRUE(s.Save());
    }
    auto w = Start();
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                      << "x" << frame.height();
    EXPECT_GT(frame.height(), w->height()) << "the frame has its title bar";
    if (!c.stored) {
      EXPECT_LE((frame.center() - area.center()).manhattanLength(), 4);
      EXPECT_EQ(w->size(), QSize(833, 570).boundedTo(area.size() - (frame.size() - w->size())));
    } else if (c.stored->width() < area.width()) {
      EXPECT_EQ(frame.topLeft(), c.stored->topLeft());
      EXPECT_EQ(w->size(), c.stored->size());
    }
  }
}

TEST_F(SettingsLifecycle, OwnWindowsTakeTheInterfaceFontOfTheSettings) {
  platform::SettingsStore s(SettingsFile());
  s.WriteText("Интерфейс:ШрифтИнтерфейса", "DejaVu Serif");
  ASSERT_TRUE(s.Save());
  TFormZentrixMain w;
  EXPECT_EQ(w.font().family(), QStringLiteral("DejaVu Serif"));
  TDialogAbout about;
  EXPECT_EQ(about.font().family(), QStringLiteral("DejaVu Serif"));

  // Blanks only: the default name stands.
  s.WriteText("Интерфейс:ШрифтИнтерфейса", "   ");
  ASSERT_TRUE(s.Save());
  TDialogAbout other;
  EXPECT_EQ(other.font().family(), QStringLiteral("Microsoft Sans Serif"));
}

TEST_F(SettingsLifecycle, MessagesLoggedBeforeTheWindowAppearInOrderThroughTheLevel) {
  platform::SettingsStore s(SettingsFile());
  s.WriteNumber("Расширенные:УровеньСообщений", 1);
  s.WriteBool("Программа:НеПервыйЗапуск", true);
  ASSERT_TRUE(s.Save());
  auto w = std::make_unique<TFormZentrixMain>();
  for (const auto& [kind, text] : {std::pair{mkInformation, "начало"}, std::pair{mkError, "сбой"},
                                   std::pair{mkWarning, "внимание"}})
    w->Protocol().AddMessage(kind, text);
  EXPECT_EQ(w->Protocol().ProtocolWindow(), nullptr) << "held back until the window is shown";
  w->show();
  ProcessPending();
  const TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  ASSERT_EQ(protocol->LineCount(), 2);
  EXPECT_EQ(LineText(protocol, 0), "сбой");
  EXPECT_EQ(LineText(protocol, 1), "внимание");
  // Shown once: another showing replays nothing.
  w->hide();
  w->show();
  ProcessPending();
  EXPECT_EQ(protocol->LineCount(), 2);
  w->Protocol().AddMessage(mkInformation, "пропущено");
  w->Protocol().AddMessage(mkWarning, "показано");
  ASSERT_EQ(protocol->LineCount(), 3);
  EXPECT_EQ(LineText(protocol, 2), "показано");
}

TEST_F(SettingsLifecycle, TheSpreadsheetApplicationIsFoundInTheDesktopsAssociations) {
  const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
  const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
  const std::filesystem::path root = platform::SettingsStore::DefaultConfigRoot().parent_path();
  const std::filesystem::path system = root / "system-data";
  std::filesystem::create_directories(system / "applications");
  qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(system.string()));
  qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString((root / "system-config").string()));
  EXPECT_FALSE(IsSpreadsheetApplicationInstalled());
  {
    std::ofstream cache(system / "applications" / "mimeinfo.cache");
    cache << "[MIME Cache]\n"
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=calc.desktop;\n";
  }
  EXPECT_TRUE(IsSpreadsheetApplicationInstalled());
  TFormZentrixMain w;
  EXPECT_TRUE(w.ProgramParams().GetExcelInstalled());
  qputenv("XDG_DATA_DIRS", dataDirs);
  qputenv("XDG_CONFIG_DIRS", configDirs);
  std::filesystem::remove_all(system);
}

TEST_F(SettingsLifecycle, StartUpEndsWithTheSplashGoneAndTheStatusBarAsProgressBar) {
  bool splashSeen = false;
  auto w = StartProgram();
  for (QWidget* top : QApplication::topLevelWidgets())
    splashSeen |= qobject_cast<TDialogAbout*>(top) != nullptr;
  EXPECT_FALSE(splashSeen) << "the splash is freed once the main window exists";
  EXPECT_FALSE(QApplication::overrideCursor());

  // A connect action to a server that is not there, with what the status bar's progress bar
  // shows while its box is up.
  PointAtAGoneServer(w->Connection(), w->ProgramParams());
  auto* statusBar = w->StatusBar()->findChild<QProgressBar*>();
  ASSERT_NE(statusBar, nullptr);
  const auto connectNowhere = [&] {
    BoxRecorder boxes;
    bool shown = false;
    boxes.OnBox = [&] { shown = statusBar->isVisibleTo(w->StatusBar()); };
    w->Actions().ActionConnectToServer->trigger();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    return shown;
  };
  // Before the first showing the splash's bar is gone and none stands in for it.
  EXPECT_FALSE(connectNowhere());
  w->show();
  ProcessPending();
  EXPECT_TRUE(connectNowhere()) << "the status bar shows the connection's progress";
  EXPECT_EQ(statusBar->maximum(), TConnectSequence::kProgressSteps);
  EXPECT_FALSE(statusBar->isVisibleTo(w->StatusBar())) << "once the connection has ended";
  EXPECT_EQ(w->windowIcon().isNull(), false);
}

// With the connection made at start, the window is made while the splash stands, and the splash's
// progress bar steps through the stages of the connection.
TEST_F(SettingsLifecycle, AConnectionAtStartStepsTheSplashsProgressBar) {
  auto server = DemoServer();
  server->Exec("UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201");  // no login asked
  {
    model::TProgramParamsUrv params;
    params.SetAutoConnect(true);
    params.SetServerName(server->Address());
    platform::SettingsStore store(SettingsFile());
    params.SaveToRegistry(store);
    ASSERT_TRUE(store.Save()) << store.LastError();
  }
  // What the splash's bar shows as the connection goes, looked at whenever events run.
  int maximum = 0, highest = 0;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* splash = qobject_cast<TDialogAbout*>(top)) {
        maximum = splash->Progressor->maximum();
        highest = std::max(highest, splash->Progressor->value());
      }
  });
  look.start(0);
  auto w = StartProgram();
  look.stop();
  ASSERT_TRUE(w->ProgramParams().GetConnected());
  EXPECT_EQ(maximum, TConnectSequence::kProgressSteps);
  EXPECT_GE(highest, 1) << "the splash's bar stepped";
  EXPECT_FALSE(Domain().Employees.Empty());
  w.reset();
  ClearDomain();
}

}  // namespace
}  // namespace app
