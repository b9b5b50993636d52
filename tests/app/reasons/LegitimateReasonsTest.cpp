// The reasons window against the stand-in server: opening one window per employee, adding,
// editing and deleting one-day and several-day reasons with texts that hold quotes and Cyrillic
// (read back from SQLite, the statements' texts travelling as typed parameters), the ordered grid
// and its texts, the operator's rights, a link that drops while a change is under way, a query
// that fails while the window opens, and a report whose result follows the reasons.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>

#include "app/connect/ConnectSequence.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/MainActions.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "app/reasons/DialogReasonUnit.h"
#include "app/reasons/FormLegitimateReasonsUnit.h"
#include "app/reasons/FormReciveDataUnit.h"
#include "client/UQMemTable.h"
#include "client/UQTable.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/ClientStrings.h"
#include "resources/ReasonsStrings.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/ReportRunFixture.h"
#include "tests/app/TextFit.h"
#include "tests/app/WindowProbes.h"
#include "tests/app/reasons/ReasonsTestSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "testserver/QueryPayload.h"

namespace app {
namespace {

using platform::ftDate;
using platform::ftString;
using platform::ftTime;

// Employee indexes in the domain and their IDs: the demo's first employee and a namesake of his.
constexpr int kIvanov = 0;
constexpr int32_t kIvanovId = 1010;
constexpr int kNamesake = 3;
constexpr int32_t kNamesakeId = 1040;

// A day number of the wire (1 January of year 1 is day 1).
int64_t WireDay(int y, int m, int d) {
  return static_cast<int64_t>(platform::EncodeDate(y, m, d)) + platform::kDateDelta;
}
int64_t WireTime(int h, int m, int s = 0) { return ((h * 60 + m) * 60 + s) * 1000; }

std::string Text(const testserver::QueryParam& p) { return p.bytes; }

class ReasonsTest : public ReportRunTest {
 protected:
  void LoadOrganisation() override {
    ReportRunTest::LoadOrganisation();
    // A namesake of the first employee, in the first department too.
    model::TEmployee& e = Domain().Employees.Add();
    e.FIO = "Иванов И.И.";
    e.FullFIO = "Иванов Игорь Игоревич";
    e.TabNumber = 104;
    e.ID = kNamesakeId;
    e.Section = 1;
    e.DepName = "Бухгалтерия";
    e.Company = "Северный завод";
    e.Schedule = 3;
  }

  void SetOperator(const std::string& fio, bool restricted) {
    auto info = std::make_shared<model::TSecurityInfo>();
    info->FIO = fio;
    info->Restricted = restricted;
    w->ProgramParams().SetSecurityInfo(info);
  }

  void OpenReasons(int employee) { app::OpenReasons(*w, employee); }
  TFormLegitimateReasons* Window(int32_t employeeId) { return ReasonsWindow(*w, employeeId); }

  // Opens the employee's window and returns it.
  TFormLegitimateReasons& Opened(int employee, int32_t id) {
    OpenReasons(employee);
    TFormLegitimateReasons* form = Window(id);
    EXPECT_NE(form, nullptr);
    if (!form) throw std::runtime_error("no reasons window");
    form->UpdateActions();
    return *form;
  }

  // SQL run straight on the server's database.
  void Exec(const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(engine.Handle(), sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
  }

  // Rows written straight into the server's table.
  void Store(const std::string& rows) {
    Exec(
        "INSERT INTO REASON (ID, EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, "
        "COMMENTS, GOODTIME, BUTNOTCALC, OPERATOR) VALUES " +
        rows);
  }

  // The server's REASON rows by ID, each as its columns joined by "|".
  std::vector<std::string> Stored() {
    std::vector<std::string> rows;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(engine.Handle(),
                       "SELECT ID, EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, "
                       "COMMENTS, GOODTIME, BUTNOTCALC, OPERATOR FROM REASON ORDER BY ID",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < 11; ++i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(s);
    return rows;
  }

  // The statements the server received since the last call, decoded.
  std::vector<testserver::QueryRequest> Statements() {
    const testserver::Recording recording = server.Recorded();
    std::vector<testserver::QueryRequest> statements;
    for (size_t i = seen_; i < recording.Packets.size(); ++i) {
      const testserver::PacketRecord& p = recording.Packets[i];
      if (p.Kind != client::pkQuery) continue;
      testserver::QueryRequest request;
      EXPECT_TRUE(testserver::DecodeQueryRequest(p.Payload, request).ok);
      statements.push_back(std::move(request));
    }
    seen_ = recording.Packets.size();
    return statements;
  }

  // The reason of the grid's current row.
  static std::string CurrentReason(TFormLegitimateReasons& form) {
    const int32_t row = form.CurrentTableRow();
    if (row < 0) return "(none)";
    form.ReasonsTable->GotoBookmark(row);
    return form.ReasonsTable->FieldByName("Reason").AsString();
  }

  // Makes the row of that reason the grid's current row.
  static void SelectReason(TFormLegitimateReasons& form, const std::string& reason) {
    client::TQMemTable& t = *form.ReasonsTable;
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.FieldByName("Reason").AsString() == reason)
        return form.SelectTableRow(*t.GetBookmark());
    }
    ADD_FAILURE() << "no row " << reason;
  }

  // Adds a reason through the window's dialog.
  void Add(TFormLegitimateReasons& form, const ReasonInput& in) {
    ModalAnswer<TDialogReason> answer([&](TDialogReason& d) {
      Enter(d, in);
      d.OkButton->click();
    });
    form.ActionAddReason->trigger();
    EXPECT_TRUE(answer.Answered());
    ProcessPending();
  }

  // Edits the grid's current row through the dialog.
  void Edit(TFormLegitimateReasons& form, const std::function<void(TDialogReason&)>& change) {
    ModalAnswer<TDialogReason> answer([&](TDialogReason& d) {
      change(d);
      d.OkButton->click();
    });
    form.ActionEditReason->trigger();
    EXPECT_TRUE(answer.Answered());
    ProcessPending();
  }

  // A link that is lost while the server holds the statement beginning with `verb`: the server
  // never runs it and drops every link instead of answering.
  void LoseLinkOn(const std::string& verb) {
    cutter_ = std::make_unique<LinkCutter>(server, engine, verb, false);
  }

  void TearDown() override {
    cutter_.reset();
    ReportRunTest::TearDown();
  }

  size_t seen_ = 0;
  std::unique_ptr<LinkCutter> cutter_;
};

TEST_F(ReasonsTest, AddingStoresOneDayAndSeveralDayReasonsWithTheirTextsAsTypedParameters) {
  SetOperator("Сидоров С.С.", false);
  TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
  EXPECT_TRUE(Grid(form).empty());
  Statements();

  const QString remark = QString::fromUtf8("Сказал: \"ждите\", а потом 'ушёл'\nвторая строка");
  Add(form, {QDate(2026, 3, 2), QDate(2026, 3, 2), QTime(9, 0), QTime(12, 30),
             QString::fromUtf8("Врач \"Айболит\""), remark, true, false});
  Add(form, {QDate(2026, 3, 10),
             QDate(2026, 3, 12),
             {},
             {},
             QString::fromUtf8("Отпуск"),
             {},
             true,
             true});

  EXPECT_EQ(Stored(), (std::vector<std::string>{
                          "1|1010|Врач \"Айболит\"|2026-03-02|2026-03-02|09:00:00.000|"
                          "12:30:00.000|Сказал: \"ждите\", а потом 'ушёл'\r\nвторая "
                          "строка|True|0|Сидоров С.С.",
                          "2|1010|Отпуск|2026-03-10|2026-03-12|00:00:00.000|23:59:59.000||True|"
                          "1|Сидоров С.С."}));

  // Each insert, then the employee's rows read back; the texts never enter the statement.
  const auto statements = Statements();
  ASSERT_EQ(statements.size(), 4u);
  const testserver::QueryRequest& insert = statements[0];
  EXPECT_EQ(insert.sql,
            "INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, "
            "COMMENTS, GOODTIME, BUTNOTCALC, OPERATOR) VALUES( 1010, :Reason,  :FromDate, "
            ":ToDate, :FromTime, :ToTime, :Comments, \"True\", 0, :Operator)\r\n");
  ASSERT_EQ(insert.params.size(), 7u);
  const std::vector<platform::TFieldType> types = {ftString, ftDate,   ftDate,  ftTime,
                                                   ftTime,   ftString, ftString};
  for (size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(insert.params[i].type, types[i]) << i;
    EXPECT_FALSE(insert.params[i].isNull) << i;
  }
  EXPECT_EQ(Text(insert.params[0]), "Врач \"Айболит\"");
  EXPECT_EQ(insert.params[1].integer, WireDay(2026, 3, 2));
  EXPECT_EQ(insert.params[2].integer, WireDay(2026, 3, 2));
  EXPECT_EQ(insert.params[3].integer, WireTime(9, 0));
  EXPECT_EQ(insert.params[4].integer, WireTime(12, 30));
  EXPECT_EQ(Text(insert.params[5]), "Сказал: \"ждите\", а потом 'ушёл'\r\nвторая строка");
  EXPECT_EQ(Text(insert.params[6]), "Сидоров С.С.");
  EXPECT_EQ(statements[1].sql,
            "SELECT DISTINCT * FROM REASON WHERE (EMPLOYEEID = 1010) ORDER BY "
            "DATESTART, TIMESTART\r\n");
  EXPECT_EQ(statements[2].sql,
            platform::Format(res::kInsertReasonSQL, {kIvanovId, "True", 1}) + "\r\n");
  EXPECT_EQ(statements[2].params[3].integer, WireTime(0, 0));
  EXPECT_EQ(statements[2].params[4].integer, WireTime(23, 59, 59));

  // The window shows the rows as stored, with the server's IDs, the new one current.
  EXPECT_EQ(Grid(form), (std::vector<std::string>{
                            "02.03.2026|02.03.2026|9:00:00|12:30:00|Врач \"Айболит\"|Да|Нет|"
                            "Сидоров С.С.",
                            "10.03.2026|12.03.2026|0:00:00|23:59:59|Отпуск|Да|Да|Сидоров С.С."}));
  EXPECT_EQ(CurrentReason(form), "Отпуск");
  client::TQMemTable& t = *form.ReasonsTable;
  std::vector<int32_t> ids;
  for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("ID").AsInteger());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
}

TEST_F(ReasonsTest, EditingAndDeletingChangeTheServersRowAndTheGridKeepsItsOrder) {
  SetOperator("Сидоров С.С.", false);
  Store(
      R"((1, 1010, 'Справка', '2026-03-05', '2026-03-05', '09:00:00.000', '10:00:00.000', '', 'True', 0, 'op'),
 (2, 1010, 'Отгул', '2026-03-02', '2026-03-02', '14:00:00.000', '18:00:00.000', 'c', 'False', 0, 'op'),
 (3, 1010, 'Врач', '2026-03-02', '2026-03-02', '08:00:00.000', '09:30:00.000', '', 'True', 0, 'op'),
 (4, 1020, 'Чужая', '2026-03-01', '2026-03-01', '08:00:00.000', '09:00:00.000', '', 'True', 0, 'op'))");
  TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
  TesterFailures failures;
  QAbstractItemModelTester tester(form.ReasonsDBGrid->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  EXPECT_EQ(Grid(form),
            (std::vector<std::string>{"02.03.2026|02.03.2026|8:00:00|9:30:00|Врач|Да|Нет|op",
                                      "02.03.2026|02.03.2026|14:00:00|18:00:00|Отгул|Нет|Нет|op",
                                      "05.03.2026|05.03.2026|9:00:00|10:00:00|Справка|Да|Нет|op"}));
  EXPECT_EQ(CurrentReason(form), "Врач");
  Statements();

  // The first row moves to the 6th with a new text and time; it stays the current row.
  Edit(form, [](TDialogReason& d) {
    EXPECT_EQ(d.Reason->text(), QString::fromUtf8("Врач"));
    EXPECT_TRUE(d.CalcAsWorkTime->isChecked());
    Enter(d, {QDate(2026, 3, 6), QDate(2026, 3, 6), QTime(10, 0), QTime(11, 15),
              QString::fromUtf8("Зуб \"мудрости\""), QString::fromUtf8("«ёлка» и 'ель'"), false,
              false});
  });
  EXPECT_EQ(Stored()[2],
            "3|1010|Зуб \"мудрости\"|2026-03-06|2026-03-06|10:00:00.000|"
            "11:15:00.000|«ёлка» и 'ель'|False|0|Сидоров С.С.");
  EXPECT_EQ(Grid(form), (std::vector<std::string>{
                            "02.03.2026|02.03.2026|14:00:00|18:00:00|Отгул|Нет|Нет|op",
                            "05.03.2026|05.03.2026|9:00:00|10:00:00|Справка|Да|Нет|op",
                            "06.03.2026|06.03.2026|10:00:00|11:15:00|Зуб \"мудрости\"|Нет|Нет|"
                            "Сидоров С.С."}));
  EXPECT_EQ(CurrentReason(form), "Зуб \"мудрости\"");
  // The update, then the employee's rows read back.
  auto statements = Statements();
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[1].sql, platform::Format(res::kReasonsOfEmployeeSQL, {kIvanovId}) + "\r\n");
  EXPECT_EQ(statements[0].sql,
            "UPDATE REASON SET DATESTART =  :FromDate, DATEEND = :ToDate,  TIMESTART = :FromTime, "
            "TIMEEND = :ToTime,  REASON = :Reason, COMMENTS = :Comments, GOODTIME = \"False\", "
            "BUTNOTCALC = 0, OPERATOR = :Operator\r\nWHERE ID = 3\r\n");
  ASSERT_EQ(statements[0].params.size(), 7u);
  EXPECT_EQ(statements[0].params[4].type, ftString);
  EXPECT_EQ(Text(statements[0].params[4]), "Зуб \"мудрости\"");
  EXPECT_EQ(Text(statements[0].params[5]), "«ёлка» и 'ель'");
  EXPECT_EQ(Text(statements[0].params[6]), "Сидоров С.С.");

  // A several-day reason is edited like a one-day one: the middle row becomes three days.
  SelectReason(form, "Справка");
  Edit(form, [](TDialogReason& d) {
    d.ToDate->setDate(QDate(2026, 3, 7));
    d.ButNotCalculate->setChecked(true);
  });
  EXPECT_EQ(Stored()[0],
            "1|1010|Справка|2026-03-05|2026-03-07|00:00:00.000|23:59:59.000||True|1|"
            "Сидоров С.С.");

  // Deleting asks first; No leaves everything, Yes deletes the current row everywhere.
  Statements();
  {
    BoxRecorder boxes(TBoxResult::No);
    form.ActionDeleteReason->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, res::kDeleteReasonQuestion);
    EXPECT_EQ(boxes.boxes[0].Caption, res::kDeleteReasonCaption);
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Question);
    EXPECT_EQ(boxes.boxes[0].Buttons, TBoxButtons::YesNo);
  }
  EXPECT_TRUE(Statements().empty());
  EXPECT_EQ(Stored().size(), 4u);
  {
    BoxRecorder boxes(TBoxResult::Yes);
    form.ActionDeleteReason->trigger();
  }
  // Whether the row is still there, the delete, then the employee's rows read back.
  statements = Statements();
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0].sql, "SELECT ID FROM REASON WHERE ID = 1\r\n");
  EXPECT_EQ(statements[1].sql, "DELETE FROM REASON  WHERE ID = 1\r\n");
  EXPECT_EQ(statements[2].sql, platform::Format(res::kReasonsOfEmployeeSQL, {kIvanovId}) + "\r\n");
  EXPECT_EQ(Stored().size(), 3u);
  EXPECT_EQ(Grid(form).size(), 2u);
  EXPECT_EQ(CurrentReason(form), "Зуб \"мудрости\"");

  // A double click edits the row under it.
  ModalAnswer<TDialogReason> answer([](TDialogReason& d) { d.CancelButton->click(); });
  form.ReasonsDBGridDblClick();
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(failures.failures.empty()) << failures.failures.front();
}

// Another operator changes the employee's rows while the window is open: an edit or a delete of
// a row he deleted says so and writes nothing, an edit of a row he changed wins (the last writer
// wins), and after each the window shows what the server holds.
TEST_F(ReasonsTest, AChangeFindingItsRowDeletedSaysSoAndTheWindowShowsWhatTheServerHolds) {
  SetOperator("Сидоров С.С.", false);
  struct Case {
    const char* name;
    std::string meanwhile;  // the other operator's statements
    bool edit;              // else delete; either of the row "Прогул"
    std::string box;        // empty: none
    std::vector<std::string> stored, grid;
  };
  const std::string deleteTruancy = "DELETE FROM REASON WHERE ID = 1; ";
  const std::string changeDoctor =
      "UPDATE REASON SET REASON = 'Врач2', OPERATOR = 'Петров' WHERE ID = 2; ";
  const std::string addDayOff =
      "INSERT INTO REASON (ID, EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, "
      "COMMENTS, GOODTIME, BUTNOTCALC, OPERATOR) VALUES (3, 1010, 'Отгул', '2026-03-04', "
      "'2026-03-04', '14:00:00.000', '18:00:00.000', '', 'False', 0, 'Петров')";
  const std::string doctor2 =
      "2|1010|Врач2|2026-03-03|2026-03-03|08:00:00.000|09:00:00.000||True|0|Петров";
  const std::string dayOff =
      "3|1010|Отгул|2026-03-04|2026-03-04|14:00:00.000|18:00:00.000||False|0|Петров";
  const std::string doctor2Row = "03.03.2026|03.03.2026|8:00:00|9:00:00|Врач2|Да|Нет|Петров";
  const std::string dayOffRow = "04.03.2026|04.03.2026|14:00:00|18:00:00|Отгул|Нет|Нет|Петров";
  const std::vector<Case> cases = {
      {"an edit of a deleted row",
       deleteTruancy + changeDoctor + addDayOff,
       true,
       "Эту причину отсутствия уже удалили на сервере: изменения не сохранены.",
       {doctor2, dayOff},
       {doctor2Row, dayOffRow}},
      {"a delete of a deleted row",
       deleteTruancy + changeDoctor + addDayOff,
       false,
       "Эту причину отсутствия уже удалили на сервере.",
       {doctor2, dayOff},
       {doctor2Row, dayOffRow}},
      {"an edit of a row changed meanwhile",
       "UPDATE REASON SET COMMENTS = 'чужой', OPERATOR = 'Петров' WHERE ID = 1; " + changeDoctor +
           addDayOff,
       true,
       "",
       {"1|1010|Прогул|2026-03-02|2026-03-02|08:00:00.000|12:00:00.000||False|0|Сидоров С.С.",
        doctor2, dayOff},
       {"02.03.2026|02.03.2026|8:00:00|12:00:00|Прогул|Нет|Нет|Сидоров С.С.", doctor2Row,
        dayOffRow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM REASON");
    Store(
        R"((1, 1010, 'Прогул', '2026-03-02', '2026-03-02', '09:00:00.000', '18:00:00.000', '', 'False', 0, 'op'),
 (2, 1010, 'Врач', '2026-03-03', '2026-03-03', '08:00:00.000', '09:00:00.000', '', 'True', 0, 'op'))");
    TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
    ASSERT_EQ(Grid(form).size(), 2u);
    Exec(c.meanwhile);
    SelectReason(form, "Прогул");
    Statements();
    BoxRecorder boxes(TBoxResult::Yes);
    if (c.edit) {
      Edit(form, [](TDialogReason& d) {
        d.FromTime->setTime(QTime(8, 0));
        d.ToTIme->setTime(QTime(12, 0));
      });
    } else {
      form.ActionDeleteReason->trigger();
    }
    std::vector<std::string> texts;
    for (const auto& box : boxes.boxes)
      if (box.Text != res::kDeleteReasonQuestion) texts.push_back(box.Text);
    EXPECT_EQ(texts, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    if (!c.box.empty() && !boxes.boxes.empty()) {
      EXPECT_EQ(boxes.boxes.back().Caption, res::kCaptionWarning);
      EXPECT_EQ(boxes.boxes.back().Icon, TBoxIcon::Warning);
    }
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Grid(form), c.grid);
    if (!c.edit) {
      for (const auto& statement : Statements())
        EXPECT_EQ(statement.sql.rfind("DELETE", 0), std::string::npos) << "nothing to delete";
    }
    form.close();
    ProcessPending();
  }
}

// Texts the server would store otherwise than entered never leave the dialog: an add or an edit
// with characters outside code page 1251, or with a NUL, is refused there and sends nothing; every
// character the code page holds is stored and shown as entered.
TEST_F(ReasonsTest, TextsTheServerCannotStoreAreRefusedAndThoseItCanAreStoredAsEntered) {
  SetOperator("Сидоров С.С.", false);
  Store(
      R"((1, 1010, 'Прогул', '2026-03-02', '2026-03-02', '09:00:00.000', '18:00:00.000', '', 'False', 0, 'op'))");
  TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
  const auto rows = Grid(form);
  const auto stored = Stored();
  Statements();

  // Enters the texts, presses OK and, when the dialog stays, gives up; the boxes shown.
  const auto attempt = [&](QAction* action, const QString& reason, const QString& remark) {
    BoxRecorder boxes;
    bool stayed = false;
    ModalAnswer<TDialogReason> answer([&](TDialogReason& d) {
      Enter(d, {QDate(2026, 3, 3), QDate(2026, 3, 3), QTime(8, 0), QTime(12, 0), reason, remark});
      d.OkButton->click();
      stayed = d.isVisible();
      if (stayed) d.CancelButton->click();
    });
    action->trigger();
    EXPECT_TRUE(answer.Answered());
    ProcessPending();
    EXPECT_TRUE(stayed);
    std::vector<std::string> texts;
    for (const TBoxRequest& box : boxes.boxes) texts.push_back(box.Text);
    return texts;
  };
  const QString nul(QChar(0));
  const auto refused = [](res::Text format, const char* chars) {
    return std::vector<std::string>{platform::Format(format, {chars})};
  };
  EXPECT_EQ(attempt(form.ActionAddReason, "Отгул", QString::fromUtf8("ąęł 😷 漢字 €")),
            refused(res::kRemarkUnstorable,
                    "«ą» (U+0105), «ę» (U+0119), «ł» (U+0142), «😷» (U+1F637), «漢» (U+6F22), "
                    "«字» (U+5B57)"));
  SelectReason(form, "Прогул");
  EXPECT_EQ(attempt(form.ActionEditReason, QString::fromUtf8("Zażółć 😷"), {}),
            refused(res::kReasonUnstorable,
                    "«ż» (U+017C), «ó» (U+00F3), «ł» (U+0142), «ć» (U+0107), «😷» (U+1F637)"));
  EXPECT_EQ(attempt(form.ActionEditReason, QString::fromUtf8("Про") + nul + "гул", {}),
            refused(res::kReasonUnstorable, "U+0000"));
  EXPECT_TRUE(Statements().empty());
  EXPECT_EQ(Stored(), stored);
  EXPECT_EQ(Grid(form), rows);

  // What code page 1251 holds goes and comes back whole.
  Add(form, {QDate(2026, 3, 3), QDate(2026, 3, 3), QTime(8, 0), QTime(12, 0),
             QString::fromUtf8("Штраф € № ё"), QString::fromUtf8("«ёлка» — 5 ‰, Ivan’s ўЎ")});
  EXPECT_EQ(Stored().back(),
            "2|1010|Штраф € № ё|2026-03-03|2026-03-03|08:00:00.000|12:00:00.000|«ёлка» — 5 ‰, "
            "Ivan’s ўЎ|False|0|Сидоров С.С.");
  EXPECT_EQ(Grid(form).back(),
            "03.03.2026|03.03.2026|8:00:00|12:00:00|Штраф € № ё|Нет|Нет|"
            "Сидоров С.С.");
}

TEST_F(ReasonsTest, TheOperatorsRightsDecideLegitimacyDeletionAndTheAuthor) {
  Store(
      R"((1, 1010, 'Отпуск', '2026-03-02', '2026-03-04', '00:00:00.000', '23:59:59.000', '', 'True', 1, 'op'))");
  struct Case {
    const char* name;
    bool loggedIn, restricted;
    std::string author;
  };
  for (const Case& c :
       {Case{"restricted", true, true, "Пешков П.П."},
        Case{"full rights", true, false, "Пешков П.П."},
        Case{"nobody logged in", false, false, std::string(res::kUnknownOperator)}}) {
    SCOPED_TRACE(c.name);
    if (c.loggedIn)
      SetOperator("Пешков П.П.", c.restricted);
    else
      w->ProgramParams().SetSecurityInfo(nullptr);
    TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
    EXPECT_EQ(form.ActionDeleteReason->isEnabled(), !c.restricted);
    EXPECT_TRUE(form.ActionEditReason->isEnabled());

    // A new reason: a restricted operator cannot make it legitimate, even over several days.
    bool legitimacyOffered = false;
    ModalAnswer<TDialogReason> add([&](TDialogReason& d) {
      Enter(d, {QDate(2026, 3, 9), QDate(2026, 3, 10), {}, {}, "Сборы", {}, true, true});
      legitimacyOffered = d.CalcAsWorkTime->isEnabled() || d.ButNotCalculate->isEnabled();
      d.OkButton->click();
    });
    form.ActionAddReason->trigger();
    EXPECT_TRUE(add.Answered());
    EXPECT_EQ(legitimacyOffered, !c.restricted);
    EXPECT_EQ(Stored().back(), "2|1010|Сборы|2026-03-09|2026-03-10|00:00:00.000|23:59:59.000||" +
                                   std::string(c.restricted ? "False|0|" : "True|1|") + c.author);

    // Editing keeps the row's legitimacy out of a restricted operator's reach.
    SelectReason(form, "Отпуск");
    Edit(form, [&](TDialogReason& d) {
      EXPECT_TRUE(d.CalcAsWorkTime->isChecked());
      EXPECT_EQ(d.CalcAsWorkTime->isEnabled(), !c.restricted);
      d.Reason->setText("Отпуск2");
    });
    EXPECT_EQ(Stored().front(),
              "1|1010|Отпуск2|2026-03-02|2026-03-04|00:00:00.000|"
              "23:59:59.000||True|1|" +
                  c.author);

    form.close();
    ProcessPending();
    Exec(
        "DELETE FROM REASON WHERE ID > 1; UPDATE REASON SET REASON = 'Отпуск'; "
        "DELETE FROM sqlite_sequence");
  }
}

TEST_F(ReasonsTest, ActionsFollowTheLinkAndTheRows) {
  TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
  EXPECT_TRUE(form.ActionAddReason->isEnabled());
  EXPECT_FALSE(form.ActionEditReason->isEnabled());
  EXPECT_FALSE(form.ActionDeleteReason->isEnabled());

  Add(form,
      {QDate(2026, 3, 2), QDate(2026, 3, 2), QTime(9, 0), QTime(10, 0), "Врач", {}, true, false});
  form.UpdateActions();
  EXPECT_TRUE(form.ActionEditReason->isEnabled());
  EXPECT_TRUE(form.ActionDeleteReason->isEnabled());

  // The link goes: nothing can be changed, the window stays with its rows.
  w->Connection().QClient().SetActive(false);
  ASSERT_TRUE(WaitFor([&] { return !form.ActionAddReason->isEnabled(); }));
  EXPECT_FALSE(form.ActionEditReason->isEnabled());
  EXPECT_FALSE(form.ActionDeleteReason->isEnabled());
  EXPECT_EQ(Grid(form).size(), 1u);
  EXPECT_EQ(Window(kIvanovId), &form);
}

// The link is lost while the server holds the UPDATE or DELETE: the error is shown, the row stays
// as it was in the window and on the server, and once the program has heard of the lost link
// nothing can be changed while the rows stay on view.
class LostLinkTest : public ReasonsTest {
 protected:
  void Check(const std::string& verb, const std::function<void(TFormLegitimateReasons&)>& change) {
    Store(
        R"((1, 1010, 'Врач', '2026-03-02', '2026-03-02', '08:00:00.000', '09:30:00.000', '', 'True', 0, 'op'))");
    TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
    const auto rows = Grid(form);
    const auto stored = Stored();

    LoseLinkOn(verb);
    BoxRecorder boxes(TBoxResult::Yes);
    change(form);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().Text, res::kExecNoAnswer);
    EXPECT_EQ(boxes.boxes.back().Caption, res::kCaptionError);
    EXPECT_EQ(Grid(form), rows);
    EXPECT_EQ(CurrentReason(form), "Врач");
    EXPECT_EQ(Stored(), stored);

    ASSERT_TRUE(WaitFor([&] { return !w->Connection().QClient().Active(); }));
    form.UpdateActions();
    EXPECT_FALSE(form.ActionAddReason->isEnabled());
    EXPECT_FALSE(form.ActionEditReason->isEnabled());
    EXPECT_FALSE(form.ActionDeleteReason->isEnabled());
    EXPECT_EQ(Grid(form), rows);
    EXPECT_EQ(Window(kIvanovId), &form);
  }
};

TEST_F(LostLinkTest, DuringAnUpdate) {
  Check("UPDATE", [this](TFormLegitimateReasons& form) {
    Edit(form, [](TDialogReason& d) { d.Reason->setText("Другое"); });
  });
}

TEST_F(LostLinkTest, DuringADelete) {
  Check("DELETE", [](TFormLegitimateReasons& form) { form.ActionDeleteReason->trigger(); });
}

TEST_F(ReasonsTest, EachEmployeeHasOneWindowFoundByItsId) {
  Store(
      R"((1, 1010, 'Первый', '2026-03-02', '2026-03-02', '08:00:00.000', '09:30:00.000', '', 'True', 0, 'op'),
 (2, 1040, 'Второй', '2026-03-02', '2026-03-02', '08:00:00.000', '09:30:00.000', '', 'True', 0, 'op'))");
  w->ProgramParams().SetMaximizeReport(false);
  TFormLegitimateReasons& first = Opened(kIvanov, kIvanovId);
  TFormLegitimateReasons& second = Opened(kNamesake, kNamesakeId);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(w->Children().List().size(), 2);
  EXPECT_EQ(first.windowTitle(), second.windowTitle());
  EXPECT_EQ(first.windowTitle(), QString::fromUtf8("[Иванов И.И.] - причины отсутствия"));
  EXPECT_EQ(CurrentReason(first), "Первый");
  EXPECT_EQ(CurrentReason(second), "Второй");

  // Asked again, the minimised window comes back without a query.
  first.showMinimized();
  Statements();
  OpenReasons(kIvanov);
  EXPECT_TRUE(Statements().empty());
  EXPECT_EQ(w->Children().List().size(), 2);
  EXPECT_FALSE(first.isMinimized());
  EXPECT_EQ(w->MdiArea()->activeSubWindow(), &first);

  // Without a selected employee the action does nothing.
  PeoplesList(w->ParamsPanel())->clearSelection();
  BoxRecorder boxes;
  w->Actions().ActionLegitimateReasons->trigger();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(w->Children().List().size(), 2);
  try {
    TFormLegitimateReasons none(nullptr, nullptr, nullptr);
    ADD_FAILURE() << "a window without an employee was made";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), res::kReasonsNoEmployee);
  }
}

TEST_F(ReasonsTest, AWindowWhoseQueryFailsIsClosedAndTheErrorShown) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"server error", [&] { Exec("DROP TABLE REASON"); }, "no such table: REASON"},
      {"link lost", [&] { LoseLinkOn("SELECT"); }, std::string(res::kExecNoAnswer)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    BoxRecorder boxes;
    OpenReasons(kIvanov);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text,
              platform::Format(res::kUnexpectedError,
                               {res::kOperationOpenReasons, res::kMainWindowName, c.error}));
    EXPECT_EQ(boxes.boxes[0].Caption, res::kCaptionError);
    // No reasons window stays; a lost link's line opens the protocol window.
    for (QMdiSubWindow* child : w->MdiArea()->subWindowList())
      EXPECT_EQ(child, static_cast<QMdiSubWindow*>(w->Protocol().ProtocolWindow()))
          << child->windowTitle().toStdString();
    for (QMdiSubWindow* child : w->Children().List())
      EXPECT_EQ(child, static_cast<QMdiSubWindow*>(w->Protocol().ProtocolWindow()))
          << child->windowTitle().toStdString();
  }
}

TEST_F(ReasonsTest, ReasonsEnteredInTheWindowChangeTheReportOfTheirDay) {
  // Monday 2 March 2026 without passes, planned 09:00-18:00 (S 540, E 1080).
  TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
  const auto day = [&] {
    reporttest::Harness h;
    reporttest::TTestCalculatedReport report;
    h.Wire(report);
    report.Domain = &Domain();
    report.QDBCommand = &w->Connection().QDBCommand();
    model::TProgramParamsUrv params;
    params.MaximumHoursAllowed = 24;
    report.Params = &params;
    report.SetPeriod(platform::EncodeDate(2026, 3, 2), platform::EncodeDate(2026, 3, 2));
    report.ReportEmployees =
        model::TEmployeeList::GetSelectedEmployees({{true, kIvanov}}, Domain().Employees);
    report.TardinessThreshold = 0;
    report.OvertimeThreshold = 0;
    report.CalcTardiness = true;
    report.MessagesLevel = 2;
    report.Execute();
    EXPECT_EQ(report.DayValues.size(), 1u);
    const reports::TDayValues v =
        report.DayValues.empty() ? reports::TDayValues{} : report.DayValues.front();
    return std::make_pair(v[reports::dvPerfected], v[reports::dvMissed]);
  };
  // Absent all day: the 541 planned minutes (both ends included) are missed.
  EXPECT_EQ(day(), std::make_pair(0, 541));

  // A legitimate reason 08:00-10:00 excuses the part inside the working day, 09:00-10:00; the
  // gap 10:00-18:00 stays missed.
  Add(form,
      {QDate(2026, 3, 2), QDate(2026, 3, 2), QTime(8, 0), QTime(10, 0), "Врач", {}, true, false});
  EXPECT_EQ(day(), std::make_pair(60, 480));

  // Over several days, legitimate and counted: the working day 540..1080 is worked.
  Edit(form, [](TDialogReason& d) { d.ToDate->setDate(QDate(2026, 3, 3)); });
  EXPECT_EQ(day(), std::make_pair(540, 0));

  // Not counted: an uncounted working day, neither worked nor missed.
  Edit(form, [](TDialogReason& d) { d.ButNotCalculate->setChecked(true); });
  EXPECT_EQ(day(), std::make_pair(0, 0));

  // Not legitimate: the reason is only recorded; the day is missed again.
  Edit(form, [](TDialogReason& d) { d.CalcAsWorkTime->setChecked(false); });
  EXPECT_EQ(day(), std::make_pair(0, 541));

  // Back to legitimate and counted, then deleted.
  Edit(form, [](TDialogReason& d) { d.CalcAsWorkTime->setChecked(true); });
  EXPECT_EQ(day(), std::make_pair(540, 0));
  BoxRecorder boxes(TBoxResult::Yes);
  form.ActionDeleteReason->trigger();
  EXPECT_EQ(day(), std::make_pair(0, 541));
}

// The reasons window with reasons of each kind, the reason dialog over one of them and the
// receive-data dialog as a user sees them: every text whole, no control laid over another.
TEST_F(ReasonsTest, TheWindowAndItsDialogsShowTheirTextsWholeAndNothingOverlaps) {
  SetOperator("Сидоров С.С.", false);
  Store(
      R"((1, 1010, 'Врач', '2026-03-02', '2026-03-02', '08:00:00.000', '09:30:00.000', '', 'True', 0, 'Сидоров С.С.'),
 (2, 1010, 'Отгул', '2026-03-03', '2026-03-03', '14:00:00.000', '18:00:00.000', 'c', 'False', 0, 'Сидоров С.С.'),
 (3, 1010, 'Отпуск', '2026-03-10', '2026-03-20', '00:00:00.000', '23:59:59.000', '', 'True', 1, 'Петров П.П.'))");
  w->ProgramParams().SetMaximizeReport(false);
  TFormLegitimateReasons& form = Opened(kIvanov, kIvanovId);
  form.resize(640, 220);
  ProcessPending();
  EXPECT_EQ(CutTexts(form, 10), std::vector<std::string>{});
  EXPECT_EQ(OverlappingControls(form), std::vector<std::string>{});
  ModalAnswer<TDialogReason> answer([](TDialogReason& d) {
    ProcessPending();
    EXPECT_EQ(CutTexts(d, 10), std::vector<std::string>{});
    EXPECT_EQ(OverlappingControls(d), std::vector<std::string>{});
    d.CancelButton->click();
  });
  form.ActionEditReason->trigger();
  EXPECT_TRUE(answer.Answered());
  TDialogReciveReazons receive(w.get());
  receive.show();
  ProcessPending();
  EXPECT_EQ(CutTexts(receive, 10), std::vector<std::string>{});
  EXPECT_EQ(OverlappingControls(receive), std::vector<std::string>{});
}

}  // namespace
}  // namespace app
