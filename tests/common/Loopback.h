#pragma once
// The stand-in server in-process on a loopback port, running statements on SQLite; and the real
// client connected to it with a command for remote tables: what the end-to-end tests need to run
// the program's own queries.
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/USarvelTCPConnection.h"
#include "platform/Dispatcher.h"
#include "testserver/QueryHandler.h"
#include "testserver/Schema.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace testcommon {

// The server alone, listening on an ephemeral port of 127.0.0.1, for tests that bring their own
// client (the desktop's main window).
class StandInServer {
 public:
  // The database at path; ":memory:" is a new private one, which gets the schema when
  // createSchema is set. Throws std::runtime_error when the database or the server fails.
  explicit StandInServer(const std::string& databasePath = ":memory:", bool createSchema = true,
                         testserver::ServerOptions options = {})
      : server_(std::move(options)) {
    std::string error;
    if (!engine_.Open(databasePath, error)) throw std::runtime_error(error);
    if (createSchema && !testserver::CreateSchema(engine_.Handle(), error))
      throw std::runtime_error(error);
    testserver::InstallQueryHandler(server_, engine_);
    if (!server_.Start()) throw std::runtime_error(server_.LastError());
  }
  ~StandInServer() { server_.Stop(); }

  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  // Runs SQL directly on the database (setting up rows); throws with SQLite's text on failure.
  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(engine_.Handle(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : "sqlite3_exec failed";
      sqlite3_free(message);
      throw std::runtime_error(text + " (in: " + sql + ")");
    }
  }

  // The server's address as the program's settings name it.
  std::string Address() const { return "127.0.0.1:" + std::to_string(server_.Port()); }

  testserver::SqlEngine& Engine() { return engine_; }
  testserver::Server& Server() { return server_; }

 private:
  testserver::SqlEngine engine_;
  testserver::Server server_;  // outlives the clients' links
};

class Loopback {
 public:
  // The database as for StandInServer. Throws std::runtime_error when the server or the
  // connection fails.
  explicit Loopback(const std::string& databasePath = ":memory:", bool createSchema = true)
      : server_(databasePath, createSchema) {
    factory_.SetIPAddress("127.0.0.1");
    factory_.SetPort(server_.Server().Port());
    client_.SetConnectionFactory(&factory_);
    client_.SetClientName("WT/test");
    client_.SetActive(true);
    if (!dispatcher_.drainUntil([&] { return client_.Connected(); }, std::chrono::seconds(10)))
      throw std::runtime_error("the client did not connect to the stand-in server");
    command_.SetQClient(&client_);
  }

  ~Loopback() {
    command_.SetQClient(nullptr);
    client_.SetActive(false);
    dispatcher_.drain();
    server_.Server().Stop();
  }

  Loopback(const Loopback&) = delete;
  Loopback& operator=(const Loopback&) = delete;

  void Exec(const std::string& sql) { server_.Exec(sql); }

  testserver::SqlEngine& Engine() { return server_.Engine(); }
  testserver::Server& Server() { return server_.Server(); }
  platform::ManualDispatcher& Dispatcher() { return dispatcher_; }
  client::TQClient& Client() { return client_; }
  // The command every remote table of a test runs through.
  client::TQDBCommand& Command() { return command_; }

 private:
  StandInServer server_;
  platform::ManualDispatcher dispatcher_;
  client::TSarvelTCPClientConnectionFactory factory_;
  client::TQClient client_{dispatcher_};
  client::TQDBCommand command_;
};

}  // namespace testcommon
