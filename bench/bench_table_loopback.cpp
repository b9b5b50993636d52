// Opening a remote table of a million pass events from the stand-in server over loopback, with
// the share of the time spent on the client's side: sending, polling, receiving, unmasking and
// decoding, as opposed to the server running the statement on SQLite and building its replies.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/UQTable.h"
#include "platform/DateTime.h"
#include "platform/Dispatcher.h"
#include "reports/Report.h"
#include "testserver/Loopback.h"
#include "testserver/QueryHandler.h"

using namespace client;
using namespace std::chrono;

namespace {

// Each open must load exactly this many rows; any other count skips the benchmark with the count
// loaded in its message.
constexpr int kRows = 1000000;

// Writes one door and kRows pass events in one transaction, through one prepared statement stepped
// and reset once per row; returns false at the first statement that fails, and COMMIT runs only
// when every insert went in.
bool Fill(sqlite3* db) {
  auto exec = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
  if (!exec("BEGIN") || !exec("INSERT INTO Doors VALUES (1, 'Турникет 2, корпус Б, вход')")) return false;
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO pLogData VALUES (?, ?, 1, 2, 32, ?, 0, ?)", -1, &insert, nullptr) !=
      SQLITE_OK)
    return false;
  // 90 characters.
  const std::string remark =
      "Проход по карте сотрудника через турникет главной проходной, направление вход, смена номер";
  bool ok = true;
  for (int i = 0; ok && i < kRows; ++i) {
    // 5000 employees, 200 passes each over 100 days of March to June 2026.
    const int employee = i % 5000, n = i / 5000;
    char stamp[32];
    // Worked example: i = 12345 gives employee 2345 and n = 2, so month 3 + 2/50%4 = 3, day 1 +
    // 1%25 = 2, hour 8 (n even), minute 2345%60 = 5, second 2: "2026-03-02 08:05:02.000"; n runs
    // 0..199, so months stay within 3..6 and days within 1..25.
    std::snprintf(stamp, sizeof stamp, "2026-%02d-%02d %02d:%02d:%02d.000", 3 + n / 50 % 4, 1 + n / 2 % 25,
                  n % 2 ? 17 : 8, employee % 60, n % 60);
    // SQLITE_TRANSIENT makes SQLite copy the stamp, because the buffer is rewritten by the next
    // row.
    sqlite3_bind_text(insert, 1, stamp, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, employee);
    sqlite3_bind_int(insert, 3, 1 + n % 2);
    // SQLITE_STATIC is enough here because remark outlives every step and the finalize.
    sqlite3_bind_text(insert, 4, remark.c_str(), -1, SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    // Reset lets the same statement run again, and the next row's bindings overwrite these.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return ok && exec("COMMIT");
}

void BM_TableLoopback(benchmark::State& state) {
  testserver::LoopbackOptions options;
  options.Server.Record = false;
  // Connecting waits for Connect below, after the query handler and the client's type and time
  // control are set.
  options.ConnectNow = false;
  std::unique_ptr<testserver::Loopback> loop;
  try {
    loop = std::make_unique<testserver::Loopback>(options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  testserver::SqlEngine& engine = loop->Engine();
  if (!Fill(engine.Handle())) {
    state.SkipWithError("cannot build the database");
    return;
  }
  engine.SetColumnType("Mode", platform::ftSmallint);
  engine.SetColumnType("Sign", platform::ftSmallint);
  std::atomic<int64_t> serverNanos{0};
  // Adds up only the server's statement and reply building over every query; the client's share is
  // the timed opens minus this sum.
  loop->Server().SetRequestHandler(pkQuery, [&](const testserver::Request& request) {
    const auto start = steady_clock::now();
    auto replies = testserver::QueryReplyPackets(engine, request.Packet.Payload());
    serverNanos += duration_cast<nanoseconds>(steady_clock::now() - start).count();
    return replies;
  });
  TQClient& client = loop->Client();
  client.SetClientType(TClientType::WorkTimes);
  client.SetTimeControlIn(0);
  if (!loop->Connect()) {
    state.SkipWithError("no connection to the stand-in server");
    return;
  }
  TQDBCommand& command = loop->Command();
  platform::ManualDispatcher& gui = loop->Dispatcher();
  // The pass events of the period over everybody, as a report asks for them.
  const auto report = reports::TReport::CreateByKind(0);
  report->WholeSelection = true;
  const std::string sql = report->BuildEventsSQL();

  double totalSeconds = 0;
  int rows = 0;
  // Cleared here so that only the queries of the loop are counted.
  serverNanos = 0;
  for (auto _ : state) {
    TQTable table("Passes");
    table.SetQDBCommand(&command);
    table.SetSQL(sql);
    // The period from 1 March to 30 June 2026 covers every stamp Fill wrote.
    table.Params()[0].SetAsDateTime(platform::EncodeDate(2026, 3, 1));
    table.Params()[1].SetAsDateTime(platform::EncodeDate(2026, 6, 30));
    // Only Open is timed by hand, so totalSeconds holds no table setup or close.
    const auto start = steady_clock::now();
    table.Open();
    totalSeconds += duration<double>(steady_clock::now() - start).count();
    rows = table.Active() ? table.RecordCount() : 0;
    if (rows != kRows) state.SkipWithError(("rows loaded: " + std::to_string(rows)).c_str());
    // Closing and draining the dispatcher's queue happen untimed, so the next open starts with
    // nothing queued.
    state.PauseTiming();
    table.Close();
    gui.drain();
    state.ResumeTiming();
  }
  const double serverSeconds = static_cast<double>(serverNanos.load()) / 1e9;
  // Worked example: 6 s in total over two opens with 2 s on the server gives client_s = 2 s per
  // open and client_share = 4/6 ≈ 0.67.
  const double clientSeconds = totalSeconds - serverSeconds;
  state.counters["rows"] = rows;
  state.counters["server_s"] = serverSeconds / static_cast<double>(state.iterations());
  state.counters["client_s"] = clientSeconds / static_cast<double>(state.iterations());
  state.counters["client_share"] = totalSeconds > 0 ? clientSeconds / totalSeconds : 0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
  std::printf("client side: %.3f s of %.3f s per open (%.0f%%); server (SQLite and replies): %.3f s\n",
              clientSeconds / static_cast<double>(state.iterations()),
              totalSeconds / static_cast<double>(state.iterations()), 100.0 * clientSeconds / totalSeconds,
              serverSeconds / static_cast<double>(state.iterations()));
}
// Two fixed iterations, since each open moves a million rows; real time is reported because the
// server's share is part of each open.
BENCHMARK(BM_TableLoopback)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
