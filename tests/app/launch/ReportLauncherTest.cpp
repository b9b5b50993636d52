// The report launch as a part of its own, built without the main window: a parameter panel and a
// protocol that records what it is told. The launch takes the panel's choice as
// one value, in which a threshold's text is read the one way every rule reads it, and tells the
// run's outcome by its signals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/common/AppGlobals.h"
#include "app/common/ProtocolSink.h"
#include "app/common/QtProgress.h"
#include "app/launch/ReportLauncher.h"
#include "app/paramspanel/ParamsPanel.h"
#include "client/UQCommand.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "reports/Report.h"
#include "resources/AppStrings.h"
#include "resources/ReportStrings.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/app/LocalReport.h"
#include "tests/app/WindowProbes.h"
#include "tests/reports/ReportTestSupport.h"

namespace app {
namespace {

using qttext::ToQt;

TEST(ThresholdText, IsReadOneWayWhereverItIsRead) {
  constexpr auto kNone = TThreshold::NoNumber;
  constexpr auto kNumber = TThreshold::Number;
  constexpr auto kTooLarge = TThreshold::TooLarge;
  struct Case {
    const char* text;
    TThreshold::TKind kind;
    int32_t value;
  };
  const Case cases[] = {
      {"", kNone, 0},
      {"   ", kNone, 0},
      {"15", kNumber, 15},
      {" 15\t", kNumber, 15},  // blanks around it, pasted
      {"+15", kNumber, 15},
      {"0002000", kNumber, 2000},
      {"-5", kNumber, -5},  // the leaving rule takes the sign away
      {"+-5", kNumber, -5},
      {"+", kNone, 0},
      {"++5", kNone, 0},
      {"1 2", kNone, 0},
      {"12a", kNone, 0},
      {"١٢", kNone, 0},  // digits of another script are no number here
      {"2147483647", kNumber, std::numeric_limits<int32_t>::max()},
      {"2147483648", kTooLarge, 0},
      {"4294967296", kTooLarge, 0},  // 2^32 is no 0 in disguise
      {"99999999999999999999", kTooLarge, 0},
      {"-2147483648", kNumber, std::numeric_limits<int32_t>::min()},
      {"-2147483649", kNone, 0},  // far below every range: no number, not a large one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TThreshold t = ReadThreshold(QString::fromUtf8(c.text));
    EXPECT_EQ(t.Kind, c.kind);
    EXPECT_EQ(t.Value, c.value);
    EXPECT_EQ(t.Text, c.text) << "the text as typed, for the error that names it";
  }
}

// How a local report of the launch behaves; set by each test.
std::function<void(TLocalReport&)> gShape;

std::unique_ptr<reports::TReport> MakeLocal() {
  auto report = std::make_unique<TLocalReport>();
  if (gShape) gShape(*report);
  return report;
}

std::unique_ptr<reports::TReport> MakeCalculated() {
  return std::make_unique<reporttest::TTestCalculatedReport>();
}

class LauncherWithoutFrame : public CleanSettingsTest {
 protected:
  // What the launch told, in order.
  struct Outcome {
    std::string signal;
    QMdiSubWindow* window = nullptr;
    std::string text;
  };

  void SetUp() override {
    CleanSettingsTest::SetUp();
    FillDemoDomain();
    gShape = nullptr;
    owner.resize(900, 600);
    area = new QMdiArea(&owner);
    panel = std::make_unique<TParamsPanel>(params, &owner);
    panel->FillDepartments();
    panel->DeptsListChange();
    DateFrom(panel.get())->setDate(QDate(2026, 3, 2));
    DateOn(panel.get())->setDate(QDate(2026, 3, 3));
    kinds.Register(0, &MakeLocal);
    kinds.Register(1, &MakeCalculated);
    launcher = std::make_unique<TReportLauncher>(&owner, area, *panel, protocol, params, command,
                                                 kinds);
    QObject::connect(launcher.get(), &TReportLauncher::Ready, [this](QMdiSubWindow* w) {
      outcomes.push_back({"ready", w, {}});
    });
    QObject::connect(launcher.get(), &TReportLauncher::Terminated, [this](QMdiSubWindow* w) {
      outcomes.push_back({"stopped", w, {}});
    });
    QObject::connect(launcher.get(), &TReportLauncher::Failed,
                     [this](const std::string& text, QMdiSubWindow* w) {
                       outcomes.push_back({"failed", w, text});
                     });
    owner.show();
    Domain().CurrentProgressBar = &idle;
  }
  void TearDown() override {
    launcher.reset();
    gShape = nullptr;
    Domain().CurrentProgressBar = nullptr;
    ClearDemoDomain();
  }

  void Run() {
    launcher->RunButtonClick();
    ProcessPending();
  }

  // Whatever became of the run, progress shows where it showed before it.
  void ExpectProgressBack() {
    EXPECT_EQ(Domain().CurrentProgressBar, &idle);
    EXPECT_EQ(Domain().CurrentStatusLabel, nullptr);
  }

  QWidget owner;
  QMdiArea* area = nullptr;
  model::TProgramParamsUrv params;
  std::unique_ptr<TParamsPanel> panel;
  QProgressBar idleBar;
  TQtProgressBar idle{&idleBar};
  RecordingProtocol protocol;
  client::TQDBCommand command;
  reports::TReportKinds kinds;
  std::unique_ptr<TReportLauncher> launcher;
  std::vector<Outcome> outcomes;
};

TEST_F(LauncherWithoutFrame, AWholeRunTellsItsWindowAndLeavesItInTheArea) {
  Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].signal, "ready");
  ASSERT_NE(outcomes[0].window, nullptr);
  EXPECT_EQ(outcomes[0].window->mdiArea(), area) << "the run's window opens in the given area";
  EXPECT_TRUE(outcomes[0].window->windowTitle().startsWith(ToQt(TLocalReport::kCaption)));
  // The report's own lines reach the protocol as the report wrote them (the level is the
  // protocol's business): here the trace of its start.
  const std::string trace = platform::Format(res::kReportStartTrace, {TLocalReport::kCaption, "|"});
  ASSERT_EQ(protocol.Lines.size(), 1u);
  EXPECT_EQ(protocol.Lines[0].Kind, mkInformation);
  EXPECT_TRUE(protocol.Lines[0].Text.starts_with(trace.substr(0, trace.find('|'))))
      << protocol.Lines[0].Text;
  ExpectProgressBack();
}

// The choice is read as the button is pressed: the period, the department with its people and
// the check marks the panel shows then.
TEST_F(LauncherWithoutFrame, TheRunTakesWhatThePanelShowsAtThePress) {
  std::vector<int32_t> ids;
  std::string department;
  gShape = [&](TLocalReport& r) {
    r.StopBeforeRun = true;
    r.BeforeRun = [&](TLocalReport& report) {
      for (const auto& e : report.ReportEmployees) ids.push_back(e->ID);
      department = report.DepartmentName;
    };
  };
  DeptsList(panel.get())->setCurrentIndex(2);  // "Цех": two of the three employees
  PeoplesList(panel.get())->topLevelItem(1)->setCheckState(0, Qt::Checked);
  Run();
  EXPECT_EQ(ids, std::vector<int32_t>{1030});
  EXPECT_EQ(department, "Цех");
  EXPECT_TRUE(outcomes.empty()) << "a run stopped by its own check makes no window";
  ExpectProgressBack();
}

TEST_F(LauncherWithoutFrame, AStoppedRunMarksItsWindowAndTellsTheProtocol) {
  gShape = [](TLocalReport& r) {
    r.AfterEmployee = [](TLocalReport& report, int i) {
      if (i == 0) report.Terminate();
    };
  };
  Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].signal, "stopped");
  ASSERT_NE(outcomes[0].window, nullptr);
  EXPECT_TRUE(outcomes[0].window->windowTitle().endsWith(ToQt(res::kReportStoppedCaption)));
  ASSERT_FALSE(protocol.Lines.empty());
  EXPECT_EQ(protocol.Lines.back().Kind, mkWarning);
  EXPECT_EQ(protocol.Lines.back().Text, res::kReportStoppedMessage);
  ExpectProgressBack();
}

// A failing run tells its failure first, then that it ended with the window made so far; the
// protocol and one box after the dialog say why.
TEST_F(LauncherWithoutFrame, AFailingRunTellsTheFailureThenItsWindow) {
  BoxRecorder boxes;
  gShape = [](TLocalReport& r) {
    r.AfterEmployee = [](TLocalReport&, int i) {
      if (i == 1) throw std::runtime_error("нет таблицы REASON");
    };
  };
  Run();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].signal, "failed");
  EXPECT_EQ(outcomes[0].text, "нет таблицы REASON");
  EXPECT_EQ(outcomes[1].signal, "ready");
  ASSERT_NE(outcomes[1].window, nullptr);
  EXPECT_EQ(outcomes[0].window, outcomes[1].window);
  EXPECT_TRUE(outcomes[1].window->windowTitle().endsWith(ToQt(res::kReportFailedCaption)));
  ASSERT_FALSE(protocol.Lines.empty());
  EXPECT_EQ(protocol.Lines.back().Kind, mkError);
  EXPECT_EQ(protocol.Lines.back().Text, "нет таблицы REASON");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            platform::Format(res::kReportFailed, {std::string("нет таблицы REASON")}));
  ExpectProgressBack();
}

// A calculated kind whose threshold is no number runs nothing: the box names the text as typed.
TEST_F(LauncherWithoutFrame, AThresholdThatIsNoNumberStopsACalculatedKindBeforeItRuns) {
  BoxRecorder boxes;
  ReportType(panel.get())->setCurrentIndex(1);  // kind 1: a calculated report
  Tardiness(panel.get())->setText(QStringLiteral(" 4294967296"));
  Run();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text,
            platform::Format(res::kNotAnInteger, {std::string(" 4294967296")}));
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(area->subWindowList().isEmpty());
  ExpectProgressBack();
}

}  // namespace
}  // namespace app
