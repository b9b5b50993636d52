// The real client against the stand-in server on loopback, one smoke test per behaviour (the
// scripted server of tests/client/ClientTest.cpp tests each behaviour in full): the links log in as
// one session, a version request is answered and deactivation logs out, a refused login, keep-alive,
// the silence drop, activation without a server, drops with requests in flight, a late reply,
// polling, a pushed event, a corrupt reply, a slow statement with the desktop's timing, and a
// stress run of activations and server-side drops that must leave no thread or descriptor behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/UQClient.h"
#include "client/UQCommand.h"
#include "tests/common/Bytes.h"
#include "testserver/Loopback.h"
#include "tests/common/ProcessCounts.h"
#include "testserver/Server.h"
#include "client/USarvelTCPConnection.h"
#include "resources/ClientStrings.h"

namespace testserver {
namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 10s;

using testcommon::Bytes;
using testcommon::Descriptors;
using testcommon::Settles;
using testcommon::Threads;

int CountKind(const Recording& r, int32_t kind) {
  return static_cast<int>(std::count_if(r.Packets.begin(), r.Packets.end(), [&](auto& p) { return p.Kind == kind; }));
}

class ClientEndToEnd : public ::testing::Test {
 protected:
  static testserver::LoopbackOptions Options() {
    testserver::LoopbackOptions options;
    options.ConnectNow = false;
    options.Server.Password = "пароль";
    return options;
  }
  void SetUp() override {
    client.SetTiming({20ms, 2ms});
    client.SetClientType(client::TClientType::WorkTimes);
    client.SetClientName("Табель");
    client.SetPassWord("пароль");
    client.SetTimeControlOut(0);
    client.SetTimeControlIn(0);
  }

  bool WaitConnected() { return gui.drainUntil([&] { return client.Connected(); }, kWait); }
  bool WaitLogins(int accepted) { return loop.WaitLogins(accepted); }

  testserver::Loopback loop{Options()};
  Server& server = loop.Server();
  platform::ManualDispatcher& gui = loop.Dispatcher();
  client::TQClient& client = loop.Client();
  client::TQDBCommand& command = loop.Command();
};

TEST_F(ClientEndToEnd, LinksLogInAsOneSessionTheVersionIsAnsweredAndDeactivationLogsOut) {
  // Two, three and four links: their modes, one session of this program's kind, its password.
  const std::map<uint32_t, std::multiset<uint8_t>> cases = {{2, {0, 2}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 2}}};
  int cycle = 0;
  for (const auto& [count, modes] : cases) {
    SCOPED_TRACE(count);
    ++cycle;
    server.ClearRecording();
    client.SetMaxConnecion(count);
    ASSERT_TRUE(loop.Connect(static_cast<int>(count)));
    const Recording r = server.Recorded();
    ASSERT_EQ(r.Logins.size(), count);
    std::multiset<uint8_t> seen;
    std::set<client::TSessionGUID> guids;
    for (const auto& l : r.Logins) {
      seen.insert(l.Mode);
      guids.insert(l.Guid);
      EXPECT_EQ(l.ClientType, 4);
      EXPECT_EQ(l.Password, "пароль");
    }
    EXPECT_EQ(seen, modes);
    ASSERT_EQ(guids.size(), 1u);
    // The server keeps this one session (the last cycle's may still be closing).
    const auto sessions = server.Sessions();
    EXPECT_EQ(std::count(sessions.begin(), sessions.end(), *guids.begin()), 1);

    client::PQPacket reply = command.Execute(client::pkServerVersion);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Kind(), client::pkServerVersionReply);
    EXPECT_EQ(reply->RouteCount(), 0u);
    EXPECT_EQ(Bytes(reply->Payload().begin(), reply->Payload().end()), (Bytes{0, 1, 0, 31, 0}));
    // With two links the request link sent the request, and it polled after the reply until the
    // server said 268 (with more links a send-only link may carry the request instead).
    if (count == 2) {
      EXPECT_TRUE(server.WaitUntil([](const Recording& rec) { return CountKind(rec, client::pkPoll) >= 1; }, kWait));
    }
    gui.drain();

    client.SetActive(false);
    EXPECT_EQ(gui.pending(), 1u);  // the disconnect waits for the GUI thread, after the setter
    gui.drain();
    EXPECT_EQ(loop.Connects, cycle);
    EXPECT_EQ(loop.Disconnects, cycle);
    ASSERT_TRUE(server.WaitUntil([](const Recording& rec) { return CountKind(rec, client::pkLogout) >= 1; }, kWait));
    const Recording after = server.Recorded();
    EXPECT_EQ(CountKind(after, client::pkLogout), 1);
    for (const auto& p : after.Packets) {
      if (p.Kind == client::pkLogout) {
        EXPECT_EQ(p.Mode, client::lmRequest);
      }
    }
  }
  EXPECT_TRUE(loop.Errors.empty()) << loop.Errors.front();
}

// The server started with a password refuses another one: every try says why.
TEST_F(ClientEndToEnd, RefusedLoginKeepsRetryingAndSaysWhy) {
  client.SetPassWord("не тот");
  client.SetMaxConnecion(1);
  client.SetActive(true);
  ASSERT_TRUE(server.WaitUntil([](const Recording& r) { return r.Logins.size() >= 3; }, kWait));
  ASSERT_TRUE(gui.drainUntil([&] { return loop.Disconnects >= 1; }, kWait));
  EXPECT_GE(loop.Connects, 1);  // connected before the login was refused
  EXPECT_TRUE(client.LoginRefused());
  client.SetActive(false);
  gui.drain();
  EXPECT_EQ(loop.Connects, loop.Disconnects);
  ASSERT_FALSE(loop.Errors.empty());
  for (const std::string& e : loop.Errors) EXPECT_EQ(e, res::kLoginRefused);
  for (const auto& login : server.Recorded().Logins) EXPECT_FALSE(login.Accepted);
}

TEST_F(ClientEndToEnd, KeepAliveAfterOneSecondOfSilence) {
  client.SetTimeControlOut(1);
  client.SetActive(true);
  ASSERT_TRUE(WaitConnected());
  EXPECT_TRUE(server.WaitUntil([](const Recording& r) { return CountKind(r, client::pkKeepAlive) >= 1; }, kWait));
  gui.drain();
  EXPECT_EQ(loop.Disconnects, 0);
}

TEST_F(ClientEndToEnd, SilentServerIsDroppedAndReconnected) {
  Faults faults;
  faults.Silent = true;
  server.SetFaults(faults);
  client.SetTimeControlIn(1);
  client.SetActive(true);
  ASSERT_TRUE(gui.drainUntil([&] { return loop.Connects >= 1; }, kWait));
  ASSERT_TRUE(gui.drainUntil([&] { return loop.Disconnects >= 1; }, kWait));
  server.SetFaults({});
  ASSERT_TRUE(gui.drainUntil([&] { return loop.Connects >= 2 && client.Connected(); }, kWait));
  EXPECT_TRUE(loop.Errors.empty()) << loop.Errors.front();
}

TEST_F(ClientEndToEnd, AsynchronousOffWithNoServerReturnsInactive) {
  server.Stop();
  client.SetAsyncConnect(false);
  client.SetActive(true);
  EXPECT_FALSE(client.Active());
  EXPECT_FALSE(client.Connected());
  gui.drain();
  EXPECT_EQ(loop.Connects, 0);
  EXPECT_EQ(loop.Disconnects, 0);
}

TEST_F(ClientEndToEnd, ADropReleasesTheWaitingCommand) {
  client.SetMaxConnecion(1);
  client.SetActive(true);
  ASSERT_TRUE(WaitConnected());
  ASSERT_TRUE(WaitLogins(1));
  Faults faults;
  faults.CloseAfterBytes = 20;  // the reply is cut short and the link closed
  server.SetFaults(faults);
  EXPECT_EQ(command.Execute(client::pkServerVersion), nullptr);
  server.SetFaults({});
  ASSERT_TRUE(gui.drainUntil([&] { return loop.Disconnects == 1 && client.Connected(); }, kWait));
  EXPECT_EQ(loop.Errors, std::vector<std::string>{std::string(res::kTransportPeerClosed)});  // the short read is reported
  EXPECT_NE(command.Execute(client::pkServerVersion), nullptr);
}

TEST_F(ClientEndToEnd, ALateReplyForADestroyedCommandIsBroadcastAsUndelivered) {
  // The server holds the reply until the command that asked is gone.
  std::mutex gateMutex;
  std::condition_variable gateCv;
  bool open = false;
  server.SetRequestHandler(client::pkServerVersion, [&](const Request&) {
    std::unique_lock lock(gateMutex);
    gateCv.wait(lock, [&] { return open; });
    return std::vector<client::TQPacket>{MakeReply(client::pkServerVersionReply, std::vector<uint8_t>{7, 8})};
  });
  // Opens the gate on every way out, so a failing test cannot leave the server's thread waiting.
  struct Opener {
    std::mutex& m;
    std::condition_variable& cv;
    bool& flag;
    ~Opener() {
      {
        std::lock_guard lock(m);
        flag = true;
      }
      cv.notify_all();
    }
  } opener{gateMutex, gateCv, open};
  std::vector<client::TQRecordEvent> events;
  client::TQEvent listener;
  listener.OnEventProc = [&](client::PQRecordEvent e) { events.push_back(*e); };
  listener.SetQClient(&client);
  client.SetActive(true);
  ASSERT_TRUE(WaitConnected());
  ASSERT_TRUE(WaitLogins(2));

  auto asker = std::make_unique<client::TQCommand>();
  asker->SetQClient(&client);
  const uint32_t ref = asker->Reference();
  // Sent as the command would send it, without blocking this thread in Execute.
  auto request = client.BuildPacket(client::pkServerVersion);
  client::PushRoute(*request, ref);
  client.PostPacket(std::move(request));
  ASSERT_TRUE(server.WaitUntil(
      [](const Recording& r) { return CountKind(r, client::pkServerVersion) >= 1; }, kWait));
  asker.reset();
  {
    std::lock_guard lock(gateMutex);
    open = true;
  }
  gateCv.notify_all();
  ASSERT_TRUE(gui.drainUntil([&] { return !events.empty(); }, kWait));
  const client::TQRecordEvent& e = events.front();
  EXPECT_EQ(e.EventType, client::evUndelivered);
  ASSERT_EQ(e.DataSize(), client::kPacketHeaderSize + 2);  // the whole packet, header included
  const auto whole = client::TQPacket::FromBytes(e.Data);
  EXPECT_EQ(whole.Kind(), client::pkServerVersionReply);
  EXPECT_EQ(whole.RouteCount(), 1u);
  EXPECT_EQ(whole.Route(0), ref);
  EXPECT_EQ(whole.Payload()[0], 7);
  listener.SetQClient(nullptr);
}

TEST_F(ClientEndToEnd, RequestLinkPollsUntilTheServerHasNoMore) {
  client.SetMaxConnecion(1);  // no receive link: the server keeps events for the polls
  std::vector<int32_t> kinds;
  client::TQEvent listener;
  listener.OnEventProc = [&](client::PQRecordEvent e) { kinds.push_back(e->EventType); };
  listener.SetQClient(&client);
  client.SetActive(true);
  ASSERT_TRUE(WaitConnected());
  ASSERT_TRUE(WaitLogins(1));
  const auto sessions = server.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(server.PushEvent(sessions[0], client::evDBParamsChanged, {1}));
  ASSERT_TRUE(server.PushEvent(sessions[0], client::evDBParamsChanged, {2}));
  ASSERT_NE(command.Execute(client::pkServerVersion), nullptr);
  ASSERT_TRUE(gui.drainUntil([&] { return kinds.size() >= 3; }, kWait));
  EXPECT_EQ(kinds, (std::vector<int32_t>{client::evDBParamsChanged, client::evDBParamsChanged, client::pkNoMore}));
  std::vector<int32_t> sent;
  for (const auto& p : server.Recorded().Packets) sent.push_back(p.Kind);
  EXPECT_EQ(sent, (std::vector<int32_t>{client::pkServerVersion, client::pkPoll, client::pkPoll, client::pkPoll}));
  listener.SetQClient(nullptr);
}

TEST_F(ClientEndToEnd, PushedEventReachesTheEventComponent) {
  client::TQEvent events;
  std::vector<int32_t> kinds;
  std::string sender;
  events.OnEventProc = [&](client::PQRecordEvent e) {
    kinds.push_back(e->EventType);
    sender = e->SenderName;
  };
  events.SetQClient(&client);
  client.SetActive(true);
  ASSERT_TRUE(WaitLogins(2));
  const auto sessions = server.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(server.PushEvent(sessions[0], client::evDBParamsChanged, {1, 2, 3}));
  EXPECT_TRUE(gui.drainUntil([&] { return !kinds.empty(); }, kWait));
  EXPECT_EQ(kinds, std::vector<int32_t>{client::evDBParamsChanged});
  EXPECT_EQ(sender, "Server");
  client.SetActive(false);
  events.SetQClient(nullptr);
}

TEST_F(ClientEndToEnd, CorruptReplyEndsTheConnectionWithItsText) {
  client.SetActive(true);
  ASSERT_TRUE(WaitLogins(2));
  Faults faults;
  faults.CorruptChecksum = true;
  server.SetFaults(faults);
  // The request is released with no answer when the link drops.
  EXPECT_EQ(command.Execute(client::pkServerVersion), nullptr);
  EXPECT_TRUE(gui.drainUntil([&] { return !loop.Errors.empty() && loop.Disconnects >= 1; }, kWait));
  ASSERT_FALSE(loop.Errors.empty());
  EXPECT_EQ(loop.Errors.front(), res::kPacketChecksumError);
  server.SetFaults({});
  client.SetActive(false);
}

TEST_F(ClientEndToEnd, StressLeavesNoThreadOrDescriptorBehind) {
  // Counted with the server running: it lets a finished link's thread and descriptor go at once.
  const size_t threads = Threads();
  const size_t fds = Descriptors();
  client.SetDisconnectOnError(true);

  // Activation cycles, every other one deactivated before it could connect.
  for (int i = 0; i < 200; ++i) {
    client.SetActive(true);
    if (i % 2 == 0) {
      ASSERT_TRUE(WaitConnected()) << i;
    }
    client.SetActive(false);
    gui.drain();
  }
  EXPECT_EQ(loop.Connects, loop.Disconnects);

  // Server-side drops while requests are in flight on every link.
  client.SetMaxConnecion(3);
  client.SetActive(true);
  std::vector<std::unique_ptr<client::TQCommand>> others(4);
  for (auto& c : others) {
    c = std::make_unique<client::TQCommand>();
    c->SetQClient(&client);
  }
  std::atomic<bool> running{true};
  // Other threads keep requests queued; their answers or releases do not matter here.
  std::vector<std::thread> askers;
  for (auto& c : others) {
    askers.emplace_back([&, cmd = c.get()] {
      while (running) {
        if (!cmd->Execute(client::pkServerVersion)) std::this_thread::yield();
      }
    });
  }
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(WaitConnected()) << i;
    Faults faults;
    faults.CloseAfterBytes = 30;
    server.SetFaults(faults);
    command.Execute(client::pkServerVersion);  // cut short: released with no result
    server.SetFaults({});
    ASSERT_TRUE(gui.drainUntil([&] { return loop.Disconnects > i; }, kWait)) << i;
  }
  running = false;
  client.SetActive(false);  // releases whatever still waits
  for (auto& t : askers) t.join();
  gui.drain();
  EXPECT_EQ(loop.Connects, loop.Disconnects);
  for (auto& c : others) c->SetQClient(nullptr);
  others.clear();

  EXPECT_TRUE(Settles(threads, fds)) << "threads " << threads << " -> " << Threads() << ", descriptors " << fds
                                     << " -> " << Descriptors();
}

TEST_F(ClientEndToEnd, ASlowStatementFinishesWithTheDesktopsTimingWhileTheServerAnswersOnItsOtherLink) {
  // The desktop's timing (TimeControlOut 1, TimeControlIn 30) with a second of 40 ms, and a
  // statement the server needs 45 of those seconds for: longer than TimeControlIn of silence on
  // the request link. Keep-alives must reach the server on the link that is free.
  constexpr auto kSecond = std::chrono::milliseconds(40);
  client.SetTiming({10ms, 2ms, kSecond});
  client.SetTimeControlOut(1);
  client.SetTimeControlIn(30);
  server.SetRequestHandler(client::pkQuery, [](const Request&) {
    return std::vector<client::TQPacket>{MakeReply(client::pkQueryDone)};
  });
  Faults slow;
  slow.SlowStatement = 45 * kSecond;
  server.SetFaults(slow);
  client.SetActive(true);
  ASSERT_TRUE(WaitConnected());
  ASSERT_TRUE(WaitLogins(2));
  client::PQPacket reply = command.Execute(client::pkQuery);
  ASSERT_NE(reply, nullptr) << "the link dropped while the server worked on the statement";
  EXPECT_EQ(reply->Kind(), client::pkQueryDone);
  gui.drain();
  EXPECT_EQ(loop.Disconnects, 0);
  EXPECT_TRUE(loop.Errors.empty()) << loop.Errors.front();
  // The server heard the keep-alives on the receive link while the request link waited.
  const Recording r = server.Recorded();
  EXPECT_GE(std::count_if(r.Packets.begin(), r.Packets.end(),
                          [](auto& p) { return p.Kind == client::pkKeepAlive && p.Mode == client::lmReceiveOnly; }),
            10);
}

}  // namespace
}  // namespace testserver
