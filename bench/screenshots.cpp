// Pictures of the program's windows for review, made from the demo organisation as tools/demo
// shows it: the splash, the main window at its first start and with both pages of its panel, a
// run's progress dialog, the report window of every kind (maximised, over the last whole month of
// the passes), the day reports scrolled past row 200, a day report narrowed to one employee with
// the rights tree, a run stopped by the
// user, the employee card, the window list, the about box, the pages of the options dialog, the
// legitimate-reasons window with its reason dialog, the receive-data dialog and the export's
// column chooser. The program runs as a user starts it (its start-up
// and connect sequence, the run button), under Qt's offscreen platform on a 1600 x 900 screen
// unless another platform is given, with settings and caches in a temporary folder of its own,
// against the stand-in server in this process. Message boxes are answered and printed.
//
//   wt-screenshots [--out DIR] [--employees N] [--days N]
#include <sqlite3.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/common/AppGlobals.h"
#include "app/common/MessageBox.h"
#include "app/common/QtDateTime.h"
#include "app/connect/ConnectSequence.h"
#include "app/dialogs/DialogAboutUnit.h"
#include "app/dialogs/DialogEmployeeInfoUnit.h"
#include "app/dialogs/DialogOptionsUnit.h"
#include "app/dialogs/DialogWindowsListUnit.h"
#include "app/launch/DialogTerminate.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/MainActions.h"
#include "app/mainwindow/Startup.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/reasons/DialogReasonUnit.h"
#include "app/reasons/FormLegitimateReasonsUnit.h"
#include "app/reasons/FormReciveDataUnit.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "bench/WindowControls.h"
#include "export/DialogExportFilter.h"
#include "model/uparams.h"
#include "platform/DateTime.h"
#include "platform/SettingsStore.h"
#include "platform/TextFormat.h"
#include "platform/ToolArguments.h"
#include "resources/ReportStrings.h"
#include "resources/ServerDatabase.h"
#include "testserver/DemoDatabase.h"
#include "testserver/QueryHandler.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace {

using benchtools::Control;

namespace fs = std::filesystem;

struct TOptions {
  fs::path Out = "screenshots";
  int Employees = 300;  // as tools/demo makes them
  int Days = 61;
};

int Usage(const char* message) {
  if (message && *message) std::fprintf(stderr, "wt-screenshots: %s\n", message);
  std::fprintf(stderr, "usage: wt-screenshots [--out DIR] [--employees N] [--days N]\n");
  return 2;
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

class TShots {
 public:
  explicit TShots(fs::path out) : out_(std::move(out)) {}
  void Save(QWidget* w, const char* name) {
    Settle();
    const fs::path file = out_ / (std::string(name) + ".png");
    if (w->grab().save(QString::fromStdString(file.string())))
      std::printf("%s\n", file.c_str());
    else
      std::fprintf(stderr, "wt-screenshots: cannot write %s\n", file.c_str());
  }

 private:
  fs::path out_;
};

// The program's settings as tools/demo writes them, with report windows maximised, every column
// a report can show (overtime, tardiness, soft absences) and no question about the time sheet's
// period.
void WriteSettings(const fs::path& root, const std::string& server,
                   const testserver::DemoPeriod& period) {
  model::TProgramParamsUrv params;
  params.SetServerName(server);
  params.SetAutoConnect(true);
  params.SetMaximizeReport(true);
  params.SetCalcOverTimes(true);
  params.SetCalcTardiness(true);
  params.SetSoftAbsencesMethod(1);
  params.SetForm12ReportWarning(false);
  platform::SettingsStore store(platform::SettingsStore::PathForKey(root, model::kSettingsKey));
  params.SaveToRegistry(store);
  store.WriteBool(model::kNotFirstRunValue, true);
  store.WriteDateTime(model::kDateFromValue, period.From);
  store.WriteDateTime(model::kDateOnValue, period.To);
  if (!store.Save()) throw std::runtime_error("cannot write the settings: " + store.LastError());
}

// Presses the run button for the panel's item; `during` sees the progress dialog while it shows,
// until it answers true.
app::TAbsractReportForm* Run(app::TFormZentrixMain& main, int item,
                             std::function<bool(app::TDialogGenerateReport&)> during = {}) {
  Control<QComboBox>(main.ParamsPanel(), "ReportType")->setCurrentIndex(item);
  QTimer watch;
  bool done = !during;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* d = qobject_cast<app::TDialogGenerateReport*>(QApplication::activeModalWidget());
    if (done || !d || !d->isVisible() || d->ProcessInfo->text().isEmpty()) return;
    done = during(*d);
  });
  watch.start(2);
  const qsizetype before = main.Children().List().size();
  main.ParamsPanel()->RunButton()->click();
  watch.stop();
  Settle();
  if (main.Children().List().size() == before) return nullptr;
  return dynamic_cast<app::TAbsractReportForm*>(main.Children().List().back());
}

int Shoot(const TOptions& o, TShots& shots) {
  // The demo organisation, letting the program in without an operator's login.
  testserver::SqlEngine engine;
  std::string error;
  if (!engine.Open(":memory:", error)) throw std::runtime_error(error);
  testserver::DemoOptions demo;
  demo.Employees = o.Employees;
  demo.Days = o.Days;
  demo.From = platform::Today() - o.Days;
  testserver::GenerateDemoDatabase(engine.Handle(), demo);
  const std::string noLogin =
      "UPDATE SYSPARAM SET VALUE = " + std::to_string(res::serverdb::kSysParamNoLoginValue) +
      " WHERE ID = " + std::to_string(res::serverdb::kSysParamNoLogin);
  sqlite3_exec(engine.Handle(), noLogin.c_str(), nullptr, nullptr, nullptr);
  const testserver::DemoPeriod period =
      testserver::LastWholeMonth(*testserver::PassLogDays(engine.Handle()));
  testserver::Server server;
  testserver::InstallQueryHandler(server, engine);
  if (!server.Start()) throw std::runtime_error(server.LastError());
  WriteSettings(platform::SettingsStore::DefaultConfigRoot(),
                "127.0.0.1:" + std::to_string(server.Port()), period);

  {
    app::TDialogAbout splash;
    splash.MakeSplash();
    splash.Progressor->setValue(40);
    splash.show();
    shots.Save(&splash, "splash");
  }

  // The start-up connects before it returns, as the settings ask.
  std::unique_ptr<app::TFormZentrixMain> main = app::StartProgram();
  main->show();
  if (!main->ProgramParams().GetConnected())
    throw std::runtime_error("the program did not connect to the stand-in server");
  shots.Save(main.get(), "main-first-start");
  main->showMaximized();
  const app::TParamsPanel* panel = main->ParamsPanel();
  auto* panelPages = Control<QTabWidget>(panel, "Params");
  panelPages->setCurrentWidget(Control<QWidget>(panel, "QueryParams"));
  shots.Save(main.get(), "main-report-page");
  panelPages->setCurrentWidget(Control<QWidget>(panel, "Peoples"));
  shots.Save(main.get(), "main-people-page");
  panelPages->setCurrentWidget(Control<QWidget>(panel, "QueryParams"));

  // Every kind of the panel, in its order; the first run's progress dialog too.
  const char* names[] = {"report-0-perfected-time", "report-1-violators",
                         "report-2-about-employee",  "report-5-detailed",
                         "report-3-time-sheet",      "report-6-late-and-early",
                         "report-7-remained"};
  app::TAbsractReportForm* dayReport = nullptr;
  auto* dateFrom = Control<QDateEdit>(panel, "DateFrom");
  const QDate from = dateFrom->date();
  for (int item = 0; item < Control<QComboBox>(panel, "ReportType")->count(); ++item) {
    // Those who remained at work are reported for one day: the period's last.
    constexpr int kRemainedItem = 6;
    dateFrom->setDate(item == kRemainedItem ? Control<QDateEdit>(panel, "DateOn")->date()
                                            : from);
    app::TAbsractReportForm* form = Run(*main, item, [&](app::TDialogGenerateReport& d) {
      if (item == 0) shots.Save(&d, "progress");
      return true;
    });
    if (!form) {
      std::fprintf(stderr, "wt-screenshots: item %d made no window\n", item);
      continue;
    }
    shots.Save(main.get(), names[item]);
    // The columns beyond the screen's width, the grid scrolled to its right end.
    QScrollBar* across = form->ResultsGrid->horizontalScrollBar();
    if (across->maximum() > 0) {
      across->setValue(across->maximum());
      shots.Save(main.get(), (std::string(names[item]) + "-right").c_str());
      across->setValue(0);
    }
    if (item == 2) dayReport = form;
    // The day reports (kinds 2 and 5) scrolled past row 200, to the first employee there with the
    // longest department's name.
    if (item == 2 || item == 3) {
      const app::TReportTableModel* model = form->ResultsGrid->Model();
      const int column = model->ColumnOfField("DEPARTMENT");
      int row = -1;
      qsizetype longest = -1;
      for (int r = 200; column >= 0 && r < model->rowCount(); ++r) {
        const qsizetype length = model->data(model->index(r, column)).toString().size();
        if (length > longest) {
          longest = length;
          row = r;
        }
      }
      if (row >= 0) {
        const QModelIndex index = model->index(row, column);
        form->ResultsGrid->setCurrentIndex(index);
        form->ResultsGrid->scrollTo(index, QAbstractItemView::PositionAtTop);
        shots.Save(main.get(), (std::string(names[item]) + "-past-row-200").c_str());
        form->ResultsGrid->scrollToTop();
      }
    }
  }
  dateFrom->setDate(from);
  if (dayReport) {
    main->MdiArea()->setActiveSubWindow(dayReport);
    dayReport->PeopleName->setCurrentIndex(1);
    emit dayReport->PeopleName->activated(1);
    shots.Save(main.get(), "report-2-about-employee-one");
  }

  // A run stopped by the user while it works on the employees.
  const QString working =
      QString::fromStdString(platform::Format(res::kProcessingEmployeeStatus, {""}));
  Run(*main, 2, [&](app::TDialogGenerateReport& d) {
    if (!d.ProcessInfo->text().startsWith(working)) return false;
    d.ButtonTerminate->click();
    return true;
  });
  shots.Save(main.get(), "report-stopped");

  {
    QTreeWidgetItem* first = Control<QTreeWidget>(panel, "PeoplesList")->topLevelItem(0);
    if (first) {
      const int index = first->data(0, Qt::UserRole).toInt();
      app::TDialogEmployeeInfo card(main.get(), &app::Domain().Employees.Items(index));
      card.show();
      shots.Save(&card, "employee-card");
    }
  }
  {
    app::TDialogWindowList list(main.get());
    for (QMdiSubWindow* w : main->Children().List())
      list.AddWindow(w->windowIcon(), w->windowTitle());
    list.show();
    shots.Save(&list, "window-list");
  }
  if (dayReport) {
    exporting::TDialogExport columns(main.get());
    columns.FillFields(*dayReport->GetDataSet());
    columns.show();
    shots.Save(&columns, "export-columns");
  }
  {
    app::TDialogAbout about(main.get());
    about.show();
    shots.Save(&about, "about");
  }
  {
    // The options dialog over the connected program's settings, a picture a page.
    model::TProgramParamsUrv& params = main->ProgramParams();
    model::TOptionsDialogControls controls;
    params.OptionsDialog = &controls;
    params.SaveToDialog();
    params.SetDialogConnected(true);
    app::TDialogOptions options(main.get());
    options.SetControls(controls);
    params.OptionsDialog = nullptr;
    options.show();
    const char* pages[] = {"options-connection", "options-advanced", "options-interface"};
    for (int page = 0; page < options.OptionsPageControl->count() && page < 3; ++page) {
      options.OptionsPageControl->setCurrentIndex(page);
      shots.Save(&options, pages[page]);
    }
  }
  // The first employee's reasons, and the dialog that adds one (pictured, then cancelled).
  auto* people = Control<QTreeWidget>(panel, "PeoplesList");
  if (QTreeWidgetItem* first = people->topLevelItem(0)) {
    people->setCurrentItem(first);
    main->Actions().ActionLegitimateReasons->trigger();
    Settle();
    shots.Save(main.get(), "reasons-window");
    if (auto* reasons =
            dynamic_cast<app::TFormLegitimateReasons*>(main->Children().List().back())) {
      QTimer::singleShot(0, [&shots] {
        if (auto* d = qobject_cast<app::TDialogReason*>(QApplication::activeModalWidget())) {
          shots.Save(d, "reason-dialog");
          d->reject();
        }
      });
      reasons->ActionAddReason->trigger();
    }
  }
  {
    app::TDialogReciveReazons receive(main.get());
    receive.show();
    shots.Save(&receive, "receive-data");
  }

  main->Connection().QClient().SetActive(false);
  main.reset();
  server.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr), 0;
    if (i + 1 >= argc) return Usage(("missing value after " + std::string(arg)).c_str());
    const std::string_view value = argv[++i];
    int64_t n = 0;
    if (arg == "--out") {
      o.Out = value;
    } else if (arg == "--employees") {
      if (!platform::ParseNumberArgument(value, 1, 100000, n))
        return Usage("--employees takes a number 1..100000");
      o.Employees = static_cast<int>(n);
    } else if (arg == "--days") {
      if (!platform::ParseNumberArgument(value, 1, 366, n))
        return Usage("--days takes a number 1..366");
      o.Days = static_cast<int>(n);
    } else {
      return Usage(("unknown option " + std::string(arg)).c_str());
    }
  }

  // Settings, caches and the offscreen screen in a folder of this run's own.
  char folder[] = "/tmp/wt-screenshots-XXXXXX";
  if (!mkdtemp(folder)) return Usage("cannot make a temporary folder");
  const fs::path root = folder;
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  if (!getenv("QT_QPA_PLATFORM")) {
    const fs::path screen = root / "screen.json";
    std::ofstream(screen) << R"({"screens": [{"name": "review", "x": 0, "y": 0, )"
                          << R"("width": 1600, "height": 900, "logicalDpi": 96, )"
                          << R"("logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
  }
  std::error_code ec;
  fs::create_directories(o.Out, ec);

  int code = 1;
  {
    QApplication application(argc, argv);
    // Nobody answers a box here: each is printed and answered with its first button.
    app::SetMessageBoxHandler([](QWidget*, const app::TBoxRequest& box) {
      std::fprintf(stderr, "wt-screenshots: box \"%s\": %s\n", box.Caption.c_str(),
                   box.Text.c_str());
      return box.Buttons == app::TBoxButtons::YesNo ? app::TBoxResult::Yes : app::TBoxResult::Ok;
    });
    try {
      TShots shots(o.Out);
      code = Shoot(o, shots);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "wt-screenshots: %s\n", e.what());
    }
  }
  fs::remove_all(root, ec);
  return code;
}
