// The remote table end to end: the real client over loopback against the stand-in server, its
// SQL run on SQLite or its replies scripted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/UQTable.h"
#include "platform/Cp1251.h"
#include "platform/DateTime.h"
#include "platform/Dispatcher.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"
#include "testserver/Loopback.h"
#include "tests/common/ProgramSql.h"
#include "tests/common/Bytes.h"

using namespace client;
using namespace platform;
using namespace std::chrono_literals;

namespace {

using testcommon::Bytes;
using testcommon::Cat;
using testcommon::U32;

// Builds a reply packet sized to its payload; final is written as 0xFF or 0, and an empty payload
// needs no copy.
TQPacket Packet(int32_t kind, const Bytes& payload, uint32_t seq = 1, bool final = true) {
  TQPacket p(static_cast<uint32_t>(payload.size()));
  p.SetKind(kind);
  p.SetSeq(seq);
  p.SetFinal(final ? 0xFF : 0);
  if (!payload.empty()) std::memcpy(p.Payload().data(), payload.data(), payload.size());
  return p;
}

// One ftInteger column "N" and one ftString(10) column "S".
const Bytes kTwoColumns = Cat({U32(2), {3}, U32(0), {1, 'N'}, {1}, U32(10), {1, 'S'}});

class TableEndToEnd : public ::testing::Test {
 protected:
  // ConnectNow is off, so SetUp can set the client's timing and type before the links connect.
  static testserver::LoopbackOptions Options() {
    testserver::LoopbackOptions options;
    options.ConnectNow = false;
    return options;
  }
  void SetUp() override {
    client.SetTiming({20ms, 2ms});
    client.SetClientType(TClientType::WorkTimes);
    client.SetTimeControlOut(0);
    client.SetTimeControlIn(0);
    // Connected means one link has logged in; a test that drops the links needs both of them in.
    ASSERT_TRUE(loop.Connect(2));
    ASSERT_EQ(server.Sessions().size(), 1u);
    table.SetQDBCommand(&command);
  }
  // Closes the table even when a test stopped early at a failed assertion.
  void TearDown() override { table.Close(); }

  // Runs SQL on the server's database directly, to seed tables before the client queries them.
  void Exec(const std::string& sql) { loop.Exec(sql); }

  // Scripted replies to every query, instead of the SQL engine.
  void Script(std::vector<TQPacket> replies) {
    // The list is captured by value, so every pkQuery request gets the same replies and the SQL
    // engine is not consulted.
    server.SetRequestHandler(pkQuery, [replies](const testserver::Request&) { return replies; });
  }

  // Returns the exception's text, or "(no exception)" when the call returns normally, so one
  // EXPECT_EQ can compare messages.
  std::string Raises(const std::function<void()>& call) {
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no exception)";
  }

  // Members are initialised in declaration order: loop must come first, because the references
  // below point into it.
  testserver::Loopback loop{Options()};
  testserver::SqlEngine& engine = loop.Engine();
  testserver::Server& server = loop.Server();
  ManualDispatcher& gui = loop.Dispatcher();
  TQClient& client = loop.Client();
  TQDBCommand& command = loop.Command();
  TQTable table{"Passes"};
};

}  // namespace

TEST_F(TableEndToEnd, TheProgramsPassEventStatementLoadsTypedRows) {
  Exec("INSERT INTO Doors VALUES (1, 'Проходная')");
  // Of the four passes, two lie on 2 March in zone 2; the one on 3 March falls outside the period
  // and the one with zone -1 is not returned, so two rows load.
  Exec("INSERT INTO pLogData VALUES ('2026-03-02 08:05:00.000', 5, 1, 2, 32, 1, 0, 'Вход'),"
       "('2026-03-02 17:59:59.059', 5, 1, 2, 32, 2, 0, NULL),"
       "('2026-03-03 09:00:00.000', 5, 1, 2, 32, 1, 0, 'вне периода'),"
       "('2026-03-02 12:00:00.000', 9, 1, -1, 32, 1, 0, 'вне зоны')");
  // The reports' pass-event statement: CAST(... AS DATE), the quoted name "Index", date-time
  // parameters.
  table.SetSQL(testcommon::EventsSql());
  ASSERT_EQ(table.Params().Count(), 2);
  // Both bounds are midnight of 2 March, yet the pass at 17:59:59.059 still loads, so the period
  // covers that whole day.
  table.Params()[0].SetAsDateTime(EncodeDateTime(2026, 3, 2, 0, 0, 0, 0));
  table.Params()[1].SetAsDateTime(EncodeDateTime(2026, 3, 2, 0, 0, 0, 0));
  table.Open();
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.LastQueryEnd(), TQueryEnd::Rows);
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.FieldByName("Data").DataType(), ftDate);
  EXPECT_EQ(table.FieldByName("TimeVal").DataType(), ftDateTime);
  EXPECT_EQ(table.FieldByName("Remark").DataType(), ftString);
  EXPECT_EQ(table.FieldByName("Remark").Size(), 100u);
  table.First();
  EXPECT_EQ(table.FieldByName("Data").AsDateTime(), EncodeDate(2026, 3, 2));
  EXPECT_EQ(table.FieldByName("TimeVal").AsDateTime(), EncodeDateTime(2026, 3, 2, 8, 5, 0, 0));
  EXPECT_EQ(table.FieldByName("HozOrgan").AsInteger(), 5);
  EXPECT_EQ(table.FieldByName("Remark").AsString(), "Вход");
  EXPECT_EQ(table.FieldByName("Name").AsString(), "Проходная");
  table.Next();
  // The millisecond part 59 survives the round trip through the wire's double.
  EXPECT_EQ(table.FieldByName("TimeVal").AsDateTime(), EncodeDateTime(2026, 3, 2, 17, 59, 59, 59));
  EXPECT_TRUE(table.FieldByName("Remark").IsNull());

  // The server saw the text with CR LF line ends and two date-time parameters.
  auto statements = engine.Recorder().Snapshot();
  ASSERT_FALSE(statements.empty());
  // Sent() gives the text with CR LF line ends, as the server recorded it.
  EXPECT_EQ(statements.back().sql, testcommon::Sent(testcommon::EventsSql()));
  ASSERT_EQ(statements.back().params.size(), 2u);
  EXPECT_EQ(statements.back().params[0].type, ftDateTime);
}

TEST_F(TableEndToEnd, ExecSQLWithDoubleQuotedLiteralsIsAnsweredByNoResultAndRunsAgain) {
  table.SetSQL(
      "INSERT INTO REASON (EMPLOYEEID,  REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, GOODTIME, "
      "BUTNOTCALC, OPERATOR) VALUES( 5, \"Отгул\",  :FromDate, :ToDate, :FromTime, :ToTime, \"\", \"True\", 0, "
      "\"Иванов П. С.\")");
  table.Params()[0].SetAsDate(EncodeDate(2026, 3, 2));
  table.Params()[1].SetAsDate(EncodeDate(2026, 3, 2));
  table.Params()[2].SetAsTime(EncodeTime(9, 0, 0, 0));
  table.Params()[3].SetAsTime(EncodeTime(13, 0, 0, 0));
  // ExecSQL leaves the table closed with NoResult; running it twice inserts the reason twice,
  // which the two rows found below bear out.
  table.ExecSQL();
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.LastQueryEnd(), TQueryEnd::NoResult);
  table.ExecSQL();
  EXPECT_EQ(table.LastQueryEnd(), TQueryEnd::NoResult);

  TQTable reasons("Reasons");
  reasons.SetQDBCommand(&command);
  reasons.SetSQL("SELECT * FROM REASON WHERE (CAST(DateStart as Date) <= :DateTo) AND (REASON = \"Отгул\")");
  reasons.Params()[0].SetAsDate(EncodeDate(2026, 3, 2));
  reasons.Open();
  ASSERT_TRUE(reasons.Active());
  EXPECT_EQ(reasons.RecordCount(), 2);
  EXPECT_EQ(reasons.FieldByName("OPERATOR").AsString(), "Иванов П. С.");
  // TIMEEND comes back as a time of day with no date part, equal to EncodeTime's value.
  EXPECT_EQ(reasons.FieldByName("TIMEEND").AsDateTime(), EncodeTime(13, 0, 0, 0));
}

TEST_F(TableEndToEnd, AnEmptyResultOpensWithItsFieldsAndNoRows) {
  table.SetSQL(std::string(res::kSqlReasonsProbe));
  table.Open();
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_NE(table.FindField("DATESTART"), nullptr);
  EXPECT_EQ(table.FieldByName("DATESTART").DataType(), ftDate);
}

TEST_F(TableEndToEnd, SmallPartsOutOfOrderGiveTheSameRows) {
  std::string values;
  // Each name holds Cyrillic text and GROUPID is i % 7, so the last row reads "299|Сотрудник
  // 299|5".
  for (int i = 0; i < 300; ++i) {
    values += (i ? "," : "") + std::string("(") + std::to_string(i) + ", 'Сотрудник " + std::to_string(i) +
              "', " + std::to_string(i % 7) + ")";
  }
  Exec("INSERT INTO PDIVISION VALUES " + values);
  // Loads the whole result through a fresh table on the shared command and renders each row as
  // text, so two loads compare with one EXPECT_EQ.
  auto load = [&] {
    TQTable t("Divisions");
    t.SetQDBCommand(&command);
    t.SetSQL("SELECT ID, NAME, GROUPID FROM PDIVISION ORDER BY ID");
    t.Open();
    EXPECT_TRUE(t.Active());
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next())
      rows.push_back(t.Fields(0).AsString() + "|" + t.Fields(1).AsString() + "|" + t.Fields(2).AsString());
    return rows;
  };
  const auto whole = load();
  ASSERT_EQ(whole.size(), 300u);
  EXPECT_EQ(whole[299], "299|Сотрудник 299|5");
  // Seven-byte parts, smaller than one record, go out in the sequence order 2, 1, 3, 5, 4, and the
  // client must put them back together into the same 300 rows.
  testserver::PartOptions parts;
  parts.partSize = 7;
  parts.order = {2, 1, 3, 5, 4};
  engine.SetPartOptions(parts);
  EXPECT_EQ(load(), whole);
}

TEST_F(TableEndToEnd, ErrorRepliesRaiseTheirExactTexts) {
  // The error payload is a four-byte length followed by Cp1251 text; the client raises it
  // converted back, so the message equals the UTF-8 literal.
  std::string serverText = Utf8ToCp1251("Ошибка в запросе: нет таблицы");
  Bytes error = U32(static_cast<uint32_t>(serverText.size()));
  error.insert(error.end(), serverText.begin(), serverText.end());
  // One record: the bitmap 0x03, N = 7, then S as length 1 and 'x'.
  const Bytes oneRow = Cat({{0x03}, {7, 0, 0, 0}, U32(1), {'x'}});
  struct Case {
    const char* what;
    std::vector<TQPacket> replies;
    std::string message;
  };
  // The cases cover an error before rows and after them, the connect-error packet, a header with a
  // column type the client refuses, a last part one byte short of its record, and a header
  // arriving after data.
  const std::vector<Case> cases = {
      {"server error", {Packet(pkQueryError, error)}, "Ошибка в запросе: нет таблицы"},
      {"server error after some rows",
       {Packet(pkQueryHeader, kTwoColumns), Packet(pkQueryData, oneRow, 1, false), Packet(pkQueryError, error)},
       "Ошибка в запросе: нет таблицы"},
      {"no database connection", {Packet(pkDBConnectError, {})}, std::string(res::kDBConnectError)},
      {"refused column type", {Packet(pkQueryHeader, Cat({U32(1), {8}, U32(0), {1, 'X'}}))},
       std::string(res::kResultUnknownFieldType)},
      {"last part ends inside a record",
       {Packet(pkQueryHeader, kTwoColumns), Packet(pkQueryData, Bytes(oneRow.begin(), oneRow.end() - 1), 1, true)},
       Format(res::kBadResult, {res::kResultRecordCut})},
      {"second header",
       {Packet(pkQueryHeader, kTwoColumns), Packet(pkQueryData, oneRow, 1, false), Packet(pkQueryHeader, kTwoColumns)},
       Format(res::kBadResult, {res::kResultSecondHeader})},
  };
  for (const Case& c : cases) {
    Script(c.replies);
    table.SetSQL(std::string("select ") + c.what);
    // Each failure leaves the table closed and without fields, whatever had already arrived.
    EXPECT_EQ(Raises([&] { table.Open(); }), c.message) << c.what;
    EXPECT_FALSE(table.Active()) << c.what;
    EXPECT_EQ(table.FieldCount(), 0) << c.what;
  }
  // The command is free again and the next query loads normally.
  Script({Packet(pkQueryHeader, kTwoColumns), Packet(pkQueryData, oneRow, 1, true)});
  table.SetSQL("select again");
  table.Open();
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.FieldByName("N").AsInteger(), 7);
  EXPECT_EQ(table.FieldByName("S").AsString(), "x");
}

TEST_F(TableEndToEnd, NoDatabaseConnectionKnob) {
  engine.SetDBConnectFailure(true);
  table.SetSQL("SELECT ID FROM PDIVISION");
  EXPECT_EQ(Raises([&] { table.Open(); }), "Ошибка при получении соединения с базой данных");
  EXPECT_FALSE(table.Active());
}

TEST_F(TableEndToEnd, ADropWhileLoadingLeavesTheTableClosedWithoutAnError) {
  // The request link reads one packet per poll and the fault cuts any write longer than 200
  // bytes: five parts of one row each load, then the link closes inside the sixth part.
  std::vector<TQPacket> replies{Packet(pkQueryHeader, kTwoColumns)};
  // One record is 1 + 4 + 4 + 10 = 19 bytes; from the sixth part on, each part holds 20 records,
  // 380 bytes, past the 200-byte cut.
  Bytes row = Cat({{0x03}, {7, 0, 0, 0}, U32(10), Bytes(10, 'z')});
  for (uint32_t seq = 1; seq <= 20; ++seq) {
    Bytes part;
    for (int i = 0; i < (seq <= 5 ? 1 : 20); ++i) part.insert(part.end(), row.begin(), row.end());
    replies.push_back(Packet(pkQueryData, part, seq, seq == 20));
  }
  Script(replies);
  testserver::Faults faults;
  faults.CloseAfterBytes = 200;
  server.SetFaults(faults);
  table.SetSQL("select many");
  table.Open();
  // A dropped link ends the load as Aborted, with no exception and no fields.
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.LastQueryEnd(), TQueryEnd::Aborted);
  EXPECT_EQ(table.FieldCount(), 0);

  // ExecSQL does not take a statement that got no answer for done.
  server.SetFaults({});
  // Faults are lifted while the client reconnects, driven by draining the dispatcher, then set
  // again so that the scripted answer to ExecSQL is cut as well.
  ASSERT_TRUE(gui.drainUntil([&] { return client.Connected(); }, 10s));
  server.SetFaults(faults);
  EXPECT_EQ(Raises([&] { table.ExecSQL(); }),
            "TQTable.ExecSQL: Ответ на запрос не получен: соединение с сервером потеряно");
  server.SetFaults({});
}

TEST_F(TableEndToEnd, CheckValidFieldsMessages) {
  const Bytes oneRow = Cat({{0x03}, {7, 0, 0, 0}, U32(1), {'x'}});
  Script({Packet(pkQueryHeader, kTwoColumns), Packet(pkQueryData, oneRow, 1, true)});
  struct Case {
    const char* what;
    std::function<void(TQTable&)> fields;
    std::string detail;  // "" = accepted
  };
  const std::vector<Case> cases = {
      {"matching fields, letter case ignored, autoinc for integer",
       [](TQTable& t) {
         t.AddField("n", ftAutoInc);
         t.AddField("S", ftString, 10);
       },
       ""},
      {"a calculated field of its own",
       [](TQTable& t) {
         t.AddField("N", ftInteger);
         t.AddField("EXTRA", ftInteger, 0, fkCalculated);
       },
       ""},
      {"field without a column",
       [](TQTable& t) { t.AddField("NOPE", ftInteger).SetName("PassesNOPE"); },
       "Задано лишнее поле: PassesNOPE"},
      {"type", [](TQTable& t) { t.AddField("S", ftInteger); }, "Несовпадение типа у заданного и табличного полей S"},
      {"size", [](TQTable& t) { t.AddField("S", ftString, 20); },
       "Несовпадение размера у заданного и табличного полей S"},
      {"required", [](TQTable& t) { t.AddField("N", ftInteger, 0, fkData, true); },
       "Несовпадение признака обязательности у заданного и табличного полей N"},
  };
  // Each case builds a new table with its own predefined fields; a mismatch with the scripted
  // columns makes Open raise with the table's name and the field's Name in the message.
  for (const Case& c : cases) {
    TQTable t("Q");
    t.SetQDBCommand(&command);
    t.SetSQL("select fields");
    c.fields(t);
    if (c.detail.empty()) {
      t.Open();
      EXPECT_TRUE(t.Active()) << c.what;
      EXPECT_EQ(t.Fields(0).AsInteger(), 7) << c.what;
      EXPECT_NO_THROW(t.CheckValidFields()) << c.what;
    } else {
      EXPECT_EQ(Raises([&] { t.Open(); }), "TQTable.CheckValidFields (Q): " + c.detail) << c.what;
      EXPECT_FALSE(t.Active()) << c.what;
    }
  }
}

TEST_F(TableEndToEnd, AStatementReleasedByADropBeforeItIsPostedNeverRuns) {
  // The connection drops after the INSERT became the command's current request and before its
  // packet is posted; the hook returns only once the client has reconnected under a new session,
  // so without a guard the packet would go out on the new connection.
  const auto oldSessions = server.Sessions();
  ASSERT_EQ(oldSessions.size(), 1u);
  bool dropped = false;
  // The hook acts only on its first call: it drops the links and waits up to 10 s for a single new
  // session and a connected client.
  command.OnBeforePost = [&] {
    if (dropped) return;
    dropped = true;
    server.DropLinks();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto sessions = server.Sessions();
      if (sessions.size() == 1 && sessions != oldSessions && client.Connected()) return;
      std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "the client did not reconnect";
  };
  table.SetSQL("INSERT INTO PDIVISION VALUES (1, 'Бухгалтерия', 0)");
  EXPECT_EQ(Raises([&] { table.ExecSQL(); }), res::kExecNoAnswer);
  ASSERT_TRUE(dropped);

  // The command serves its next statement with that statement's own answer.
  TQTable divisions("Divisions");
  divisions.SetQDBCommand(&command);
  divisions.SetSQL("SELECT ID FROM PDIVISION");
  divisions.Open();
  ASSERT_TRUE(divisions.Active());
  // No rows shows the INSERT never ran, and the recorder confirms that no INSERT text reached the
  // server.
  EXPECT_EQ(divisions.RecordCount(), 0);
  for (const auto& statement : engine.Recorder().Snapshot())
    EXPECT_EQ(statement.sql.find("INSERT"), std::string::npos) << statement.sql;
}
