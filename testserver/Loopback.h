#pragma once
// The stand-in server in-process on a loopback port, running statements on SQLite; and the real
// client connected to it with a command for remote tables: what the end-to-end tests and the
// benchmarks need to run the program's own queries.
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/USarvelTCPConnection.h"
#include "platform/Dispatcher.h"
#include "testserver/QueryHandler.h"
#include "testserver/Schema.h"
#include "testserver/Server.h"
#include "testserver/SqlEngine.h"

namespace testserver {

// The server alone, listening on an ephemeral port of 127.0.0.1, for tests that bring their own
// client (the desktop's main window).
class StandInServer {
 public:
  // The database at path; ":memory:" is a new private one, which gets the schema when
  // createSchema is set. Throws std::runtime_error when the database or the server fails.
  explicit StandInServer(const std::string& databasePath = ":memory:", bool createSchema = true,
                         ServerOptions options = {})
      : server_(std::move(options)) {
    std::string error;
    if (!engine_.Open(databasePath, error)) throw std::runtime_error(error);
    if (createSchema && !CreateSchema(engine_.Handle(), error))
      throw std::runtime_error(error);
    InstallQueryHandler(server_, engine_);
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

  SqlEngine& Engine() { return engine_; }
  testserver::Server& Server() { return server_; }

 private:
  SqlEngine engine_;
  testserver::Server server_;  // outlives the clients' links
};

// How a Loopback is made: the server's database and options, and whether the client connects at
// once or waits for the test to configure it and call Connect().
struct LoopbackOptions {
  std::string DatabasePath = ":memory:";
  bool CreateSchema = true;
  ServerOptions Server;
  bool ConnectNow = true;
};

// The stand-in server and the real client on loopback: the pair every end-to-end test of the
// client, the remote table, the reports and the tools runs on. The client counts its connects and
// disconnects and keeps its error texts (a test may set its own handlers instead).
class Loopback {
 public:
  // Throws std::runtime_error when the server fails, or, connecting at once, the connection.
  explicit Loopback(LoopbackOptions options = {})
      : server_(options.DatabasePath, options.CreateSchema, std::move(options.Server)) {
    factory_.SetIPAddress("127.0.0.1");
    factory_.SetPort(server_.Server().Port());
    client_.SetConnectionFactory(&factory_);
    client_.SetClientName("WT/test");
    client_.OnConnect = [this](client::TQClient&) { ++Connects; };
    client_.OnDisconnect = [this](client::TQClient&) { ++Disconnects; };
    client_.OnError = [this](client::TQClient&, const std::string& text) { Errors.push_back(text); };
    command_.SetQClient(&client_);
    if (options.ConnectNow && !Connect())
      throw std::runtime_error("the client did not connect to the stand-in server");
  }
  // The database at path; ":memory:" is a new private one, which gets the schema when
  // createSchema is set.
  explicit Loopback(const std::string& databasePath, bool createSchema = true)
      : Loopback(LoopbackOptions{databasePath, createSchema, {}, true}) {}

  ~Loopback() {
    command_.SetQClient(nullptr);
    client_.SetActive(false);
    dispatcher_.drain();
    server_.Server().Stop();
  }

  Loopback(const Loopback&) = delete;
  Loopback& operator=(const Loopback&) = delete;

  // Activates the client and waits (ten seconds at most, dispatching meanwhile) until it is
  // connected (one link logged in) and, for more links, the server has accepted their logins.
  bool Connect(int links = 1) {
    client_.SetActive(true);
    return dispatcher_.drainUntil([&] { return client_.Connected(); }, std::chrono::seconds(10)) &&
           (links <= 1 || WaitLogins(links));
  }
  // The server has accepted that many logins (every connection counted; the server's recorder
  // must be on, as it is by default).
  bool WaitLogins(int accepted) {
    return server_.Server().WaitUntil(
        [&](const Recording& r) {
          int n = 0;
          for (const auto& login : r.Logins) n += login.Accepted;
          return n >= accepted;
        },
        std::chrono::seconds(10));
  }

  void Exec(const std::string& sql) { server_.Exec(sql); }

  SqlEngine& Engine() { return server_.Engine(); }
  testserver::Server& Server() { return server_.Server(); }
  platform::ManualDispatcher& Dispatcher() { return dispatcher_; }
  client::TSarvelTCPClientConnectionFactory& Factory() { return factory_; }
  client::TQClient& Client() { return client_; }
  // The command every remote table and request of a test runs through.
  client::TQDBCommand& Command() { return command_; }

  // Counted by the client's handlers unless a test replaced them.
  int Connects = 0;
  int Disconnects = 0;
  std::vector<std::string> Errors;

 private:
  StandInServer server_;
  platform::ManualDispatcher dispatcher_;
  client::TSarvelTCPClientConnectionFactory factory_;
  client::TQClient client_{dispatcher_};
  client::TQDBCommand command_;
};

}  // namespace testserver
