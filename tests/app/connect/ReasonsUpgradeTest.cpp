// The connect sequence's upgrade of the absence-reasons table: an older table gets its new
// columns and keeps every stored author, a table without the author column gets one, and a
// current table is left alone.
#include <gtest/gtest.h>

#include <map>

#include "common/DemoDomain.h"
#include "tests/app/connect/ConnectTestSupport.h"
#include "testserver/Schema.h"

namespace app {
namespace {

// Each test builds the demo server with a REASON table of a chosen shape, connects, then reads the
// table's columns and the statements the server recorded to see what the sequence changed.
class ReasonsUpgrade : public SequenceTest {
 protected:
  // The demo organisation without a login, with REASON made anew by the statement given.
  std::unique_ptr<testserver::StandInServer> ServerWithReasons(const std::string& create) {
    // Login is switched off so the sequence reaches the upgrade without the dialog.
    auto server = DemoServer();
    server->Exec("UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201");
    server->Exec("DROP TABLE REASON");
    server->Exec(create);
    return server;
  }

  // table_info's column 1 is the column name and column 2 its declared type; the map is keyed by
  // name.
  static std::map<std::string, std::string> Columns(testserver::StandInServer& server) {
    std::map<std::string, std::string> columns;
    testcommon::detail::ForEachRow(server.Engine().Handle(), "PRAGMA table_info(REASON)",
                                   [&](sqlite3_stmt* s) {
                                     columns[testcommon::detail::Text(s, 1)] =
                                         testcommon::detail::Text(s, 2);
                                   });
    return columns;
  }

  static std::vector<std::string> Rows(testserver::StandInServer& server, const char* sql) {
    std::vector<std::string> rows;
    testcommon::detail::ForEachRow(server.Engine().Handle(), sql, [&](sqlite3_stmt* s) {
      rows.push_back(testcommon::detail::Text(s, 0));
    });
    return rows;
  }

  // The statements that changed the table, as the server received them.
  static std::vector<std::string> Changes(testserver::StandInServer& server) {
    std::vector<std::string> changes;
    // Only statements that change the table are kept, in the order the server received them.
    for (const auto& s : server.Engine().Recorder().Snapshot())
      if (s.sql.starts_with("ALTER") || s.sql.starts_with("UPDATE REASON")) changes.push_back(s.sql);
    return changes;
  }

  static size_t Alters(testserver::StandInServer& server) {
    size_t n = 0;
    // starts_with gives a bool, added as 0 or 1.
    for (const auto& s : server.Engine().Recorder().Snapshot()) n += s.sql.starts_with("ALTER");
    return n;
  }
};

TEST_F(ReasonsUpgrade, AnOlderTableGetsItsColumnsAndKeepsEveryAuthor) {
  // The last of the legacy schema statements creates the older REASON table.
  auto server = ServerWithReasons(
      testserver::SchemaStatements(testserver::SchemaOptions{.LegacyReason = true}).back());
  ASSERT_EQ(Columns(*server)["OPERATOR"], "VARCHAR(20)");
  // Two stored authors, to check that retyping the column does not lose them.
  server->Exec(R"(INSERT INTO REASON (EMPLOYEEID, REASON, DATESTART, DATEEND, GOODTIME, OPERATOR)
 VALUES (1, 'Отпуск', '2026-03-01', '2026-03-05', 'True', 'Орлова А. П.'),
        (2, 'Врач', '2026-03-02', '2026-03-02', 'True', 'Ким В. А.'))");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());

  auto columns = Columns(*server);
  EXPECT_EQ(columns["OPERATOR"], "CHARACTER(32)");
  EXPECT_EQ(columns["TIMESTART"], "TIME");
  EXPECT_EQ(columns["TIMEEND"], "TIME");
  EXPECT_EQ(columns["BUTNOTCALC"], "INTEGER");
  // Eleven columns means the OPERATOR_KEEP helper used for retyping was dropped again.
  EXPECT_EQ(columns.size(), 11u) << "no helper column is left behind";
  EXPECT_EQ(Rows(*server, "SELECT OPERATOR FROM REASON ORDER BY ID"),
            (std::vector<std::string>{"Орлова А. П.", "Ким В. А."}));
  // The upgrade's update fills both new time columns with midnight only where both are NULL, which
  // is every old row.
  EXPECT_EQ(Rows(*server, "SELECT TIMESTART || '-' || TIMEEND FROM REASON ORDER BY ID"),
            (std::vector<std::string>{"00:00:00-00:00:00", "00:00:00-00:00:00"}));
  EXPECT_TRUE(ProtocolHas(std::string(res::kReasonsOperatorConverted)));
  EXPECT_TRUE(ProtocolHas("Обновлена структура таблицы уважительных причин"));
  // The one place that holds the upgrade's statements as the server receives them.
  EXPECT_EQ(Changes(*server), (std::vector<std::string>{
                                  "ALTER TABLE REASON ADD OPERATOR_KEEP CHARACTER(32)\r\n",
                                  "UPDATE REASON SET OPERATOR_KEEP = OPERATOR\r\n",
                                  "ALTER TABLE REASON DROP OPERATOR\r\n",
                                  "ALTER TABLE REASON ADD OPERATOR CHARACTER(32)\r\n",
                                  "UPDATE REASON SET OPERATOR = OPERATOR_KEEP\r\n",
                                  "ALTER TABLE REASON DROP OPERATOR_KEEP\r\n",
                                  "ALTER TABLE REASON ADD TIMESTART TIME\r\n",
                                  "ALTER TABLE REASON ADD TIMEEND TIME\r\n",
                                  "UPDATE REASON SET TIMESTART = \"00:00:00\", TIMEEND = \"00:00:00\" WHERE "
                                  "(TIMESTART IS NULL) AND (TIMEEND IS NULL)\r\n",
                                  "ALTER TABLE REASON ADD BUTNOTCALC INTEGER\r\n",
                              }));

  // The next connection finds nothing to do.
  sequence->DisconnectExecute();
  // The disconnect must finish before the second connection, or it would meet the old session.
  ASSERT_TRUE(WaitDisconnected());
  // Cleared so that only the second connection's statements are counted.
  server->Engine().Recorder().Clear();
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  EXPECT_EQ(Alters(*server), 0u);
}

TEST_F(ReasonsUpgrade, AMissingAuthorColumnIsAdded) {
  // Every column but OPERATOR is present, so only the author column needs adding.
  auto server = ServerWithReasons(R"(CREATE TABLE "REASON" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT,
 "EMPLOYEEID" INTEGER, "REASON" VARCHAR(20), "DATESTART" DATE, "DATEEND" DATE,
 "TIMESTART" TIME, "TIMEEND" TIME, "COMMENTS" VARCHAR(255), "GOODTIME" BOOLEAN,
 "BUTNOTCALC" INTEGER))");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  EXPECT_EQ(Columns(*server)["OPERATOR"], "CHARACTER(32)");
  EXPECT_EQ(Alters(*server), 1u);
  // Nothing was stored to convert, so the conversion line is not written.
  EXPECT_FALSE(ProtocolHas(std::string(res::kReasonsOperatorConverted)));
  EXPECT_TRUE(ProtocolHas(std::string(res::kReasonsUpgraded)));
}

TEST_F(ReasonsUpgrade, AFailedUpgradeIsReportedAndTheSequenceGoesOn) {
  auto server = ServerWithReasons(
      testserver::SchemaStatements(testserver::SchemaOptions{.LegacyReason = true}).back());
  // The server refuses to change the table.
  server->Engine().Recorder().Clear();
  // Any query holding ALTER gets a query error; all other queries are answered by the engine as
  // usual.
  server->Server().SetRequestHandler(client::pkQuery, [&](const testserver::Request& r) {
    const auto payload = r.Packet.Payload();
    if (std::string(payload.begin(), payload.end()).find("ALTER") != std::string::npos)
      return std::vector<client::TQPacket>{testserver::MakeReply(client::pkQueryError)};
    return testserver::QueryReplyPackets(server->Engine(), payload);
  });
  BoxRecorder boxes;
  Connect(*server);
  // One box reports the failed step by name, and the connection and the loading still complete.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].Text.find("\"Преобразование таблиц причин отсутствия\"") !=
              std::string::npos)
      << boxes.boxes[0].Text;
  EXPECT_TRUE(params.GetConnected());
  EXPECT_FALSE(Domain().Employees.Empty());
}

TEST_F(ReasonsUpgrade, ACurrentTableIsLeftAlone) {
  // The demo's own REASON table is already current, so no ALTER is sent and no upgrade line is
  // written.
  auto server = DemoServer();
  server->Exec("UPDATE SYSPARAM SET VALUE = 1 WHERE ID = 201");
  Connect(*server);
  ASSERT_TRUE(params.GetConnected());
  EXPECT_EQ(Alters(*server), 0u);
  EXPECT_FALSE(ProtocolHas(std::string(res::kReasonsUpgraded)));
}

}  // namespace
}  // namespace app
