// Commands that wait for routed replies and event components, against the scripted server.
#include <gtest/gtest.h>

#include <future>

#include "client/UQCommand.h"
#include "client/UQTable.h"
#include "platform/Cp1251.h"
#include "platform/Dispatcher.h"
#include "tests/client/ClientTestSupport.h"

using namespace client;
using namespace clienttest;

namespace {

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    client->SetTiming({std::chrono::milliseconds(20), std::chrono::milliseconds(2)});
    client->SetConnectionFactory(&server);
    client->SetClientType(TClientType::WorkTimes);
    client->SetTimeControlOut(0);
    client->SetTimeControlIn(0);
  }

  bool Connect() {
    client->SetActive(true);
    return gui.drainUntil([&] { return client->Connected() && server.Count(pkLogin) >= 2; }, 10s);
  }

  platform::ManualDispatcher gui;
  ScriptedServer server;  // outlives the client
  std::unique_ptr<TQClient> client = std::make_unique<TQClient>(gui);
};

}  // namespace

TEST_F(CommandTest, ExecuteWithoutAConnectedClientReturnsNoneAndSendsNothing) {
  TQCommand command;
  EXPECT_EQ(command.Execute(pkServerVersion), nullptr);  // no client
  command.SetQClient(client.get());
  EXPECT_EQ(command.Execute(pkServerVersion), nullptr);  // inactive
  EXPECT_FALSE(command.Waiting());
  EXPECT_EQ(server.Count(pkServerVersion), 0);
}

TEST_F(CommandTest, ExecuteReturnsTheRoutedReply) {
  ASSERT_TRUE(Connect());
  TQCommand command;
  command.SetQClient(client.get());
  const uint8_t payload[] = {1, 2, 3};
  PQPacket reply = command.Execute(pkServerVersion, sizeof payload, payload);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), pkServerVersionReply);
  EXPECT_EQ(reply->RouteCount(), 0u);
  EXPECT_FALSE(command.Waiting());
  auto log = server.Log();
  auto sent = std::find_if(log.begin(), log.end(), [](auto& r) { return r.kind == pkServerVersion; });
  ASSERT_NE(sent, log.end());
  EXPECT_EQ(sent->routeCount, 1u);
  EXPECT_EQ(sent->route, command.Reference());
}

TEST_F(CommandTest, ADropWhileWaitingReturnsNone) {
  server.holdReplies = true;
  ASSERT_TRUE(Connect());
  TQCommand command;
  command.SetQClient(client.get());
  auto waiting = std::async(std::launch::async, [&] { return command.Execute(pkServerVersion); });
  ASSERT_TRUE(server.WaitCount(pkServerVersion, 1));
  server.DropAll();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), nullptr);
  server.ReleaseHeld();
}

TEST_F(CommandTest, StrayResultsNeitherEndNorAnswerTheNextExecute) {
  ASSERT_TRUE(Connect());
  TQCommand command;
  command.SetQClient(client.get());
  // A release and a late reply while nobody waits: both are dropped.
  command.SetResult(nullptr);
  command.SetResult(client->BuildPacket(pkQueryError));
  PQPacket reply = command.Execute(pkServerVersion);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), pkServerVersionReply);
  // A release after the answer came does not overwrite it: the next call gets its own reply.
  command.SetResult(nullptr);
  reply = command.Execute(pkServerVersion);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), pkServerVersionReply);
}

TEST_F(CommandTest, DestroyingTheDBCommandClearsItFromItsTables) {
  TQTable table;
  {
    TQDBCommand command;
    table.SetQDBCommand(&command);
    EXPECT_EQ(table.QDBCommand(), &command);
  }
  EXPECT_EQ(table.QDBCommand(), nullptr);
  table.Open();  // no command: stays closed, no exception
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.LastQueryEnd(), TQueryEnd::NotSent);
}

TEST_F(CommandTest, EventComponentsReceiveAPushedEventTenOnTheDispatcher) {
  TQEvent first, second;
  std::vector<std::pair<std::string, TQRecordEvent>> seen;
  const std::thread::id gui_thread = std::this_thread::get_id();
  bool onGuiThread = true;
  first.OnEventProc = [&](PQRecordEvent e) {
    onGuiThread = onGuiThread && std::this_thread::get_id() == gui_thread;
    seen.emplace_back("first", *e);
  };
  second.OnEventProc = [&](PQRecordEvent e) { seen.emplace_back("second", *e); };
  first.SetQClient(client.get());
  second.SetQClient(client.get());
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(server.WaitLog([](auto& log) {
    return std::any_of(log.begin(), log.end(), [](auto& r) { return r.mode == lmReceiveOnly; });
  }));
  ASSERT_TRUE(server.PushEvent(lmReceiveOnly, evDBParamsChanged, {7, 8}, platform::Utf8ToCp1251("Сервер")));
  ASSERT_TRUE(gui.drainUntil([&] { return seen.size() == 2; }, 10s));
  EXPECT_TRUE(onGuiThread);
  for (const auto& [who, e] : seen) {
    EXPECT_EQ(e.EventType, evDBParamsChanged) << who;
    EXPECT_EQ(e.SenderName, "Сервер") << who;
    EXPECT_EQ(e.Data, (std::vector<uint8_t>{7, 8})) << who;
  }
  EXPECT_EQ(seen[0].first, "first");
  EXPECT_EQ(seen[1].first, "second");
}

TEST_F(CommandTest, ARequestReleasedBeforeItIsPostedNeverLeaves) {
  ASSERT_TRUE(Connect());
  TQCommand command;
  command.SetQClient(client.get());
  bool dropped = false;
  // The drop lands after the request became current and before its packet is posted; the hook
  // returns once both links have logged in again, so the packet would find an idle link.
  command.OnBeforePost = [&] {
    if (dropped) return;
    dropped = true;
    server.DropAll();
    EXPECT_TRUE(server.WaitCount(pkLogin, 4));
    EXPECT_TRUE(gui.drainUntil([&] { return client->Connected(); }, 10s));
  };
  EXPECT_EQ(command.Execute(pkServerVersion), nullptr);
  ASSERT_TRUE(dropped);
  PQPacket reply = command.Execute(pkServerVersion);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), pkServerVersionReply);
  // Requests are answered in order on the request link: the released one never reached it.
  EXPECT_EQ(server.Count(pkServerVersion), 1);
}

TEST_F(CommandTest, OnlyTheFirstResultOfARequestCounts) {
  ASSERT_TRUE(Connect());
  TQCommand command;
  command.SetQClient(client.get());
  // A reply and then a release (or a second reply) for the request being made: the first stays.
  command.OnBeforePost = [&] {
    command.SetResult(client->BuildPacket(pkQueryDone));
    command.SetResult(nullptr);
    command.SetResult(client->BuildPacket(pkQueryError));
  };
  PQPacket reply = command.Execute(pkServerVersion);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), pkQueryDone);
  // The answered request was not sent afterwards.
  command.OnBeforePost = nullptr;
  ASSERT_NE(command.Execute(pkServerVersion), nullptr);
  EXPECT_EQ(server.Count(pkServerVersion), 1);
}
