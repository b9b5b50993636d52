// The real client against the stand-in server on loopback: the links log in as one session, a
// version request is answered, a pushed event reaches an event component, a fault ends the
// connection with its error text, and deactivation logs out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "client/USarvelTCPConnection.h"
#include "platform/Dispatcher.h"
#include "testserver/Server.h"

namespace testserver {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr auto kWait = 10s;

class ClientEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions options;
    options.Password = "пароль";
    server = std::make_unique<Server>(options);
    ASSERT_TRUE(server->Start()) << server->LastError();
    factory.SetPort(server->Port());

    client = std::make_unique<client::TQClient>(dispatcher);
    client->SetTiming({20ms, 5ms});
    client->SetConnectionFactory(&factory);
    client->SetClientType(client::TClientType::WorkTimes);
    client->SetClientName("Табель");
    client->SetPassWord("пароль");
    client->SetTimeControlIn(0);
    client->OnError = [this](client::TQClient&, const std::string& text) { errors.push_back(text); };
    client->OnDisconnect = [this](client::TQClient&) { ++disconnects; };
    command.SetQClient(client.get());
  }

  void TearDown() override {
    command.SetQClient(nullptr);
    client.reset();
    server->Stop();
  }

  // Both links of the default client have logged in.
  bool LoggedIn() {
    return server->WaitUntil(
        [](const Recording& r) {
          int accepted = 0;
          for (const auto& l : r.Logins) accepted += l.Accepted;
          return accepted >= 2;
        },
        kWait);
  }

  std::unique_ptr<Server> server;
  client::TSarvelTCPClientConnectionFactory factory;
  platform::ManualDispatcher dispatcher;
  std::unique_ptr<client::TQClient> client;
  client::TQCommand command;
  std::vector<std::string> errors;
  int disconnects = 0;
};

TEST_F(ClientEndToEnd, LinksLogInAsOneSessionAndTheVersionIsAnswered) {
  client->SetActive(true);
  ASSERT_TRUE(LoggedIn());
  const Recording r = server->Recorded();
  ASSERT_EQ(r.Logins.size(), 2u);
  EXPECT_EQ(r.Logins[0].Guid, r.Logins[1].Guid);
  EXPECT_EQ(r.Logins[0].Mode + r.Logins[1].Mode, 2);  // one request link, one receive link
  EXPECT_EQ(r.Logins[0].ClientType, 4);
  EXPECT_EQ(r.Logins[0].Password, "пароль");
  EXPECT_EQ(server->Sessions().size(), 1u);

  client::PQPacket reply = command.Execute(client::pkServerVersion);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkServerVersionReply);
  EXPECT_EQ(reply->RouteCount(), 0u);
  EXPECT_EQ(Bytes(reply->Payload().begin(), reply->Payload().end()), (Bytes{0, 1, 0, 31, 0}));

  // The request link polled after the reply until the server said 268.
  EXPECT_TRUE(server->WaitUntil(
      [](const Recording& rec) {
        for (const auto& p : rec.Packets) {
          if (p.Kind == client::pkPoll) return true;
        }
        return false;
      },
      kWait));

  dispatcher.drain();
  EXPECT_TRUE(errors.empty()) << errors.front();

  client->SetActive(false);
  EXPECT_TRUE(server->WaitUntil(
      [](const Recording& rec) {
        for (const auto& p : rec.Packets) {
          if (p.Kind == client::pkLogout) return p.Mode == 0;
        }
        return false;
      },
      kWait));
  EXPECT_TRUE(dispatcher.drainUntil([&] { return disconnects == 1; }, kWait));
}

TEST_F(ClientEndToEnd, PushedEventReachesTheEventComponent) {
  client::TQEvent events;
  std::vector<int32_t> kinds;
  std::string sender;
  events.OnEventProc = [&](client::PQRecordEvent e) {
    kinds.push_back(e->EventType);
    sender = e->SenderName;
  };
  events.SetQClient(client.get());
  client->SetActive(true);
  ASSERT_TRUE(LoggedIn());
  const auto sessions = server->Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(server->PushEvent(sessions[0], client::evDBParamsChanged, {1, 2, 3}));
  EXPECT_TRUE(dispatcher.drainUntil([&] { return !kinds.empty(); }, kWait));
  EXPECT_EQ(kinds, std::vector<int32_t>{client::evDBParamsChanged});
  EXPECT_EQ(sender, "Server");
  client->SetActive(false);
  events.SetQClient(nullptr);
}

TEST_F(ClientEndToEnd, CorruptReplyEndsTheConnectionWithItsText) {
  client->SetActive(true);
  ASSERT_TRUE(LoggedIn());
  Faults faults;
  faults.CorruptChecksum = true;
  server->SetFaults(faults);
  // The request is released with no answer when the link drops.
  EXPECT_EQ(command.Execute(client::pkServerVersion), nullptr);
  EXPECT_TRUE(dispatcher.drainUntil([&] { return !errors.empty() && disconnects >= 1; }, kWait));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), "Ошибка контрольной суммы в принятом пакете");
  server->SetFaults({});
  client->SetActive(false);
}

}  // namespace
}  // namespace testserver
