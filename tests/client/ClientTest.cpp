#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "client/UQClient.h"
#include "platform/Cp1251.h"
#include "platform/Dispatcher.h"
#include "platform/TextFormat.h"
#include "tests/client/ClientTestSupport.h"
#include "resources/ClientStrings.h"

using namespace client;
using namespace clienttest;

namespace {

class ClientTest : public ::testing::Test {
 protected:
  ClientTest() {
    client->SetTiming({std::chrono::milliseconds(20), std::chrono::milliseconds(2)});
    client->SetConnectionFactory(&server);
    client->SetClientType(TClientType::WorkTimes);
    client->SetTimeControlOut(0);  // no keep-alives unless a test wants them
    client->SetTimeControlIn(0);
    client->OnConnect = [this](TQClient&) { notes.push_back("connect"); };
    client->OnDisconnect = [this](TQClient&) { notes.push_back("disconnect"); };
    client->OnError = [this](TQClient&, const std::string& text) { notes.push_back("error:" + text); };
  }

  bool DrainUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s) {
    return gui.drainUntil(pred, timeout);
  }
  // Polls the dispatcher's queue without running it, with a time bound.
  bool WaitPending(size_t atLeast, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (gui.pending() < atLeast) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  int CountNotes(const std::string& what) { return static_cast<int>(std::count(notes.begin(), notes.end(), what)); }
  bool WaitConnected() {
    return DrainUntil([&] { return client->Connected() && server.Count(pkLogin) >= 1; });
  }

  platform::ManualDispatcher gui;
  ScriptedServer server;  // outlives the client
  std::unique_ptr<TQClient> client = std::make_unique<TQClient>(gui);
  std::vector<std::string> notes;
};

TEST_F(ClientTest, PublishedDefaults) {
  TQClient fresh(gui);
  EXPECT_FALSE(fresh.Active());
  EXPECT_EQ(fresh.ConnectionFactory(), nullptr);
  EXPECT_TRUE(fresh.AsyncConnect());
  EXPECT_TRUE(fresh.DisconnectOnError());
  EXPECT_EQ(fresh.ClientName(), "");
  EXPECT_EQ(fresh.ClientType(), TClientType{0});
  EXPECT_EQ(fresh.PassWord(), "");
  EXPECT_EQ(fresh.MaxConnecion(), 2u);
  EXPECT_EQ(fresh.TimeControlOut(), 5);
  EXPECT_EQ(fresh.TimeControlIn(), 20);
  EXPECT_THROW(fresh.SetMaxConnecion(0), std::invalid_argument);
  EXPECT_THROW(fresh.SetMaxConnecion(65), std::invalid_argument);
  EXPECT_EQ(fresh.MaxConnecion(), 2u);
}

TEST_F(ClientTest, ActivationWithoutFactoryStartsNothing) {
  TQClient bare(gui);
  bare.SetActive(true);
  EXPECT_FALSE(bare.Active());
  EXPECT_EQ(gui.pending(), 0u);
}

TEST_F(ClientTest, SendQueueTakesHighestPriorityThenOldest) {
  // Inactive: nothing takes packets, so the queue keeps them all.
  const std::vector<std::pair<int32_t, uint8_t>> posted = {{1, 5}, {2, 9}, {3, 9}, {4, 1}, {5, 9}};
  for (auto [kind, priority] : posted) {
    auto packet = client->BuildPacket(kind);
    packet->SetQueuePriority(priority);
    client->PostPacket(std::move(packet));
  }
  std::vector<int32_t> order;
  while (auto packet = client->NextPacket()) order.push_back(packet->Kind());
  EXPECT_EQ(order, (std::vector<int32_t>{2, 3, 5, 1, 4}));
}

TEST_F(ClientTest, LinkModesFollowMaxConnecion) {
  const std::map<uint32_t, std::vector<uint8_t>> cases = {
      {1, {0}}, {2, {0, 2}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 2}}};
  for (const auto& [count, modes] : cases) {
    SCOPED_TRACE(count);
    ScriptedServer local;
    TQClient c(gui);
    c.SetTiming({20ms, 2ms});
    c.SetConnectionFactory(&local);
    c.SetClientType(TClientType::WorkTimes);
    c.SetPassWord("секрет");
    c.SetMaxConnecion(count);
    c.SetActive(true);
    ASSERT_TRUE(local.WaitCount(pkLogin, static_cast<int>(count)));
    std::vector<uint8_t> seen;
    std::set<client::TSessionGUID> guids;
    for (const auto& r : local.Log()) {
      if (r.kind != pkLogin) continue;
      seen.push_back(r.mode);
      guids.insert(r.login.Guid);
      EXPECT_EQ(r.login.ClientType, 4);
      EXPECT_EQ(r.login.Password1251, platform::Utf8ToCp1251("секрет"));
    }
    EXPECT_EQ(guids.size(), 1u);  // one session for every link of the activation
    std::sort(seen.begin(), seen.end());
    auto expected = modes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    c.SetActive(false);
    gui.drain();
  }
}

TEST_F(ClientTest, ClientNameIsCutToTwentyOneCharacters) {
  const std::string name = "Учёт рабочего времени 12";  // 24 characters, 1251 bytes each
  const std::string longer = name + "X";              // 25
  client->SetClientName(longer);
  EXPECT_EQ(client->ClientName(), std::string(platform::Utf8Left(longer, 21)));
  client->SetActive(true);
  ASSERT_TRUE(server.WaitCount(pkLogin, 2));
  for (const auto& r : server.Log())
    EXPECT_EQ(r.sender1251, platform::Utf8ToCp1251(platform::Utf8Left(longer, 21)));
}

TEST_F(ClientTest, RequestLinkPollsAfterEachReplyUntilNoMore) {
  server.eventsForPolls = 2;
  RecordingEvents events;
  events.SetQClient(client.get());
  RecordingCommand command;
  command.SetQClient(client.get());
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  ASSERT_TRUE(server.WaitLog([](auto& log) {
    return std::any_of(log.begin(), log.end(), [](auto& r) { return r.mode == 0 && r.kind == pkLogin; });
  }));
  command.Send();
  // Reply 142, then two polls answered with events, then a poll answered 268: then silence.
  ASSERT_TRUE(server.WaitCount(pkPoll, 3));
  // Every unrouted reply is broadcast, the closing 268 included.
  ASSERT_TRUE(DrainUntil([&] { return command.Replies() == 1 && events.events.size() == 3; }));
  std::vector<int32_t> onRequestLink;
  for (const auto& r : server.Log())
    if (r.mode == 0) onRequestLink.push_back(r.kind);
  EXPECT_EQ(onRequestLink, (std::vector<int32_t>{pkLogin, pkServerVersion, pkPoll, pkPoll, pkPoll}));
  {
    std::lock_guard lock(command.mutex);
    EXPECT_EQ(command.replies[0]->Kind(), pkServerVersionReply);
    EXPECT_EQ(command.replies[0]->RouteCount(), 0u);  // its own entry popped
  }
  EXPECT_EQ(events.events[0].EventType, evDBParamsChanged);
  EXPECT_EQ(events.events[1].EventType, evDBParamsChanged);
  EXPECT_EQ(events.events[2].EventType, pkNoMore);
  EXPECT_EQ(events.events[0].SenderName, "SERVER");
}

TEST_F(ClientTest, ReplyForADestroyedCommandArrivesAsUndeliveredEvent) {
  RecordingEvents first, second;
  first.SetQClient(client.get());
  second.SetQClient(client.get());
  auto command = std::make_unique<RecordingCommand>();
  command->SetQClient(client.get());
  const uint32_t ref = command->Reference();
  server.holdReplies = true;
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  command->Send();
  ASSERT_TRUE(server.WaitCount(pkServerVersion, 1));
  command.reset();
  server.ReleaseHeld();
  // The poll after it brings a 268 too: the undelivered reply comes first.
  ASSERT_TRUE(DrainUntil([&] { return !first.events.empty() && !second.events.empty(); }));
  for (auto* component : {&first, &second}) {
    const TQRecordEvent& e = component->events[0];
    EXPECT_EQ(e.EventType, evUndelivered);
    ASSERT_EQ(e.DataSize(), kPacketHeaderSize);  // the whole packet, header included
    auto whole = TQPacket::FromBytes(e.Data);
    EXPECT_EQ(whole.Kind(), pkServerVersionReply);
    EXPECT_EQ(whole.RouteCount(), 1u);
    EXPECT_EQ(whole.Route(0), ref);
  }
}

TEST_F(ClientTest, DeactivatingAConnectedClientLogsOutAndDisconnectsOnceAfterTheSetter) {
  client->SetActive(true);
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("connect") == 1 && server.Count(pkLogin) == 2; }));
  client->SetActive(false);
  EXPECT_FALSE(client->Active());
  EXPECT_FALSE(client->Connected());
  // Every link thread has ended, so all that will ever be posted is queued now: the disconnect
  // waits for the GUI thread, delivered after the setter rather than inside it.
  EXPECT_EQ(CountNotes("disconnect"), 0);
  EXPECT_EQ(gui.pending(), 1u);
  gui.drain();
  EXPECT_EQ(notes, (std::vector<std::string>{"connect", "disconnect"}));
  ASSERT_TRUE(server.WaitCount(pkLogout, 1));
  for (const auto& r : server.Log()) {
    if (r.kind == pkLogout) {
      EXPECT_EQ(r.mode, lmRequest);  // only the request link logs out
    }
  }
  EXPECT_EQ(server.Count(pkLogout), 1);
}

TEST_F(ClientTest, ChangingAConnectionSettingDeactivates) {
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  client->SetPassWord("другой");
  EXPECT_FALSE(client->Active());
  EXPECT_EQ(client->PassWord(), "другой");
  gui.drain();
  EXPECT_EQ(CountNotes("disconnect"), 1);
}

TEST_F(ClientTest, ANeverConnectedClientPostsNothingOnDeactivation) {
  server.refuseConnect = true;
  client->SetActive(true);
  EXPECT_TRUE(client->Active());
  client->SetActive(false);
  EXPECT_EQ(gui.pending(), 0u);
  EXPECT_TRUE(notes.empty());
}

TEST_F(ClientTest, SynchronousActivation) {
  client->SetAsyncConnect(false);
  client->SetActive(true);  // returns once connected
  EXPECT_TRUE(client->Active());
  EXPECT_TRUE(client->Connected());
  client->SetActive(false);

  // No server: the supervisor gives up at its third unconnected check.
  server.refuseConnect = true;
  RecordingCommand command;
  command.SetQClient(client.get());
  client->SetActive(true);
  EXPECT_FALSE(client->Active());
  EXPECT_FALSE(client->Connected());
  EXPECT_GE(command.Released(), 1);
}

TEST_F(ClientTest, KeepAliveAfterSilence) {
  client->SetTimeControlOut(1);
  client->SetMaxConnecion(1);
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  // More than one second without a send: the supervisor queues a keep-alive, the request link
  // sends it and reads the answer.
  EXPECT_TRUE(server.WaitCount(pkKeepAlive, 1, 10s));
  EXPECT_TRUE(client->Connected());
}

TEST_F(ClientTest, SilenceLongerThanTimeControlInDropsAllLinksAndTheyReconnect) {
  server.silent = true;
  client->SetTimeControlIn(1);
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("disconnect") == 1; }, 10s));
  // Both links log in again, under a new session.
  ASSERT_TRUE(server.WaitCount(pkLogin, 4));
  std::set<client::TSessionGUID> guids;
  for (const auto& r : server.Log())
    if (r.kind == pkLogin) guids.insert(r.login.Guid);
  EXPECT_EQ(guids.size(), 2u);
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("connect") == 2; }));
  // Our own closing of the links is no error for the user.
  for (const auto& n : notes) EXPECT_EQ(n.rfind("error:", 0), std::string::npos) << n;
}

TEST_F(ClientTest, AFailedSendPutsThePacketBackForTheNextConnection) {
  client->SetMaxConnecion(1);
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  // The server end goes away while the request link is idle: only the next write notices.
  server.DropAll();
  client->PostPacket(client->BuildPacket(pkServerVersion));
  ASSERT_TRUE(server.WaitLog([](auto& log) {
    return std::any_of(log.begin(), log.end(), [](auto& r) { return r.peer == 1 && r.kind == pkServerVersion; });
  }));
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("connect") == 2; }));
  EXPECT_EQ(CountNotes("disconnect"), 1);
  ASSERT_GE(notes.size(), 2u);
  EXPECT_EQ(notes[1].rfind("error:", 0), 0u);  // the write's error text, then the drop
  EXPECT_EQ(notes[2], "disconnect");
}

TEST_F(ClientTest, ADropReleasesWaitingCommandsAndDiscardsTheirQueuedRequests) {
  server.holdReplies = true;
  client->SetMaxConnecion(1);
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  RecordingCommand sent, queued, later;
  for (auto* c : {&sent, &queued, &later}) c->SetQClient(client.get());
  sent.Send();
  ASSERT_TRUE(server.WaitCount(pkServerVersion, 1));
  queued.Send();  // the request link waits for the held reply: this one stays queued
  server.DropAll();
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("disconnect") == 1; }));
  EXPECT_EQ(sent.Released(), 1);
  EXPECT_EQ(queued.Released(), 1);
  EXPECT_EQ(sent.Replies() + queued.Replies(), 0u);
  server.ReleaseHeld();
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("connect") == 2; }));
  later.Send();
  ASSERT_TRUE(DrainUntil([&] { return later.Replies() == 1; }));
  // The second connection carried the later request only: the released one never went out.
  for (const auto& r : server.Log()) {
    if (r.peer == 1 && r.kind == pkServerVersion) {
      EXPECT_EQ(r.route, later.Reference());
    }
  }
  EXPECT_EQ(queued.Replies(), 0u);
}

// A refused login says so before the drop it causes, so that a wrong password is not taken for
// a server that is not there.
TEST_F(ClientTest, RejectedLoginDropsWithItsOwnErrorText) {
  server.rejectLogin = true;
  client->SetMaxConnecion(1);
  client->SetActive(true);
  ASSERT_TRUE(server.WaitCount(pkLogin, 2));  // it keeps trying
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("disconnect") >= 1; }));
  EXPECT_TRUE(client->LoginRefused());
  client->SetActive(false);
  gui.drain();
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(notes[0], "connect");  // the connection came before the login
  EXPECT_EQ(notes[1], "error:" + std::string(res::kLoginRefused));
  EXPECT_EQ(notes[2], "disconnect");
  for (const auto& n : notes) {
    if (n.rfind("error:", 0) == 0) {
      EXPECT_EQ(n, notes[1]);
    }
  }

  // A new activation whose login is accepted forgets the refusal.
  server.rejectLogin = false;
  client->SetActive(true);
  ASSERT_TRUE(server.WaitCount(pkLogin, 3));
  ASSERT_TRUE(DrainUntil([&] { return client->Connected(); }));
  EXPECT_FALSE(client->LoginRefused());
}

TEST_F(ClientTest, EventsReachComponentsInOrderAndNeverAfterDestruction) {
  RecordingEvents kept;
  auto gone = std::make_unique<RecordingEvents>();
  kept.SetQClient(client.get());
  gone->SetQClient(client.get());
  client->SetActive(true);
  ASSERT_TRUE(server.WaitLog([](auto& log) {
    return std::any_of(log.begin(), log.end(), [](auto& r) { return r.mode == lmReceiveOnly; });
  }));
  for (uint8_t i = 1; i <= 20; ++i)
    ASSERT_TRUE(server.PushEvent(lmReceiveOnly, 40 + i, std::vector<uint8_t>(i, i), platform::Utf8ToCp1251("Сервер")));
  // Wait until the client has posted them all, without running any.
  ASSERT_TRUE(WaitPending(21));
  gone.reset();
  ASSERT_TRUE(DrainUntil([&] { return kept.events.size() == 20; }));
  for (uint8_t i = 1; i <= 20; ++i) {
    const auto& e = kept.events[i - 1];
    EXPECT_EQ(e.EventType, 40 + i);
    EXPECT_EQ(e.Data, std::vector<uint8_t>(i, i));
    EXPECT_EQ(e.SenderName, "Сервер");
  }
  // Destroying the client drops what it posted and what its deactivation posts.
  ASSERT_TRUE(server.PushEvent(lmReceiveOnly, 99, {}, "S"));
  ASSERT_TRUE(WaitPending(1));
  notes.clear();
  client.reset();
  gui.drain();
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(kept.events.size(), 21u);  // the event component itself is still alive
  EXPECT_EQ(kept.QClient(), nullptr);
}

TEST_F(ClientTest, AHangingConnectHoldsUpNeitherPostingNorDeactivation) {
  HangingFactory hanging;
  client->SetConnectionFactory(&hanging);
  client->SetActive(true);
  ASSERT_TRUE(hanging.WaitEntered());
  // The connect runs outside the client lock: these return at once.
  client->PostPacket(client->BuildPacket(pkServerVersion));
  EXPECT_FALSE(client->Connected());
  client->SetActive(false);  // cancels the connect instead of waiting for it
  EXPECT_FALSE(client->Active());
  EXPECT_EQ(gui.pending(), 0u);
}

TEST_F(ClientTest, WithoutDisconnectOnErrorOnlyTheFailingLinkReconnects) {
  client->SetDisconnectOnError(false);
  client->SetActive(true);
  ASSERT_TRUE(server.WaitCount(pkLogin, 2));
  server.DropMode(lmReceiveOnly);
  ASSERT_TRUE(server.WaitCount(pkLogin, 3));
  const auto log = server.Log();
  EXPECT_EQ(log.back().kind, pkLogin);
  EXPECT_EQ(log.back().mode, lmReceiveOnly);
  EXPECT_TRUE(client->Connected());
  // The request link stayed up and still answers.
  RecordingCommand command;
  command.SetQClient(client.get());
  command.Send();
  ASSERT_TRUE(DrainUntil([&] { return command.Replies() == 1; }));
  EXPECT_EQ(CountNotes("disconnect"), 0);
  EXPECT_EQ(CountNotes("connect"), 1);
}

}  // namespace

TEST_F(ClientTest, EventsWaitingForTheGuiAreBoundedAndTheDropIsReported) {
  struct Case {
    const char* what;
    TEventBacklogLimits limits;
    size_t payload;
    size_t delivered;  // of twelve
  };
  const Case cases[] = {
      {"by count", {5, 64u << 20}, 10, 5},
      // 16 KiB of data each: a fourth would pass 64 KiB with the records themselves.
      {"by bytes", {10000, 64u << 10}, 16u << 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer local;
    TQClient bounded(gui);
    bounded.SetTiming({20ms, 2ms});
    bounded.SetConnectionFactory(&local);
    bounded.SetTimeControlOut(0);
    bounded.SetTimeControlIn(0);
    bounded.SetEventBacklogLimits(c.limits);
    std::vector<std::string> seen;
    bounded.OnError = [&](TQClient&, const std::string& text) { seen.push_back("error:" + text); };
    bounded.OnDisconnect = [&](TQClient&) { seen.push_back("disconnect"); };
    RecordingEvents events;
    events.SetQClient(&bounded);
    bounded.SetActive(true);
    ASSERT_TRUE(local.WaitCount(pkLogin, 2));
    // The GUI thread dispatches nothing meanwhile, as when it is blocked in a query.
    for (int i = 0; i < 12; ++i)
      ASSERT_TRUE(local.PushEvent(lmReceiveOnly, 40 + i, std::vector<uint8_t>(c.payload, 1), "S"));
    // Closing the receive link after the events: once the links are back, every event before the
    // close has been handled.
    local.DropMode(lmReceiveOnly);
    ASSERT_TRUE(local.WaitCount(pkLogin, 4));
    gui.drain();
    ASSERT_EQ(events.events.size(), c.delivered);
    for (size_t i = 0; i < c.delivered; ++i) EXPECT_EQ(events.events[i].EventType, 40 + static_cast<int>(i));
    // One report for all that were dropped, behind the delivered ones; then the close.
    EXPECT_EQ(seen, (std::vector<std::string>{"error:" + platform::Format(res::kEventsDropped, {12 - c.delivered}),
                                              "error:" + std::string(res::kTransportPeerClosed), "disconnect"}));

    // Delivered events give their room back.
    ASSERT_TRUE(local.PushEvent(lmReceiveOnly, 99, {}, "S"));
    ASSERT_TRUE(gui.drainUntil([&] { return events.events.size() == c.delivered + 1; }, 10s));
    EXPECT_EQ(events.events.back().EventType, 99);
    bounded.SetActive(false);
    events.SetQClient(nullptr);
    gui.drain();
  }
}

TEST(EventBacklogText, IsTheProgramsOwn) {
  EXPECT_EQ(res::kEventsDropped, "Очередь событий сервера переполнена, пропущено событий: %d");
}

TEST_F(ClientTest, DeactivationIsNotHeldUpByAServerThatStoppedReading) {
  server.holdReplies = true;
  client->SetMaxConnecion(1);
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  // Two requests larger than the socket buffers: the server reads the first and then stops
  // reading, so the request link blocks in the second write, holding the write lock that the
  // logout needs.
  const std::vector<uint8_t> large(8u << 20, 7);
  client->PostPacket(client->BuildPacket(77, large.data(), large.size()));
  ASSERT_TRUE(server.WaitCount(77, 1));
  server.SetStopReading(true);
  client->PostPacket(client->BuildPacket(78, large.data(), large.size()));  // queued behind the reply
  server.ReleaseHeld();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (server.Unread() < 100000 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_GE(server.Unread(), 100000u);
  auto closing = std::async(std::launch::async, [&] { client->SetActive(false); });
  const bool returned = closing.wait_for(10s) == std::future_status::ready;
  server.SetStopReading(false);  // lets a stuck deactivation finish, so the test can end
  closing.wait();
  EXPECT_TRUE(returned) << "deactivation waited for a server that does not read";
  EXPECT_FALSE(client->Active());
}

TEST_F(ClientTest, LoginRepliesThatAreAccepted) {
  struct Case {
    int32_t kind;
    bool rejected;  // Final 0
    bool accepted;
  };
  const Case cases[] = {{pkLoginReply, false, true},
                        {pkLoginReplyAlt, false, true},
                        {pkLoginReplyAlt, true, false},
                        {pkNoMore, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << (c.rejected ? " Final 0" : " Final 0xFF"));
    ScriptedServer local;
    local.loginReplyKind = c.kind;
    local.rejectLogin = c.rejected;
    TQClient one(gui);
    one.SetTiming({20ms, 2ms});
    one.SetConnectionFactory(&local);
    one.SetMaxConnecion(1);
    one.SetTimeControlOut(0);
    one.SetTimeControlIn(0);
    int disconnects = 0;
    one.OnDisconnect = [&](TQClient&) { ++disconnects; };
    RecordingCommand command;
    command.SetQClient(&one);
    one.SetActive(true);
    if (c.accepted) {
      ASSERT_TRUE(local.WaitCount(pkLogin, 1));
      command.Send();
      ASSERT_TRUE(gui.drainUntil([&] { return command.Replies() == 1; }, 10s));
      EXPECT_EQ(disconnects, 0);
      EXPECT_EQ(local.Count(pkLogin), 1);
      EXPECT_FALSE(one.LoginRefused());
    } else {
      // Refused: the link goes down and logs in again; the request is never sent.
      ASSERT_TRUE(gui.drainUntil([&] { return disconnects >= 1 && local.Count(pkLogin) >= 2; }, 10s));
      EXPECT_EQ(local.Count(pkServerVersion), 0);
      EXPECT_TRUE(one.LoginRefused());
    }
    one.SetActive(false);
    command.SetQClient(nullptr);
    gui.drain();
  }
}

TEST_F(ClientTest, ActivationStartsWithAnEmptySendQueue) {
  client->SetMaxConnecion(1);
  // Posted while inactive: nobody can be waiting for these.
  client->PostPacket(client->BuildPacket(77));
  RecordingCommand stale;
  stale.SetQClient(client.get());
  stale.Send(78);
  client->SetActive(true);
  ASSERT_TRUE(WaitConnected());
  RecordingCommand command;
  command.SetQClient(client.get());
  command.Send();
  ASSERT_TRUE(DrainUntil([&] { return command.Replies() == 1; }));
  // The request link serves in order: anything queued before would have gone out first.
  EXPECT_EQ(server.Count(77), 0);
  EXPECT_EQ(server.Count(78), 0);
}

TEST_F(ClientTest, ANewConnectionIsNotDroppedForTheSilenceOfTheOldOne) {
  // A second of 200 ms, TimeControlIn 1; the server answers logins after 60 ms.
  client->SetTiming({10ms, 2ms, 200ms});
  client->SetTimeControlIn(1);
  client->SetMaxConnecion(1);
  server.refuseConnect = true;
  client->SetActive(true);
  // Unconnected for longer than TimeControlIn: nothing was received all that time.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 600ms) std::this_thread::sleep_for(10ms);
  server.loginReplyDelayMs = 60;
  server.refuseConnect = false;
  ASSERT_TRUE(server.WaitCount(pkLogin, 1));
  RecordingCommand command;
  command.SetQClient(client.get());
  ASSERT_TRUE(DrainUntil([&] { return client->Connected(); }));
  command.Send();
  ASSERT_TRUE(DrainUntil([&] { return command.Replies() == 1; }));
  EXPECT_EQ(CountNotes("disconnect"), 0);
  EXPECT_EQ(server.Count(pkLogin), 1);
}

TEST_F(ClientTest, NoLinkReconnectsWhileADropIsUnderWay) {
  // Three links (request, receive, send-only). The receive link fails and drops the client; the
  // request link waits for a reply and its close is held back, so the drop waits for it while the
  // send-only link, already down, finishes its pause. Were that link to reconnect now, the drop
  // would wait for it forever.
  server.holdReplies = true;
  client->SetMaxConnecion(3);
  client->SetActive(true);
  ASSERT_TRUE(server.WaitCount(pkLogin, 3));
  RecordingCommand command;
  command.SetQClient(client.get());
  command.Send();
  ASSERT_TRUE(server.WaitCount(pkServerVersion, 1));
  server.HoldCloses();
  server.DropMode(lmReceiveOnly);
  // Time enough for a send-only link that does not wait to log in again (it takes microseconds).
  server.WaitCount(pkLogin, 4, 300ms);
  server.ReleaseCloses();
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("disconnect") == 1; })) << "the drop never finished";
  EXPECT_EQ(command.Released(), 1);
  ASSERT_TRUE(DrainUntil([&] { return CountNotes("connect") == 2 && server.Count(pkLogin) == 6; }));
  // Every login after the drop belongs to the new session.
  const auto log = server.Log();
  std::set<client::TSessionGUID> late;
  for (size_t i = 3; i < log.size(); ++i)
    if (log[i].kind == pkLogin) late.insert(log[i].login.Guid);
  EXPECT_EQ(late.size(), 1u);
}
