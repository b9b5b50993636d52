// The main window's three export actions over a report window: each exports the active child's
// table with the three titles; another kind of child exports nothing; the desktop's export host
// shows its boxes as the program's message boxes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/common/MdiChildForm.h"
#include "app/common/ProtocolSink.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/ExportActions.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/mainwindow/Startup.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "common/FakeExportHost.h"
#include "common/FakeReportData.h"
#include "common/FileSizeLimit.h"
#include "common/MemTableRows.h"
#include "common/TempDir.h"
#include "export/ExportHost.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"
#include "resources/ExportStrings.h"
#include "tests/app/AppTestSupport.h"

namespace app {
namespace {

// A report window as the export actions see it: a child window that offers its table.
class FakeReportChild : public TMdiChildForm, public testcommon::FakeReportData {
 public:
  FakeReportChild() {
    setWidget(new QLabel(QStringLiteral("Отчёт")));
    testcommon::LoadRows(*Table, {{"ID", platform::ftInteger}, {"NAME", platform::ftString, 20}},
                         {{platform::Variant::Integer(1), platform::Variant::String("Иванов")}});
    Table->FieldByName("ID").Visible = false;
    Info = {platform::EncodeDate(2024, 5, 1), platform::EncodeDate(2024, 5, 31), "", "Склад"};
  }
};

class ExportActionsTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    previous = SetExportHostFactory([this](QWidget* owner) {
      owners.push_back(owner);
      return std::make_unique<HostRef>(host);
    });
    w = std::make_unique<TFormZentrixMain>();
    w->show();
    report = new FakeReportChild;
    w->Children().Add(report);
    report->show();
    w->MdiArea()->setActiveSubWindow(report);
    w->ProgramParams().SetExcelInstalled(true);
    w->UpdateActions();
    dir = std::filesystem::temp_directory_path() / ("export-actions-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    w.reset();
    SetExportHostFactory(previous);
    std::filesystem::remove_all(dir);
  }
  std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return platform::Cp1251ToUtf8(out.str());
  }

  // Hands the test's host to each export (the export frees what the factory makes).
  struct HostRef : exporting::IExportHost {
    explicit HostRef(testcommon::FakeExportHost& h) : h(h) {}
    std::optional<std::vector<exporting::TExportColumn>> ChooseColumns(
        platform::TDataSet& d) override {
      return h.ChooseColumns(d);
    }
    std::optional<std::string> AskSaveFileName(const res::SaveDialogText& t) override {
      return h.AskSaveFileName(t);
    }
    void ShowErrorBox(const std::string& t, const std::string& c) override { h.ShowErrorBox(t, c); }
    bool OpenDocument(const std::string& p) override { return h.OpenDocument(p); }
    void AddRecentDocument(const std::string& p) override { h.AddRecentDocument(p); }
    void ProtocolWarning(const std::string& t) override { h.ProtocolWarning(t); }
    testcommon::FakeExportHost& h;
  };

  testcommon::FakeExportHost host;
  std::vector<QWidget*> owners;
  TExportHostFactory previous;
  std::unique_ptr<TFormZentrixMain> w;
  FakeReportChild* report = nullptr;
  std::filesystem::path dir;
};

TEST_F(ExportActionsTest, TextAndHtmlExportTheActiveReportWithTheTitles) {
  ASSERT_TRUE(w->Actions().ActionExportToText->isEnabled());
  host.SaveAs = (dir / "report.txt").string();
  w->Actions().ActionExportToText->trigger();
  EXPECT_EQ(Read(dir / "report.txt"),
            "За период с 01.05.2024 по 31.05.2024\r\nПо всем фирмам\r\nПо отделу Склад\r\n"
            "\"NAME\"\r\n\"Иванов\"\r\n");
  EXPECT_EQ(owners, std::vector<QWidget*>{w.get()});

  host.SaveAs = (dir / "Report.htm").string();
  w->Actions().ActionExportToHTML->trigger();
  const std::string page = Read(dir / "Report.htm");
  EXPECT_NE(page.find("<p bgcolor=\"#FFFFCC\">По отделу Склад</p>"), std::string::npos) << page;
  EXPECT_NE(page.find(">Иванов</td>"), std::string::npos) << page;
  EXPECT_TRUE(host.Boxes.empty());
}

// The user picks his earlier report and confirms the overwrite, and the disk fills (here a
// file-size limit) during the export, at the first buffer of a large table or at the last bytes
// of a small one: the box names the file and the reason, and the earlier report keeps every
// byte; nothing half-written stays beside it.
TEST_F(ExportActionsTest, AnExportThatFailsOverAnEarlierReportKeepsItWhole) {
  const std::string earlier = "the earlier report, kept by the user";
  std::vector<testcommon::Row> rows;
  for (int i = 0; i < 5000; ++i)
    rows.push_back({platform::Variant::Integer(i),
                    platform::Variant::String("Сотрудник " + std::to_string(i))});
  auto* large = new FakeReportChild;
  testcommon::LoadRows(*large->Table,
                       {{"ID", platform::ftInteger}, {"NAME", platform::ftString, 40}}, rows);
  w->Children().Add(large);
  large->show();
  struct Case {
    const char* name;
    QAction* action;
    FakeReportChild* child;
  };
  for (const Case& c : {Case{"report.txt", w->Actions().ActionExportToText, report},
                        Case{"Report.htm", w->Actions().ActionExportToHTML, report},
                        Case{"large.txt", w->Actions().ActionExportToText, large},
                        Case{"large.htm", w->Actions().ActionExportToHTML, large}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / c.name;
    std::ofstream(file, std::ios::binary) << earlier;
    w->MdiArea()->setActiveSubWindow(c.child);
    host.SaveAs = file.string();
    host.Boxes.clear();
    {
      const testcommon::FileSizeLimit limit(earlier.size() + 10);
      c.action->trigger();
    }
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_NE(host.Boxes[0].Text.find(platform::Format(
                  res::kExportFileWriteFailed, {file.string(), std::strerror(EFBIG)})),
              std::string::npos)
        << host.Boxes[0].Text;
    EXPECT_EQ(Read(file), earlier);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove(file);
  }
  EXPECT_TRUE(host.Recent.empty());
}

// The desktop's applications as a test says, whatever this machine has: a system data folder whose
// cache of MIME associations names the types given, and no system configuration.
class DesktopAssociations {
 public:
  explicit DesktopAssociations(const std::vector<std::string>& types)
      : dataDirs_(qgetenv("XDG_DATA_DIRS")), configDirs_(qgetenv("XDG_CONFIG_DIRS")) {
    std::filesystem::create_directories(dir_.Path() / "data" / "applications");
    std::ofstream cache(dir_.Path() / "data" / "applications" / "mimeinfo.cache");
    cache << "[MIME Cache]\n";
    for (const std::string& type : types) cache << type << "=calc.desktop;\n";
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((dir_.Path() / "data").string()));
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString((dir_.Path() / "config").string()));
  }
  ~DesktopAssociations() {
    qputenv("XDG_DATA_DIRS", dataDirs_);
    qputenv("XDG_CONFIG_DIRS", configDirs_);
  }
  DesktopAssociations(const DesktopAssociations&) = delete;
  DesktopAssociations& operator=(const DesktopAssociations&) = delete;

 private:
  testcommon::TempDir dir_;
  QByteArray dataDirs_, configDirs_;
};

const std::string kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const std::string kTemplateType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template";

TEST_F(ExportActionsTest, ExcelHandsTheWorkbookToTheDefaultApplication) {
  const DesktopAssociations desktop({kSheetType});
  ASSERT_TRUE(w->Actions().ActionExportToExcel->isEnabled());
  w->Actions().ActionExportToExcel->trigger();
  ASSERT_EQ(host.Opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(host.Opened[0]).extension(), ".xlsx");
  EXPECT_GT(std::filesystem::file_size(host.Opened[0]), 0u);
  // In the program's own folder under the user's cache folder, not in the temporary folder.
  EXPECT_EQ(std::filesystem::path(host.Opened[0]).parent_path(),
            std::filesystem::path(
                platform::SettingsStore::DefaultConfigRoot().parent_path() / "cache" /
                "worktime" / "workbooks"));
  std::filesystem::remove(host.Opened[0]);
}

// Where the spreadsheet application also takes templates (LibreOffice does), the workbook is one,
// which opens as a new, unnamed document, so that Save asks for a name and a place; else it is an
// ordinary workbook. Either is recorded for the clean-up.
TEST_F(ExportActionsTest, TheWorkbookIsATemplateWhereTheApplicationTakesTemplates) {
  for (const bool templates : {false, true}) {
    SCOPED_TRACE(templates ? "templates taken" : "workbooks only");
    const DesktopAssociations desktop(templates ? std::vector{kSheetType, kTemplateType}
                                                : std::vector{kSheetType});
    host.Opened.clear();
    w->Actions().ActionExportToExcel->trigger();
    ASSERT_EQ(host.Opened.size(), 1u);
    const std::filesystem::path made = host.Opened[0];
    EXPECT_EQ(made.extension(), templates ? ".xltx" : ".xlsx");
    EXPECT_TRUE(std::filesystem::exists(made.parent_path() /
                                        ("." + made.filename().string() + ".written")));
    std::filesystem::remove(made);
  }
}

// Workbooks pile up in their folder: a start removes those of earlier days that are still as the
// program wrote them and leaves the rest alone: a new one may still be open in the spreadsheet
// application, and one the user saved there (Ctrl+S in the spreadsheet) is his, however old.
TEST_F(ExportActionsTest, AStartRemovesTheWorkbooksOfEarlierDaysNobodySaved) {
  namespace fs = std::filesystem;
  const fs::path folder = exporting::WorkbookFolder().toStdString();
  fs::create_directories(folder);
  const auto now = fs::file_time_type::clock::now();
  const auto old = now - std::chrono::hours(100);
  // The user's saving, after the program wrote and recorded the workbook: the spreadsheet writes
  // in place or renames a new file over it, at another time or to another size.
  const auto inPlace = [&](const fs::path& file) {
    std::ofstream(file, std::ios::app) << "saved";
    fs::last_write_time(file, old);
  };
  const auto sameSizeLater = [&](const fs::path& file) {
    std::ofstream(file) << "y";
    fs::last_write_time(file, old + std::chrono::seconds(1));
  };
  const auto renamedOver = [&](const fs::path& file) {
    std::ofstream(folder / "new") << "x";
    fs::last_write_time(folder / "new", old);
    fs::rename(folder / "new", file);
  };
  struct Case {
    const char* name;
    std::chrono::hours age;
    bool recorded;
    std::function<void(const fs::path&)> saved;
    bool kept;
  };
  const Case cases[] = {
      {"report-a1b2c3.xlsx", std::chrono::hours(25), true, nullptr, false},
      {"report-b1b2c3.xltx", std::chrono::hours(25), true, nullptr, false},
      {"report-d4e5f6.xlsx", std::chrono::hours(23), true, nullptr, true},  // maybe still open
      {"report-s1s1s1.xlsx", std::chrono::hours(100), true, inPlace, true},
      {"report-s2s2s2.xlsx", std::chrono::hours(100), true, sameSizeLater, true},
      {"report-s3s3s3.xlsx", std::chrono::hours(100), true, renamedOver, true},
      {"report-u1u1u1.xlsx", std::chrono::hours(100), false, nullptr, true},  // no record
      {"notes.xlsx", std::chrono::hours(100), true, nullptr, true},           // not one of ours
      {"report-g7h8i9.txt", std::chrono::hours(100), true, nullptr, true},
  };
  for (const Case& c : cases) {
    std::ofstream(folder / c.name) << "x";
    fs::last_write_time(folder / c.name, now - c.age);
    if (c.recorded) {
      ASSERT_TRUE(exporting::RecordWrittenWorkbook(folder / c.name));
    }
    if (c.saved) c.saved(folder / c.name);
  }
  // The record of a workbook the user removed himself goes too.
  std::ofstream(folder / "report-gone00.xlsx") << "x";
  ASSERT_TRUE(exporting::RecordWrittenWorkbook(folder / "report-gone00.xlsx"));
  fs::remove(folder / "report-gone00.xlsx");
  fs::last_write_time(folder / ".report-gone00.xlsx.written", old);
  // A link of that name is left, and so is the old workbook it points at elsewhere.
  const fs::path elsewhere = dir / "report-elsewhere.xlsx";
  std::ofstream(elsewhere) << "x";
  fs::last_write_time(elsewhere, now - std::chrono::hours(100));
  fs::create_symlink(elsewhere, folder / "report-link.xlsx");

  w.reset();
  const std::unique_ptr<TFormZentrixMain> started = StartProgram();
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(folder / c.name), c.kept) << c.name;
    if (!c.kept) {
      EXPECT_FALSE(fs::exists(folder / ("." + std::string(c.name) + ".written")));
    }
  }
  EXPECT_FALSE(fs::exists(folder / ".report-gone00.xlsx.written"));
  EXPECT_TRUE(fs::is_symlink(folder / "report-link.xlsx"));
  EXPECT_TRUE(fs::exists(elsewhere));
  fs::remove_all(folder);
}

// The program's folder, or the folder above it, may be something else than a folder of the user's:
// a link to a folder of old workbooks that are not the program's to remove, a file, a folder with
// wider permissions, another user's folder, a folder mounted there. Neither the start's clean-up
// nor an export reaches through a link or into a folder that is not the program's; a link gives
// way to a folder of the user's own, mode 0700, that the next workbook goes to. Only root can give
// a folder to another user or mount one: where a row cannot be made, it says so and is not run.
TEST_F(ExportActionsTest, TheWorkbookFolderIsUsedOnlyWhenItIsARealFolderOfTheUsersOwn) {
  namespace fs = std::filesystem;
  const fs::path cache = exporting::CacheFolder().toStdString();
  const fs::path worktime = cache / "worktime";
  const fs::path workbooks = worktime / "workbooks";
  const fs::path elsewhere = dir / "elsewhere";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(100);
  const auto oldWorkbook = [&](const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    fs::last_write_time(file, old);
    exporting::RecordWrittenWorkbook(file);  // as the program wrote it
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<fs::path> kept;     // old workbooks that must survive the start
    std::vector<fs::path> removed;  // old workbooks of the program's own folder
    bool folder;                    // afterwards the program has a folder of its own
    std::function<std::string()> skip = {};  // why it cannot be made here; none: it can
    std::function<void()> undo = {};
  };
  const bool root = ::geteuid() == 0;
  const fs::path mounted = dir / "mounted";
  const std::vector<Case> cases = {
      {"the folder above a link to a folder with a folder of workbooks",
       [&] {
         oldWorkbook(elsewhere / "workbooks" / "report-a1b2c3.xlsx");
         fs::create_directories(cache);
         fs::create_directory_symlink(elsewhere, worktime);
       },
       {elsewhere / "workbooks" / "report-a1b2c3.xlsx"}, {}, true},
      {"the folder a link to a folder of workbooks",
       [&] {
         oldWorkbook(elsewhere / "report-a1b2c3.xlsx");
         fs::create_directories(worktime);
         fs::permissions(worktime, fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere, workbooks);
       },
       {elsewhere / "report-a1b2c3.xlsx"}, {}, true},
      {"the user's folders open to everyone",
       [&] {
         oldWorkbook(workbooks / "report-a1b2c3.xlsx");
         fs::permissions(worktime, fs::perms::all);
         fs::permissions(workbooks, fs::perms::all);
       },
       {}, {workbooks / "report-a1b2c3.xlsx"}, true},
      {"a file in place of the folder above",
       [&] {
         fs::create_directories(cache);
         std::ofstream(worktime) << "notes";
       },
       {worktime}, {}, false},
      {"another user's folder",
       [&] {
         oldWorkbook(workbooks / "report-a1b2c3.xlsx");
         fs::permissions(worktime, fs::perms::owner_all);
         ASSERT_EQ(::chown(workbooks.c_str(), 65534, 65534), 0);
       },
       {workbooks / "report-a1b2c3.xlsx"}, {}, false,
       [&] { return root ? std::string() : std::string("only root can give a folder away"); }},
      {"a folder mounted in the folder's place",
       [&] {
         oldWorkbook(mounted / "report-a1b2c3.xlsx");
         fs::permissions(mounted, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
         fs::create_directories(workbooks);
         fs::permissions(worktime, fs::perms::owner_all);
         fs::permissions(workbooks, fs::perms::owner_all);
         ASSERT_EQ(::mount(mounted.c_str(), workbooks.c_str(), nullptr, MS_BIND, nullptr), 0)
             << std::strerror(errno);
       },
       {mounted / "report-a1b2c3.xlsx"}, {}, false,
       [&]() -> std::string {
         if (!root) return "only root can mount a folder";
         // Where the system refuses even root a mount (a container without the capability).
         const fs::path probe = dir / "probe";
         fs::create_directories(probe);
         if (::mount(probe.c_str(), probe.c_str(), nullptr, MS_BIND, nullptr) != 0)
           return std::string("the system refuses a bind mount: ") + std::strerror(errno);
         ::umount2(probe.c_str(), MNT_DETACH);
         return {};
       },
       [&] {
         EXPECT_EQ(fs::status(workbooks).permissions(),
                   fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                       fs::perms::others_read | fs::perms::others_exec)
             << "the mounted folder keeps its permissions";
         ::umount2(workbooks.c_str(), MNT_DETACH);
       }},
  };
  w.reset();
  // However a row ends, no mount outlives the test.
  const std::unique_ptr<const char, void (*)(const char*)> unmount(
      workbooks.c_str(), [](const char* path) { ::umount2(path, MNT_DETACH); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (const std::string why = c.skip ? c.skip() : std::string(); !why.empty()) {
      std::cout << "row not run here: " << c.name << ": " << why << "\n";
      continue;
    }
    fs::remove_all(worktime);
    fs::remove_all(elsewhere);
    c.make();

    const std::unique_ptr<TFormZentrixMain> started = StartProgram();
    for (const fs::path& file : c.kept) EXPECT_TRUE(fs::exists(file)) << file;
    for (const fs::path& file : c.removed) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& folder : {worktime, workbooks}) {
      const fs::file_status st = fs::symlink_status(folder);
      if (!c.folder) continue;
      EXPECT_TRUE(fs::is_directory(st)) << folder;
      EXPECT_EQ(static_cast<int>(st.permissions()), 0700) << folder;
    }

    // The next workbook goes to the folder of the user's own, or else to the temporary folder.
    auto* child = new FakeReportChild;
    started->Children().Add(child);
    child->show();
    started->MdiArea()->setActiveSubWindow(child);
    started->ProgramParams().SetExcelInstalled(true);
    started->UpdateActions();
    host.Opened.clear();
    started->Actions().ActionExportToExcel->trigger();
    ASSERT_EQ(host.Opened.size(), 1u);
    const fs::path made = host.Opened[0];
    EXPECT_EQ(made.parent_path(), c.folder ? workbooks : fs::temp_directory_path());
    fs::remove(made);
    if (fs::exists(elsewhere)) {
      for (const auto& entry : fs::recursive_directory_iterator(elsewhere)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("report-") &&
                     !std::count(c.kept.begin(), c.kept.end(), entry.path()))
            << "a workbook through the link: " << entry.path();
      }
    }
    if (c.undo) c.undo();
  }
  fs::remove_all(worktime);
}

// The desktop as the program finds it at its start: the user's data folder with the desktop
// entry of an application (or none), and no system folders.
class ScopedDesktop {
 public:
  ScopedDesktop(const std::filesystem::path& root, const char* entry)
      : saved_{Save("XDG_DATA_HOME"), Save("XDG_DATA_DIRS"), Save("XDG_CONFIG_DIRS")} {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data" / "applications");
    std::filesystem::create_directories(root / "system");
    if (entry) std::ofstream(root / "data" / "applications" / "tables.desktop") << entry;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((root / "system").string()));
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString((root / "system").string()));
  }
  ~ScopedDesktop() {
    for (const auto& [name, value] : saved_) {
      if (value) qputenv(name, *value);
      else qunsetenv(name);
    }
  }

 private:
  static std::pair<const char*, std::optional<QByteArray>> Save(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return {name, std::nullopt};
    return {name, qgetenv(name)};
  }
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The workbook action is on where an application of the desktop takes .xlsx files, as a desktop
// entry says; where none does, it is off and its tooltip and status tip say why, in the menu too.
TEST_F(ExportActionsTest, TheWorkbookActionNeedsAnApplicationForXlsxAndSaysWhyWhenOff) {
  struct Case {
    const char* name;
    const char* entry;
    bool on;
  };
  const Case cases[] = {
      {"no application", nullptr, false},
      {"an application for workbooks",
       "[Desktop Entry]\nType=Application\nName=Таблицы\nExec=tables %U\n"
       "MimeType=text/csv;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n",
       true},
      {"an application for other spreadsheets only",
       "[Desktop Entry]\nType=Application\nName=Таблицы\nExec=tables %U\n"
       "MimeType=text/csv;application/vnd.oasis.opendocument.spreadsheet;\n",
       false},
      {"a hidden application for workbooks",
       "[Desktop Entry]\nType=Application\nName=Таблицы\nExec=tables %U\n"
       "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\nHidden=true\n",
       false},
  };
  const std::string hint(res::kActionExportToExcel.Hint);
  const std::string why =
      platform::Format(res::kNoSpreadsheetApplication, {res::kActionExportToExcel.Hint});
  EXPECT_EQ(why, "Экспорт текущего отчета в Microsoft Excel: не найдено приложение для файлов .xlsx");
  w.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedDesktop desktop(dir / "desktop", c.entry);
    TFormZentrixMain started;
    auto* child = new FakeReportChild;
    started.Children().Add(child);
    child->show();
    started.MdiArea()->setActiveSubWindow(child);
    QAction* excel = started.Actions().ActionExportToExcel;
    EXPECT_EQ(excel->isEnabled(), c.on);
    EXPECT_TRUE(started.Actions().ActionExportToText->isEnabled());
    const std::string tip = c.on ? hint : why;
    EXPECT_EQ(excel->toolTip().toStdString(), tip);
    EXPECT_EQ(excel->statusTip().toStdString(), tip);

    // Pointed at in the open menu, the item shows its tip.
    QMenu* menu = nullptr;
    for (QObject* o : excel->associatedObjects())
      if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
    ASSERT_NE(menu, nullptr);
    menu->popup(started.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QPoint at = menu->actionGeometry(excel).center();
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QApplication::sendEvent(menu, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), tip);
    QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    EXPECT_TRUE(
        WaitFor([&] { return started.statusBar()->currentMessage().toStdString() == tip; }))
        << started.statusBar()->currentMessage().toStdString();
    menu->hide();
    EXPECT_TRUE(WaitFor([&] { return started.statusBar()->currentMessage().isEmpty(); }))
        << "the tip goes with the menu";
    QToolTip::hideText();
  }
}

TEST_F(ExportActionsTest, AChildWithoutATableExportsNothing) {
  auto* other = new TMdiChildForm;
  other->setWidget(new QLabel(QStringLiteral("Протокол")));
  w->Children().Add(other);
  other->show();
  w->MdiArea()->setActiveSubWindow(other);
  EXPECT_FALSE(w->Actions().ActionExportToText->isEnabled());
  // Even when called directly, the handlers leave such a window alone.
  for (TExportFormat format : {TExportFormat::Text, TExportFormat::Html, TExportFormat::Workbook})
    ExportChildWindow(format, w->MdiArea()->currentSubWindow(), w.get(), nullptr);
  EXPECT_EQ(host.ChooserRuns, 0);
  EXPECT_TRUE(owners.empty());
}

// The real report window: the rows of the employee it shows go out without the hidden ID, and the
// table stands on its first record afterwards.
TEST_F(ExportActionsTest, TheReportWindowExportsTheChosenEmployeesRows) {
  auto table = std::make_shared<client::TQMemTable>("Result");
  const auto row = [](int id, const char* name, const char* day) {
    return testcommon::Row{platform::Variant::Integer(id), platform::Variant::String(name),
                           platform::Variant::String(day)};
  };
  testcommon::LoadRows(*table,
                       {{"ID", platform::ftInteger},
                        {"EMPLOYEE", platform::ftString, 20},
                        {"DAY", platform::ftString, 10}},
                       {row(1, "Иванов", "01.05"), row(2, "Петров", "01.05"),
                        row(1, "Иванов", "02.05"), row(2, "Петров", "02.05")});
  table->FieldByName("ID").Visible = false;
  auto* form = new TAbsractReportForm;
  form->SetDataSet(table);
  for (int id : {1, 2}) {
    auto employee = std::make_shared<model::TEmployee>();
    employee->ID = id;
    employee->FIO = id == 1 ? "Иванов" : "Петров";
    form->AddEmployee(employee);
  }
  form->DataComplete();
  w->Children().Add(form);
  form->show();
  w->MdiArea()->setActiveSubWindow(form);
  form->PeopleName->setCurrentIndex(2);
  form->PeopleNameChange();
  table->Last();

  host.SaveAs = (dir / "one.txt").string();
  w->Actions().ActionExportToText->trigger();
  const std::string text = Read(dir / "one.txt");
  EXPECT_NE(
      text.find("\"EMPLOYEE\", \"DAY\"\r\n\"Петров\", \"01.05\"\r\n\"Петров\", \"02.05\"\r\n"),
      std::string::npos)
      << text;
  EXPECT_EQ(text.find("Иванов"), std::string::npos);
  EXPECT_EQ(table->FieldByName("DAY").AsString(), "01.05");  // the first shown record
  EXPECT_FALSE(table->ControlsDisabled());
}

TEST(AppExportHostTest, BoxesAreTheProgramsErrorBoxesAndWarningsGoToTheProtocol) {
  BoxRecorder boxes;
  RecordingProtocol protocol;
  TAppExportHost host(nullptr, &protocol);
  host.ShowErrorBox("текст", "Экспорт");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "текст");
  EXPECT_EQ(boxes.boxes[0].Caption, "Экспорт");
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  host.ProtocolWarning("ячейка обрезана");
  ASSERT_EQ(protocol.Lines.size(), 1u);
  EXPECT_EQ(protocol.Lines[0].Kind, mkWarning);
  EXPECT_EQ(protocol.Lines[0].Text, "ячейка обрезана");
}

}  // namespace
}  // namespace app
