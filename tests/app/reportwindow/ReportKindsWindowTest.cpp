// Every kind the panel offers, run with the run button against the stand-in server over a
// generated organisation: its window's caption, visible columns, widths and colours (read through
// the grid model's roles), the chooser of a day report, "Прервать" in the middle of a real run, a
// failing query, the time sheet's question and the detailed list's option; and pictures of the
// summary, day and time-sheet windows for review.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/StatusBar.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"
#include "resources/ClientStrings.h"
#include "resources/ReportStrings.h"
#include "tests/app/ReportRunFixture.h"
#include "tests/app/TextFit.h"
#include "tests/app/WindowProbes.h"
#include "tests/common/DemoDomain.h"
#include "testserver/DemoDatabase.h"
#include "testserver/QueryHandler.h"
#include "testserver/QueryPayload.h"

namespace app {

using qttext::ToQt;
namespace {

const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kGreen(0, 128, 0);
const QColor kInfoBackground(255, 255, 225), kMoneyGreen(192, 220, 192);

class ReportKindsWindowTest : public ReportRunTest {
 protected:
  void LoadOrganisation() override {
    testserver::DemoOptions options;
    options.Seed = 19;
    options.Employees = 40;  // every department, the long names too
    options.Days = 31;
    options.From = platform::EncodeDate(2026, 3, 1);
    testserver::GenerateDemoDatabase(engine.Handle(), options);
    testcommon::LoadDomain(engine.Handle(), Domain());
  }

  void SetUp() override {
    ReportRunTest::SetUp();
    model::TProgramParamsUrv& p = w->ProgramParams();
    p.SetCalcOverTimes(true);
    p.SetCalcTardiness(true);
    p.SetSoftAbsencesMethod(1);
    p.SetForm12ReportWarning(false);
  }

  // Runs the panel's item over days of March 2026 and returns the window it made.
  TAbsractReportForm* Run(int item, int fromDay, int toDay) {
    ReportType(w->ParamsPanel())->setCurrentIndex(item);
    DateFrom(w->ParamsPanel())->setDate(QDate(2026, 3, fromDay));
    DateOn(w->ParamsPanel())->setDate(QDate(2026, 3, toDay));
    const qsizetype before = ReportWindows().size();
    RunReport();
    EXPECT_EQ(Domain().CurrentProgressBar, nullptr) << "the run's progress showed in its dialog alone";
    EXPECT_EQ(Domain().CurrentStatusLabel, nullptr);
    if (ReportWindows().size() != before + 1) return nullptr;
    return ReportWindows().back();
  }

  static QStringList VisibleColumns(const TAbsractReportForm* form) {
    const TReportTableModel* model = form->ResultsGrid->Model();
    QStringList names;
    for (int c = 0; c < model->columnCount(); ++c)
      if (!form->ResultsGrid->isColumnHidden(c)) names << ToQt(model->FieldOfColumn(c)->FieldName());
    return names;
  }

  // The cells of a column: text and font colour.
  struct Cell {
    QString text;
    QColor font, background;
  };
  static std::vector<Cell> Cells(const TAbsractReportForm* form, const std::string& field) {
    const TReportTableModel* model = form->ResultsGrid->Model();
    const int column = model->ColumnOfField(field);
    std::vector<Cell> cells;
    for (int r = 0; column >= 0 && r < model->rowCount(); ++r) {
      const QModelIndex i = model->index(r, column);
      cells.push_back({model->data(i).toString(), model->data(i, Qt::ForegroundRole).value<QColor>(),
                       model->data(i, Qt::BackgroundRole).value<QColor>()});
    }
    return cells;
  }

  // How many lines of the protocol say that a run was stopped, each a warning.
  int StoppedLines() const {
    const TFormProtocol* protocol = w->Protocol().ProtocolWindow();
    int count = 0;
    for (int i = 0; protocol && i < protocol->LineCount(); ++i) {
      if (LineText(protocol, i) != res::kReportStoppedMessage) continue;
      ++count;
      EXPECT_EQ(LineKind(protocol, i), mkWarning);
    }
    return count;
  }

  static QString Caption(std::string_view kindCaption, int fromDay, int toDay) {
    return ToQt(platform::Format(res::kReportWindowCaption,
                                 {kindCaption, platform::DateToStr(platform::EncodeDate(2026, 3, fromDay)),
                                  platform::DateToStr(platform::EncodeDate(2026, 3, toDay))}));
  }
};

QStringList Identity(std::initializer_list<const char*> own) {
  QStringList names{"EMPLOYEE", "TIMENUMBER", "DEPARTMENT", "FIRM"};
  for (const char* n : own) names << n;
  return names;
}

TEST_F(ReportKindsWindowTest, EachKindOpensItsWindowWithItsCaptionColumnsLooksAndColours) {
  QStringList sheet = Identity({});
  for (int d = 1; d <= 31; ++d) sheet << QStringLiteral("DAY%1").arg(d);
  sheet << "SUM";
  const int employees = Domain().Employees.Count();
  struct Case {
    int item;  // in the panel's list
    std::string_view caption;
    int fromDay, toDay;
    QStringList visible;
    std::map<std::string, int> widths;
    // Columns whose texts other than "" and "0:00" have this font colour.
    std::map<std::string, QColor> colours;
    std::string valueColumn;  // a column on the value background
    int rows;                 // -1: as the organisation's passes give
  };
  const std::vector<Case> cases = {
      {0, res::kPerfectedTimeCaption, 2, 6,
       Identity({"PERFECTED", "TARDINESS", "OVERTIME", "RUNDOWN", "MISSED", "SOFTABSENCES",
                 "MATUTINALOVERTIME", "DAYRUNDOWN", "DAYTARDINESS"}),
       {{"EMPLOYEE", 100}, {"TIMENUMBER", 50}, {"PERFECTED", 100}},
       {{"PERFECTED", kGreen}, {"TARDINESS", kRed}, {"MISSED", kRed}, {"OVERTIME", kGreen}},
       "PERFECTED", employees},
      {1, res::kViolatorsCaption, 2, 6, Identity({"TARDINESS", "RUNDOWN", "MISSED"}),
       {{"MISSED", 100}}, {{"TARDINESS", kRed}, {"RUNDOWN", kRed}, {"MISSED", kRed}}, "MISSED",
       -1},
      {2, res::kAboutEmployeeCaption, 2, 6,
       Identity({"TIMESTAMP", "PERFECTED", "TARDINESS", "OVERTIME", "RUNDOWN", "MISSED", "REASON",
                 "MATUTINALOVERTIME", "SOFTABSENCES", "DAYRUNDOWN", "DAYTARDINESS", "DAYSTARTTIME",
                 "DAYFINISHTIME"}),
       {{"TIMESTAMP", 60}, {"REASON", 120}, {"DAYSTARTTIME", 100}},
       {{"PERFECTED", kGreen}, {"TARDINESS", kRed}, {"SOFTABSENCES", kBlack}},
       "DAYSTARTTIME", employees * 5},
      {3, res::kDetailedCaption, 2, 6,
       {"EMPLOYEE", "TIMENUMBER", "DEPARTMENT", "FIRM", "DATA", "TIMESTAMP", "DIRECTION", "DOOR",
        "REMARK", "SIGN"},
       {{"DATA", 110}, {"DIRECTION", 90}, {"SIGN", 60}},
       {{"DIRECTION", kBlack}, {"TIMESTAMP", kBlack}}, "DOOR", -1},
      {4, res::kStandardFormCaption, 1, 31, sheet, {{"DAY1", 40}, {"DAY31", 40}, {"SUM", 40}},
       {{"DAY2", kGreen}, {"SUM", kGreen}}, "DAY2", employees},
      {5, res::kRunDownCaption, 2, 6,
       Identity({"TIMESTAMP", "TARDINESS", "RUNDOWN", "REASON", "DAYSTARTTIME", "DAYFINISHTIME"}),
       {{"RUNDOWN", 100}}, {{"TARDINESS", kRed}, {"RUNDOWN", kRed}}, "DAYFINISHTIME", -1},
      {6, res::kRemainedCaption, 3, 3, Identity({"TIMESTAMP", "DAYSTARTTIME"}),
       {{"DAYSTARTTIME", 100}}, {{"DAYSTARTTIME", kBlack}}, "DAYSTARTTIME", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    sounds.clear();
    TAbsractReportForm* form = Run(c.item, c.fromDay, c.toDay);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(sounds, std::vector<std::string>{SoundOf(psReportReady)});
    EXPECT_EQ(form->windowTitle(), Caption(c.caption, c.fromDay, c.toDay));
    EXPECT_EQ(VisibleColumns(form), c.visible);
    const TReportTableModel* model = form->ResultsGrid->Model();
    if (c.rows >= 0) {
      EXPECT_EQ(model->rowCount(), c.rows);
    }
    const TReportGrid* grid = form->ResultsGrid;
    for (const auto& [field, width] : c.widths) {
      const int column = model->ColumnOfField(field);
      // The look's width, or more where the title or the texts need it.
      EXPECT_GE(grid->columnWidth(column), grid->ScaledWidth(width)) << field;
      // Whatever the font, the column's texts fit it.
      for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->data(model->index(r, column)).toString();
        EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, grid->columnWidth(column))
            << field << " " << text.toStdString();
      }
    }

    for (const auto& [field, colour] : c.colours) {
      int coloured = 0;
      for (const Cell& cell : Cells(form, field)) {
        const bool plain = cell.text.isEmpty() || cell.text == "0:00";
        EXPECT_EQ(cell.font, plain ? kBlack : colour) << field << " " << cell.text.toStdString();
        coloured += plain ? 0 : 1;
      }
      if (c.rows > 0) {
        EXPECT_GT(coloured, 0) << field << ": no cell to show its colour";
      }
    }
    // Nothing the window shows is cut short: its label and chooser, every column's title, and
    // every cell of every row (the department's and the door's names among them).
    const std::vector<std::string> cut = CutTexts(*form, model->rowCount());
    EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
    for (const Cell& cell : Cells(form, "EMPLOYEE")) EXPECT_EQ(cell.background, kMoneyGreen);
    for (const Cell& cell : Cells(form, c.valueColumn)) EXPECT_EQ(cell.background, kInfoBackground);
    if (c.item == 4) {
      for (const Cell& cell : Cells(form, "SUM")) EXPECT_EQ(cell.background, kMoneyGreen);
    }
    if (c.item == 0) {
      std::set<QString> departments;
      for (const Cell& cell : Cells(form, "DEPARTMENT")) departments.insert(cell.text);
      EXPECT_EQ(departments.size(), Domain().Departments.size()) << "every department, to fit its name";
    }
    form->close();
    ProcessPending();
  }
}

TEST_F(ReportKindsWindowTest, TheChooserOfADayReportShowsOneEmployeesDaysAndRights) {
  TAbsractReportForm* form = Run(2, 2, 6);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->PeopleName->count(), Domain().Employees.Count() + 1);
  const model::TEmployee& second = Domain().Employees.Items(1);
  form->PeopleName->setCurrentIndex(2);
  emit form->PeopleName->activated(2);
  ProcessPending();

  std::vector<Cell> ids = Cells(form, "ID");
  ASSERT_EQ(ids.size(), 5u);
  for (const Cell& id : ids) EXPECT_EQ(id.text.toInt(), second.ID);
  ASSERT_TRUE(RightsTreeShown(form));
  const QTreeWidgetItem* root = form->RightsTree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), ToQt(second.FIO));
  ASSERT_GT(root->childCount(), 0);
  EXPECT_TRUE(root->child(0)->text(0).startsWith("Зона доступа \"")) << root->child(0)->text(0).toStdString();
  // The zones' names read whole beside the grid.
  const std::vector<std::string> cut = CutTexts(*form, form->ResultsGrid->Model()->rowCount());
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
}

TEST_F(ReportKindsWindowTest, TheParameterPanelShowsEveryTextWhole) {
  w->ParamsPanel()->ShowSmokeTimeControls(2);
  for (QWidget* page : {QueryParams(w->ParamsPanel()), Peoples(w->ParamsPanel())}) {
    Params(w->ParamsPanel())->setCurrentWidget(page);
    ProcessPending();
    // Every listed employee: the check box and the four-digit tab number beside it.
    const std::vector<std::string> cut =
        CutTexts(*w->ReportParamsToolBar(), Domain().Employees.Count());
    EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
  }
  EXPECT_GE(w->ParamsPanel()->LeftPanelWidth(), 215);
}

TEST_F(ReportKindsWindowTest, StoppingARunInTheMiddleKeepsThePartOfTheWindowMadeSoFar) {
  // "Прервать" as soon as the dialog says it works on the first employee's days. Its clock runs
  // so fast that every step is painted.
  struct StopAtFirstEmployee : QObject {
    QString working;
    bool pressed = false;
    int64_t now = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (auto* dialog = qobject_cast<TDialogGenerateReport*>(o); dialog && e->type() == QEvent::Show)
        dialog->Status().Pace().SetClock([this] { return now += TPaintPace::kIntervalMs; });
      if (pressed || e->type() != QEvent::Paint) return false;
      auto* label = qobject_cast<QLabel*>(o);
      auto* dialog = label ? qobject_cast<TDialogGenerateReport*>(label->parentWidget()) : nullptr;
      if (dialog && label == dialog->ProcessInfo && label->text() == working) {
        pressed = true;
        dialog->ButtonTerminate->click();
      }
      return false;
    }
  } stop;
  stop.working = ToQt(
      platform::Format(res::kProcessingEmployeeStatus, {Domain().Employees.Items(0).FIO}));
  qApp->installEventFilter(&stop);
  TAbsractReportForm* form = Run(2, 2, 6);
  qApp->removeEventFilter(&stop);
  ASSERT_TRUE(stop.pressed);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(sounds, std::vector<std::string>{SoundOf(psReportStopped)});
  EXPECT_LT(form->ResultsGrid->Model()->rowCount(), Domain().Employees.Count() * 5);
  EXPECT_TRUE(form->DataCompleteFlag);
  EXPECT_TRUE(w->Children().List().contains(form));
  // The window and the protocol say that the rows are not all, the protocol once.
  EXPECT_EQ(form->windowTitle().toStdString(),
            Caption(res::kAboutEmployeeCaption, 2, 6).toStdString() + " (прерван)");
  EXPECT_EQ(StoppedLines(), 1);
}

// "Прервать" pressed while the server works on a statement of the run: the GUI thread waits in
// the fetch, so the click waits in its queue as a user's does, and comes through only once the
// data is there. The run still ends as stopped, at once: no further statement, no window, the
// stopped sound and one protocol line.
TEST_F(ReportKindsWindowTest, AStopPressedWhileTheDataIsFetchedEndsTheRunAsStopped) {
  // The start of a statement of the string table, up to its first placeholder.
  const auto head = [](std::string_view sql) { return std::string(sql.substr(0, sql.find('%'))); };
  struct Case {
    const char* name;
    int item;  // in the panel's list
    std::string statement;
  };
  const std::vector<Case> cases = {
      {"kind 0, the passes", 0, head(res::kEventsSelectSQL)},
      {"kind 2, the passes", 2, head(res::kEventsSelectSQL)},
      {"kind 2, the positions", 2, head(res::kPositionsSQL)},
      {"kind 2, the reasons (the last fetch before the window)", 2, head(res::kReasonsSQL)},
      {"kind 5, the passes", 3, head(res::kEventsSelectSQL)},
  };
  std::atomic<int> pressedAt{-1}, statements{0};
  // The server's own handler again, however the test ends.
  struct Restore {
    testserver::Server& server;
    testserver::SqlEngine& engine;
    ~Restore() { testserver::InstallQueryHandler(server, engine); }
  } restore{server, engine};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pressedAt = -1;
    statements = 0;
    server.SetRequestHandler(client::pkQuery, [&, statement = c.statement](
                                                  const testserver::Request& request) {
      testserver::QueryRequest query;
      const int n = statements++;
      if (pressedAt < 0 && testserver::DecodeQueryRequest(request.Packet.Payload(), query).ok &&
          query.sql.rfind(statement, 0) == 0) {
        pressedAt = n;
        QMetaObject::invokeMethod(
            qApp,
            [] {
              if (TDialogGenerateReport* d = ProgressDialog())
                QTest::mouseClick(d->ButtonTerminate, Qt::LeftButton);
            },
            Qt::QueuedConnection);
      }
      return testserver::QueryReplyPackets(engine, request.Packet.Payload());
    });
    sounds.clear();
    const int linesBefore = StoppedLines();
    EXPECT_EQ(Run(c.item, 2, 6), nullptr);
    ASSERT_GE(pressedAt, 0) << "the statement was sent";
    EXPECT_EQ(statements, pressedAt + 1) << "nothing is fetched after the stop";
    EXPECT_TRUE(ReportWindows().isEmpty());
    EXPECT_EQ(sounds, std::vector<std::string>{SoundOf(psReportStopped)});
    EXPECT_EQ(StoppedLines(), linesBefore + 1);
  }
}

TEST_F(ReportKindsWindowTest, AFailingQueryPlaysTheErrorThenTheReadySound) {
  ASSERT_EQ(sqlite3_exec(engine.Handle(), "DROP TABLE REASON", nullptr, nullptr, nullptr), SQLITE_OK);
  BoxRecorder boxes;
  TAbsractReportForm* form = Run(0, 2, 6);
  EXPECT_EQ(sounds, (std::vector<std::string>{SoundOf(psReportError), SoundOf(psReportReady)}));
  EXPECT_EQ(form, nullptr) << "the reasons are read before the window is made";
  EXPECT_TRUE(ReportWindows().isEmpty());
  // The box names the server's reason.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text.rfind(platform::Format(res::kReportFailed, {""}), 0), 0u);
  EXPECT_NE(boxes.boxes[0].Text.find("REASON"), std::string::npos) << boxes.boxes[0].Text;
}

// A REASON table without GOODTIME would count excused absence as absence without a word: the run
// fails as a failing query does, and the box and the protocol name the column.
TEST_F(ReportKindsWindowTest, AReasonsTableWithoutGoodTimeFailsTheRunWithItsName) {
  ASSERT_EQ(sqlite3_exec(engine.Handle(),
                         "DROP INDEX IF EXISTS \"REASON_Employee\"; "
                         "ALTER TABLE REASON DROP COLUMN GOODTIME",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  BoxRecorder boxes;
  EXPECT_EQ(Run(0, 2, 6), nullptr) << "the reasons are read before the window is made";
  EXPECT_EQ(sounds, (std::vector<std::string>{SoundOf(psReportError), SoundOf(psReportReady)}));
  const std::string missing = platform::Format(res::kFieldNotFound, {"GOODTIME"});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, platform::Format(res::kReportFailed, {missing}));
  const TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  const int last = protocol->LineCount() - 1;
  ASSERT_GE(last, 0);
  EXPECT_EQ(LineText(protocol, last), missing);
  EXPECT_EQ(LineKind(protocol, last), mkError);
}

TEST_F(ReportKindsWindowTest, TheTimeSheetAsksAboutAPeriodOtherThanAWholeMonth) {
  w->ProgramParams().SetForm12ReportWarning(true);
  {
    BoxRecorder boxes(TBoxResult::No);
    EXPECT_EQ(Run(4, 2, 6), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, res::kStandardFormQuestion);
    EXPECT_EQ(boxes.boxes[0].Caption, res::kWarningCaption);
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Warning);
    EXPECT_EQ(boxes.boxes[0].Buttons, TBoxButtons::YesNo);
    EXPECT_TRUE(boxes.boxes[0].DefaultNo);
    EXPECT_TRUE(sounds.empty()) << "a declined question ends the run without an event";
  }
  BoxRecorder boxes(TBoxResult::Yes);
  TAbsractReportForm* form = Run(4, 2, 6);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(form->ResultsGrid->Model()->ColumnOfField("DAY5") + 1,
            form->ResultsGrid->Model()->ColumnOfField("SUM"));
}

TEST_F(ReportKindsWindowTest, TheDetailedListTakesItsOptionFromTheSettings) {
  TAbsractReportForm* firstAndLast = Run(3, 2, 6);
  ASSERT_NE(firstAndLast, nullptr);
  w->ProgramParams().SetFullDetayledReport(true);
  TAbsractReportForm* every = Run(3, 2, 6);
  ASSERT_NE(every, nullptr);
  const int fewer = firstAndLast->ResultsGrid->Model()->rowCount();
  const int all = every->ResultsGrid->Model()->rowCount();
  EXPECT_GT(fewer, 0);
  EXPECT_GT(all, fewer);
  // Only the full list says more than entry and exit.
  for (const Cell& cell : Cells(firstAndLast, "SIGN")) EXPECT_TRUE(cell.text.isEmpty());
}

}  // namespace
}  // namespace app
