// The run button: the progress dialog comes up before the report starts, the report takes the
// panel's period, selection, names, thresholds and options, stops on "Прервать", Esc and Enter,
// and its outcome plays the right sounds, adds its window to the child windows and follows the
// panel options; an exception that leaves the run closes the dialog; the progress globals are
// the dialog's during a run and the status bar's after it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/common/UpDown.h"
#include "app/connect/ConnectSequence.h"
#include "app/launch/ReportLauncher.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/ReportStrings.h"
#include "tests/app/LocalReport.h"
#include "tests/app/ReportRunFixture.h"
#include "tests/app/WindowProbes.h"
#include "tests/reports/ReportTestSupport.h"

namespace app {

using qttext::ToQt;
namespace {

// What a report held when its run began.
struct Captured {
  bool checked = false;
  platform::TDateTime dateFrom = 0, dateTo = 0;
  std::string firm, department;
  int32_t departmentId = 0;
  bool whole = false;
  std::vector<int32_t> ids;
  const client::TQDBCommand* command = nullptr;
  const model::TProgramParamsUrv* params = nullptr;
  uint8_t messagesLevel = 0;
  int32_t overtime = 0, tardiness = 0, soft = 0, smoke = 0, absenes = 0;
  bool allowFree = false, calcOver = false, calcTardiness = false, includeOver = false,
       notDinner = false;
  uint8_t overDay = 0;

  void Take(const reports::TReport& r) {
    checked = true;
    dateFrom = r.DateFrom;
    dateTo = r.DateTo;
    firm = r.FirmName;
    department = r.DepartmentName;
    departmentId = r.DepartmentId;
    whole = r.WholeSelection;
    ids.clear();
    for (const auto& e : r.ReportEmployees) ids.push_back(e->ID);
    command = r.QDBCommand;
    params = r.Params;
    messagesLevel = r.MessagesLevel;
  }
};

Captured gCaptured;
std::function<void(TLocalReport&)> gSetUp;  // shapes each local report the button makes

std::unique_ptr<reports::TReport> MakeLocal() {
  auto report = std::make_unique<TLocalReport>();
  if (gSetUp) gSetUp(*report);
  return report;
}

// A calculated kind that only shows what it was given: its check takes the fields and stops.
class TCapturingCalculatedReport : public reporttest::TTestCalculatedReport {
 public:
  bool CheckParams(std::string& err) override {
    gCaptured.Take(*this);
    gCaptured.overtime = OvertimeThreshold;
    gCaptured.tardiness = TardinessThreshold;
    gCaptured.allowFree = AllowFreeWorkPlan;
    gCaptured.overDay = OverDayForbidMode;
    gCaptured.calcOver = CalcOverTimes;
    gCaptured.calcTardiness = CalcTardiness;
    gCaptured.soft = SoftAbsencesMethod;
    gCaptured.smoke = SmokeTime;
    gCaptured.absenes = AbsenesCalcMethod;
    gCaptured.includeOver = IncludeOvertimeInAll;
    gCaptured.notDinner = NotDinnerAsUptime;
    err.clear();
    return false;
  }
};

std::unique_ptr<reports::TReport> MakeCalculated() {
  return std::make_unique<TCapturingCalculatedReport>();
}

// Whether each of some widgets has painted since the watch began.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
      painted_[w] = false;
      w->installEventFilter(this);
    }
  }
  bool AllPainted() const {
    return std::all_of(painted_.begin(), painted_.end(), [](const auto& p) { return p.second; });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_[watched] = true;
    return false;
  }

 private:
  std::map<QObject*, bool> painted_;
};

class ReportLaunchTest : public ReportRunTest {
 protected:
  void SetUp() override {
    ReportRunTest::SetUp();
    gCaptured = Captured();
    gSetUp = nullptr;
    kinds.Register(0, &MakeLocal);
    kinds.Register(1, &MakeCalculated);  // "Список нарушителей" in the panel's list
    localKinds.emplace(kinds);
  }
  void TearDown() override {
    gSetUp = nullptr;
    localKinds.reset();
    ReportRunTest::TearDown();
  }

  // Each report the button makes keeps what it was given and stops before it runs.
  static void CaptureAndStop() {
    gSetUp = [](TLocalReport& r) {
      r.BeforeRun = [](TLocalReport& report) { gCaptured.Take(report); };
      r.StopBeforeRun = true;
    };
  }

  void ExpectGlobalsRestored() {
    EXPECT_EQ(Domain().CurrentProgressBar, nullptr) << "the run's progress showed in its dialog alone";
    EXPECT_EQ(Domain().CurrentStatusLabel, nullptr);
    EXPECT_EQ(ProgressDialog(), nullptr);
  }

  TAbsractReportForm* OnlyWindow() {
    const QList<TAbsractReportForm*> forms = ReportWindows();
    EXPECT_EQ(forms.size(), 1);
    return forms.isEmpty() ? nullptr : forms.front();
  }

  reports::TReportKinds kinds;
  std::optional<ScopedProgramKinds> localKinds;  // the run button makes the kinds above
};

TEST_F(ReportLaunchTest, TheDialogComesUpFirstAndTheRunShowsItsProgressThere) {
  TLocalReport* report = nullptr;
  bool executedWhenShown = true;
  int shows = 0, paints = 0;
  // The moment the dialog is shown, the report has not started; it starts once the dialog has
  // been painted.
  struct ShowWatch : QObject {
    std::function<void(TDialogGenerateReport*)> onShow;
    int* paints = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (auto* dialog = qobject_cast<TDialogGenerateReport*>(o)) {
        if (e->type() == QEvent::Show) onShow(dialog);
        if (e->type() == QEvent::Paint) ++*paints;
      }
      return false;
    }
  } watch;
  watch.paints = &paints;
  watch.onShow = [&](TDialogGenerateReport* dialog) {
    ++shows;
    executedWhenShown = report && report->Executed;
    EXPECT_EQ(dialog->windowTitle(), "Генерация отчёта...");
    // Should no painting come, the run starts after half a second all the same.
    EXPECT_TRUE(dialog->Timer1->isActive());
    EXPECT_TRUE(dialog->Timer1->isSingleShot());
    EXPECT_EQ(dialog->Timer1->interval(), 500);
  };
  qApp->installEventFilter(&watch);

  DateFrom(w->ParamsPanel())->setDate(QDate(2026, 3, 2));
  DateOn(w->ParamsPanel())->setDate(QDate(2026, 3, 3));
  std::vector<std::string> steps;
  int paintsAtStart = -1, intervalAtStart = -1;
  gSetUp = [&](TLocalReport& r) {
    report = &r;
    r.BeforeRun = [&](TLocalReport&) {
      paintsAtStart = paints;
      intervalAtStart = ProgressDialog() ? ProgressDialog()->Timer1->interval() : -1;
    };
    r.AfterEmployee = [&](TLocalReport&, int) {
      TDialogGenerateReport* dialog = ProgressDialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(Domain().CurrentProgressBar, &dialog->Progress());
      EXPECT_EQ(Domain().CurrentStatusLabel, &dialog->Status());
      EXPECT_EQ(dialog->ProgressBar1->maximum(), 6) << "two days of three employees";
      steps.push_back(dialog->Status().Text());
    };
  };
  RunReport();
  qApp->removeEventFilter(&watch);

  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(executedWhenShown);
  EXPECT_GE(paintsAtStart, 1) << "the run waits for the dialog's first painting";
  EXPECT_EQ(intervalAtStart, 0) << "and starts at once after it, not after the half second";
  const auto status = [](const char* fio) {
    return platform::Format(res::kProcessingEmployeeStatus, {fio});
  };
  EXPECT_EQ(steps, (std::vector<std::string>{status("Иванов И.И."), status("Ивашкина Е.П."),
                                             status("Петров П.П.")}));
  EXPECT_EQ(sounds, std::vector<std::string>{SoundOf(psReportReady)});
  TAbsractReportForm* form = OnlyWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ResultsGrid->Model()->rowCount(), 6);
  ExpectGlobalsRestored();
}

TEST_F(ReportLaunchTest, TheReportTakesThePeriodTheSelectionAndTheNamesOfThePanel) {
  auto security = std::make_shared<model::TSecurityInfo>();
  security->Company = "Северный завод";
  w->ProgramParams().SetSecurityInfo(security);
  DateFrom(w->ParamsPanel())->setDate(QDate(2026, 3, 2));
  DateOn(w->ParamsPanel())->setDate(QDate(2026, 3, 2));
  CaptureAndStop();

  struct Case {
    const char* name;
    int department;  // item of the department list; 2 is "Цех" (ID 2)
    std::vector<int> checked;
    const char* departmentName;
    int32_t departmentId;
    bool whole;
    std::vector<int32_t> ids;
  };
  const std::vector<Case> cases = {
      {"all departments, nobody checked", 0, {}, "", -1, true, {1010, 1020, 1030}},
      {"all departments, one checked", 0, {1}, "", -1, false, {1020}},
      {"a department, nobody checked", 2, {}, "Цех", 2, true, {1020, 1030}},
      {"a department, all checked", 2, {0, 1}, "Цех", 2, true, {1020, 1030}},
      {"a department, some checked", 2, {1}, "Цех", -1, false, {1030}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCaptured = Captured();
    DeptsList(w->ParamsPanel())->setCurrentIndex(c.department);
    w->ParamsPanel()->DeptsListChange();
    Check({});
    for (int item : c.checked) Check({item});
    RunReport();
    ASSERT_TRUE(gCaptured.checked);
    EXPECT_EQ(gCaptured.department, c.departmentName);
    EXPECT_EQ(gCaptured.departmentId, c.departmentId);
    EXPECT_EQ(gCaptured.whole, c.whole);
    EXPECT_EQ(gCaptured.ids, c.ids);
    // One calendar day, bounded by the launch rule.
    EXPECT_EQ(gCaptured.dateFrom, reports::PeriodDateFrom(platform::EncodeDate(2026, 3, 2)));
    EXPECT_EQ(gCaptured.dateTo, reports::PeriodDateTo(platform::EncodeDate(2026, 3, 2)));
    EXPECT_EQ(gCaptured.firm, "Северный завод");
    EXPECT_EQ(gCaptured.command, &w->Connection().QDBCommand());
    EXPECT_EQ(gCaptured.params, &w->ProgramParams());
    EXPECT_TRUE(w->Children().List().isEmpty()) << "a silent stop opens no window";
    ExpectGlobalsRestored();
  }
}

TEST_F(ReportLaunchTest, OnlyACalculatedKindTakesTheThresholdsAndTheOptions) {
  model::TProgramParamsUrv& p = w->ProgramParams();
  p.SetMessagesLevel(0);
  p.SetAllowFreeWorkPlan(true);
  p.SetAllowOverDayForbid(2);
  p.SetCalcOverTimes(true);
  p.SetCalcTardiness(true);
  p.SetSoftAbsencesMethod(2);
  p.SetAbsenesCalcMethod(2);
  p.SetIncludeOvertimeInAll(false);
  p.SetNotDinnerAsUptime(true);
  OverTime(w->ParamsPanel())->setText("15");
  Tardiness(w->ParamsPanel())->setText("5");
  SmokeTimeUpDown(w->ParamsPanel())->SetPosition(7);

  ReportType(w->ParamsPanel())->setCurrentIndex(1);
  RunReport();
  ASSERT_TRUE(gCaptured.checked);
  EXPECT_EQ(gCaptured.overtime, 15);
  EXPECT_EQ(gCaptured.tardiness, 5);
  EXPECT_EQ(gCaptured.messagesLevel, 0);
  EXPECT_TRUE(gCaptured.allowFree);
  EXPECT_EQ(gCaptured.overDay, 2);
  EXPECT_TRUE(gCaptured.calcOver);
  EXPECT_TRUE(gCaptured.calcTardiness);
  EXPECT_EQ(gCaptured.soft, 2);
  EXPECT_EQ(gCaptured.smoke, 7);
  EXPECT_EQ(gCaptured.absenes, 2);
  EXPECT_FALSE(gCaptured.includeOver);
  EXPECT_TRUE(gCaptured.notDinner);

  // A kind outside the calculated ones keeps its own message level.
  gCaptured = Captured();
  CaptureAndStop();
  ReportType(w->ParamsPanel())->setCurrentIndex(0);
  RunReport();
  ASSERT_TRUE(gCaptured.checked);
  EXPECT_EQ(gCaptured.messagesLevel, 2);
}

TEST_F(ReportLaunchTest, AKindWithoutAClassOrAThresholdThatIsNoNumberRunsNothing) {
  BoxRecorder boxes;
  ReportType(w->ParamsPanel())->setCurrentIndex(2);  // no class is registered for kind 2 here
  RunReport();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, res::kReportNotAvailable);
  EXPECT_EQ(boxes.boxes[0].Caption, res::kCaptionError);
  ExpectGlobalsRestored();

  ReportType(w->ParamsPanel())->setCurrentIndex(1);
  // A number too long for 32 bits, and 2^32, which does not pass for 0.
  struct Case {
    QLineEdit* edit;
    const char* text;
  };
  for (const Case& c : {Case{OverTime(w->ParamsPanel()), "99999999999"},
                        Case{Tardiness(w->ParamsPanel()), "4294967296"}}) {
    SCOPED_TRACE(c.text);
    boxes.boxes.clear();
    OverTime(w->ParamsPanel())->setText("0");
    Tardiness(w->ParamsPanel())->setText("0");
    c.edit->setText(c.text);
    RunReport();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, platform::Format(res::kNotAnInteger, {c.text}));
    EXPECT_FALSE(gCaptured.checked) << "no report ran";
    EXPECT_TRUE(w->Children().List().isEmpty());
    ExpectGlobalsRestored();
  }
}

// A hundred years is the longest period: one day more is refused before any report is made.
TEST_F(ReportLaunchTest, APeriodOfMoreThanAHundredYearsIsRefused) {
  BoxRecorder boxes;
  CaptureAndStop();
  DateFrom(w->ParamsPanel())->setDate(QDate(1926, 3, 1));
  DateOn(w->ParamsPanel())->setDate(QDate(2026, 3, 1));
  RunReport();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            "Период отчёта не может быть длиннее 100 лет. Выберите период короче.");
  EXPECT_EQ(boxes.boxes[0].Caption, res::kCaptionError);
  EXPECT_FALSE(gCaptured.checked) << "no report ran";
  ExpectGlobalsRestored();

  DateOn(w->ParamsPanel())->setDate(QDate(2026, 2, 28));
  RunReport();
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(gCaptured.checked) << "a hundred years run";
  ExpectGlobalsRestored();
}

// "Прервать", Esc or Enter during the run: the dialog shows at once that the stop is under way,
// the run stops at its next step with the partial window and the stopped sound.
TEST_F(ReportLaunchTest, StoppingDuringTheRunGivesThePartialWindowAndTheStoppedSound) {
  struct Case {
    const char* name;
    std::function<void(TDialogGenerateReport*)> press;
  };
  const std::vector<Case> cases = {
      {"the button", [](TDialogGenerateReport* d) { QTest::mouseClick(d->ButtonTerminate, Qt::LeftButton); }},
      {"Esc", [](TDialogGenerateReport* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"Enter", [](TDialogGenerateReport* d) { QTest::keyClick(d, Qt::Key_Return); }},
  };
  w->ProgramParams().SetAutoHideParamsPanel(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sounds.clear();
    w->ParamsPanel()->ExpandPanel();
    // The dialog as the press leaves it, before the run goes on: its next step may wait seconds
    // for the server before the stop is honoured.
    struct {
      bool pressed = false, buttonOn = true, painted = false;
      std::string label;
    } atPress;
    gSetUp = [&](TLocalReport& r) {
      r.AfterEmployee = [&](TLocalReport&, int i) {
        if (i != 0) return;
        TDialogGenerateReport* d = ProgressDialog();
        PaintWatch paints({d->ButtonTerminate, d->Label1});
        c.press(d);
        atPress = {true, d->ButtonTerminate->isEnabled(), paints.AllPainted(),
                   d->Label1->text().toStdString()};
      };
    };
    RunReport();
    ASSERT_TRUE(atPress.pressed);
    EXPECT_FALSE(atPress.buttonOn);
    EXPECT_EQ(atPress.label, "Отчёт прерывается...");
    EXPECT_TRUE(atPress.painted) << "shown at the press, not when the run next lets it paint";
    EXPECT_EQ(sounds, std::vector<std::string>{SoundOf(psReportStopped)});
    TAbsractReportForm* form = OnlyWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ResultsGrid->Model()->rowCount(), 2) << "the first employee's rows";
    EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
    ExpectGlobalsRestored();
    form->close();
    ProcessPending();
  }
}

// An error run says why: one box once the progress dialog is gone, an error line in the
// protocol, and the window made so far marked in its caption.
TEST_F(ReportLaunchTest, AnErrorRunPlaysTheErrorThenTheReadySoundAndKeepsItsWindow) {
  BoxRecorder boxes;
  bool dialogGone = false;
  boxes.OnBox = [&] { dialogGone = ProgressDialog() == nullptr; };
  gSetUp = [](TLocalReport& r) {
    r.AfterEmployee = [](TLocalReport&, int i) {
      if (i == 1) throw std::runtime_error("нет таблицы REASON");
    };
  };
  RunReport();
  EXPECT_EQ(sounds, (std::vector<std::string>{SoundOf(psReportError), SoundOf(psReportReady)}));
  TAbsractReportForm* form = OnlyWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ResultsGrid->Model()->rowCount(), 4);
  EXPECT_TRUE(form->windowTitle().startsWith(ToQt(TLocalReport::kCaption)));
  EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(") (ошибка)")))
      << form->windowTitle().toStdString();

  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Ошибка при формировании отчёта:\nнет таблицы REASON");
  EXPECT_EQ(boxes.boxes[0].Caption, res::kCaptionError);
  EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
  EXPECT_TRUE(dialogGone);
  TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  ASSERT_GE(protocol->LineCount(), 1);
  EXPECT_EQ(LineKind(protocol, protocol->LineCount() - 1), mkError);
  EXPECT_EQ(LineText(protocol, protocol->LineCount() - 1), "нет таблицы REASON");
  ExpectGlobalsRestored();

  // The next run that goes well says nothing of the last one.
  gSetUp = nullptr;
  RunReport();
  EXPECT_EQ(boxes.boxes.size(), 1u);
  ASSERT_EQ(ReportWindows().size(), 2);
  EXPECT_FALSE(ReportWindows().back()->windowTitle().contains(QStringLiteral("ошибка")));
}

// A sound player of a machine without a sound device: every sound fails.
class SilentPlayer : public ISoundPlayer {
 public:
  bool PlayFile(const std::string&) override { return false; }
  bool PlayThemeSound(const std::string&) override { return false; }
};

// A run that fails because the server died, on a machine that cannot play sounds: the protocol
// says why before it says that the sounds are off, whether the program saw the link go before the
// run or the run's query met the cut.
TEST_F(ReportLaunchTest, ARunThatFailsWithTheServerTellsWhyBeforeTheSoundsAreOff) {
  enum class How { CutDuringTheRun, StoppedBefore };
  for (How how : {How::CutDuringTheRun, How::StoppedBefore}) {
    SCOPED_TRACE(how == How::StoppedBefore ? "stopped before the run" : "cut during the run");
    if (!w->ProgramParams().GetConnected()) {
      // Connected again to the server, whole again, after the last case.
      server.SetFaults({});
      w->Connection().QClient().SetActive(true);
      ASSERT_TRUE(WaitFor([&] { return w->Connection().QClient().Connected(); }));
      w->ProgramParams().SetConnected(true);
    }
    w->SoundEvents().SetPlayer(std::make_unique<SilentPlayer>());
    localKinds.reset();  // the program's own kinds, which ask the server
    w->Protocol().AddMessage(mkInformation, "до отчёта");
    TFormProtocol* protocol = w->Protocol().ProtocolWindow();
    ASSERT_NE(protocol, nullptr);
    const int before = protocol->LineCount();
    if (how == How::StoppedBefore) {
      server.Stop();
      ASSERT_TRUE(WaitFor([&] { return !w->ProgramParams().GetConnected(); }));
    } else {
      testserver::Faults cut;
      cut.CloseAfterBytes = 0;
      server.SetFaults(cut);
    }
    BoxRecorder boxes;
    RunReport();
    ASSERT_TRUE(WaitFor([&] { return !w->ProgramParams().GetConnected(); }));
    ProcessPending();

    std::vector<std::pair<uint8_t, std::string>> lines;  // the warnings and errors since
    std::string shown;
    for (int i = before; i < protocol->LineCount(); ++i) {
      if (LineKind(protocol, i) == mkInformation) continue;
      lines.emplace_back(LineKind(protocol, i), LineText(protocol, i));
      shown += "\n" + LineText(protocol, i);
    }
    const auto soundsOff = std::find_if(lines.begin(), lines.end(), [](const auto& line) {
      return line.second.starts_with("Не удалось воспроизвести звук");
    });
    ASSERT_NE(soundsOff, lines.end()) << shown;
    EXPECT_NE(soundsOff, lines.begin()) << "the reason first:" << shown;
    EXPECT_EQ(lines.front().first, mkError) << shown;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) { return line.first == mkError; }),
              2)
        << "the lost link and the failed run:" << shown;
    EXPECT_FALSE(boxes.boxes.empty());
  }
}

TEST_F(ReportLaunchTest, AnExceptionThatLeavesTheRunIsShownAndTheDialogCloses) {
  BoxRecorder boxes;
  gSetUp = [](TLocalReport& r) {
    r.BeforeRun = [](TLocalReport&) { throw std::runtime_error("Отказ проверки"); };
  };
  // Without the handler's catch the dialog would stay up: stop it after a while, and fail.
  bool stuck = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (TDialogGenerateReport* d = ProgressDialog()) {
      stuck = true;
      d->ButtonTerminate->click();
    }
  });
  watchdog.start(10000);
  RunReport();
  EXPECT_FALSE(stuck);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, "Отказ проверки");
  EXPECT_EQ(boxes.boxes[0].Caption, res::kCaptionError);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(w->Children().List().isEmpty());
  ExpectGlobalsRestored();
}

TEST_F(ReportLaunchTest, ThePanelAndSoundOptionsDecideWhatFollowsARun) {
  // Errors only: the run's messages open no protocol window, so the report windows are the only
  // children.
  w->ProgramParams().SetMessagesLevel(2);
  w->ProgramParams().SetAutoHideParamsPanel(true);
  w->ProgramParams().SetMaximizeReport(true);
  RunReport();
  TAbsractReportForm* form = OnlyWindow();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_TRUE(form->isMaximized());
  form->close();
  ProcessPending();
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed()) << "the last window closed while connected";

  // Stopped before any window: nothing joins, the panel stays as it is, the stopped sound.
  sounds.clear();
  gSetUp = [](TLocalReport& r) { r.BeforeRun = [](TLocalReport& report) { report.Terminate(); }; };
  RunReport();
  EXPECT_EQ(sounds, std::vector<std::string>{SoundOf(psReportStopped)});
  EXPECT_TRUE(w->Children().List().isEmpty());
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());

  // Without voiced events nothing is heard.
  sounds.clear();
  gSetUp = nullptr;
  w->ProgramParams().SetSoundableAlerts(false);
  w->ProgramParams().SetAutoHideParamsPanel(false);
  RunReport();
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(w->ParamsPanel()->IsPanelCollapsed());
  EXPECT_EQ(w->Children().List().size(), 1);
}

}  // namespace
}  // namespace app
