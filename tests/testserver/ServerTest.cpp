// The stand-in server driven through the client's own transport and codec on loopback: logins,
// sessions, polls, the version request, request handlers, pushed events and every fault knob.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/UQPacket.h"
#include "client/UQPacketIo.h"
#include "client/USarvelTCPConnection.h"
#include "testserver/Server.h"
#include "tests/common/ProcessCounts.h"
#include "resources/ClientStrings.h"

namespace testserver {
namespace {

using namespace std::chrono_literals;
using client::PQPacket;
using client::TSessionGUID;
using Bytes = std::vector<uint8_t>;

// The upper bound for every wait on the server.
constexpr auto kWait = 10s;

// The 16 GUID bytes count up from seed, so different seeds give different sessions.
TSessionGUID Guid(uint8_t seed) {
  TSessionGUID g;
  for (int i = 0; i < 16; ++i) g[i] = static_cast<uint8_t>(seed + i);
  return g;
}

// One client link: a connection from the TCP factory and the codec's send and receive.
class TestLink : public client::TLinkActivity {
 public:
  explicit TestLink(uint16_t port) {
    client::TSarvelTCPClientConnectionFactory factory;
    factory.SetPort(port);
    connection.reset(factory.CreateConnection());
    EXPECT_NE(connection, nullptr) << factory.LastError();
    // This client name goes out as the sender name of every packet; the poll test finds it in the
    // server's recording.
    builder.SetClientName("Учёт времени");
  }

  void NoteSend() override {}
  void NoteReceipt() override {}
  void PostError(const std::string& text) override { errors.push_back(text); }

  // Routes are pushed in the order given.
  bool Send(int32_t kind, const Bytes& payload = {}, std::vector<uint32_t> routes = {}) {
    auto packet = builder.BuildPacket(kind, payload);
    for (uint32_t r : routes) client::PushRoute(*packet, r);
    return client::SendPacket(*connection, *packet, *this);
  }
  // Gives nullptr when the receive fails, with the reason posted to errors.
  PQPacket Receive() {
    PQPacket packet;
    client::ReceivePacket(*connection, packet, *this);
    return packet;
  }
  PQPacket Login(uint8_t mode, const TSessionGUID& guid, const std::string& password) {
    const auto payload = client::BuildLoginPayload(mode, 4, guid, password);
    if (!Send(client::pkLogin, Bytes(payload.begin(), payload.end()))) return nullptr;
    return Receive();
  }
  // Either login reply kind counts, but only with final 0xFF; a refused login comes back with
  // final 0.
  static bool Accepted(const PQPacket& reply) {
    return reply && (reply->Kind() == client::pkLoginReply || reply->Kind() == client::pkLoginReplyAlt) &&
           reply->Final() == 0xFF;
  }

  client::TQPacketBuilder builder;
  std::unique_ptr<client::TSarvelAbstractConnection> connection;
  std::vector<std::string> errors;
};

class ServerTest : public ::testing::Test {
 protected:
  // Every fixture server requires this password, and LoggedIn sends it.
  void SetUp() override {
    ServerOptions options;
    options.Password = "пароль";
    server = std::make_unique<Server>(options);
    ASSERT_TRUE(server->Start()) << server->LastError();
    ASSERT_NE(server->Port(), 0);
  }

  // A request link that has logged in.
  std::unique_ptr<TestLink> LoggedIn(uint8_t mode = 0, const TSessionGUID& guid = Guid(1)) {
    auto link = std::make_unique<TestLink>(server->Port());
    EXPECT_TRUE(TestLink::Accepted(link->Login(mode, guid, "пароль")));
    return link;
  }

  std::unique_ptr<Server> server;
};

TEST_F(ServerTest, LoginAcceptedGroupsTheLinkIntoItsSession) {
  TestLink link(server->Port());
  PQPacket reply = link.Login(0, Guid(1), "пароль");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkLoginReply);
  EXPECT_EQ(reply->Final(), 0xFF);
  // The login reply carries no route, and the recording shows the GUID, mode, client type 4 and
  // password as sent.
  EXPECT_EQ(reply->RouteCount(), 0u);

  const Recording r = server->Recorded();
  ASSERT_EQ(r.Logins.size(), 1u);
  EXPECT_EQ(r.Logins[0].Guid, Guid(1));
  EXPECT_EQ(r.Logins[0].Mode, 0);
  EXPECT_EQ(r.Logins[0].ClientType, 4);
  EXPECT_EQ(r.Logins[0].Password, "пароль");
  EXPECT_TRUE(r.Logins[0].Accepted);
  EXPECT_EQ(server->Sessions(), std::vector<TSessionGUID>{Guid(1)});

  // A second link of the same activation joins the session; another GUID makes another one.
  auto second = LoggedIn(2, Guid(1));
  auto other = LoggedIn(0, Guid(50));
  EXPECT_EQ(server->Sessions().size(), 2u);
}

TEST_F(ServerTest, LoginRefused) {
  {
    TestLink link(server->Port());
    PQPacket reply = link.Login(0, Guid(1), "неверный");
    ASSERT_NE(reply, nullptr);
    EXPECT_FALSE(TestLink::Accepted(reply));
    EXPECT_EQ(reply->Final(), 0);
    // The server drops a refused link.
    EXPECT_EQ(link.Receive(), nullptr);
    EXPECT_EQ(link.errors.back(), std::string(res::kTransportPeerClosed));
  }
  {
    Faults faults;
    faults.RefuseLogin = true;
    server->SetFaults(faults);
    TestLink link(server->Port());
    EXPECT_FALSE(TestLink::Accepted(link.Login(0, Guid(1), "пароль")));
  }
  EXPECT_TRUE(server->Sessions().empty());
  const Recording r = server->Recorded();
  ASSERT_EQ(r.Logins.size(), 2u);
  EXPECT_FALSE(r.Logins[0].Accepted);
  EXPECT_FALSE(r.Logins[1].Accepted);
}

TEST(ServerLogin, PasswordLongerThanNineBytesMatchesOnItsFirstNine) {
  ServerOptions options;
  options.Password = "0123456789AB";
  Server server(options);
  ASSERT_TRUE(server.Start());
  TestLink link(server.Port());
  // Only the first nine bytes, "012345678", are compared, so the differing rest does not matter.
  EXPECT_TRUE(TestLink::Accepted(link.Login(0, Guid(1), "012345678-other")));
}

TEST_F(ServerTest, VersionRequestIsAnsweredWithTheRouteEchoed) {
  auto link = LoggedIn();
  ASSERT_TRUE(link->Send(client::pkServerVersion, {}, {0xCAFE}));
  PQPacket reply = link->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkServerVersionReply);
  // The default version payload. After SetVersion({1, 3, 2, 300}) it becomes 1, 3, 2 and then 300
  // as the little-endian pair 2C 01.
  EXPECT_EQ(Bytes(reply->Payload().begin(), reply->Payload().end()), (Bytes{0, 1, 0, 31, 0}));
  EXPECT_EQ(reply->RouteCount(), 1u);
  EXPECT_EQ(client::TopRoute(*reply), 0xCAFEu);
  EXPECT_EQ(reply->SenderName(), "Server");

  server->SetVersion({1, 3, 2, 300});
  // Two routes come back in the same order they were sent.
  ASSERT_TRUE(link->Send(client::pkServerVersion, {}, {7, 8}));
  reply = link->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(Bytes(reply->Payload().begin(), reply->Payload().end()), (Bytes{1, 3, 2, 0x2C, 0x01}));
  EXPECT_EQ(reply->RouteCount(), 2u);
  EXPECT_EQ(reply->Route(0), 7u);
  EXPECT_EQ(reply->Route(1), 8u);
}

TEST_F(ServerTest, PollAndKeepAliveAreAnsweredByNoMore) {
  auto link = LoggedIn();
  // Both kinds are answered with an unrouted pkNoMore, and both are recorded with the client's
  // sender name.
  for (int32_t kind : {client::pkPoll, client::pkKeepAlive}) {
    ASSERT_TRUE(link->Send(kind));
    PQPacket reply = link->Receive();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Kind(), client::pkNoMore);
    EXPECT_EQ(reply->RouteCount(), 0u);
  }
  const Recording r = server->Recorded();
  ASSERT_EQ(r.Packets.size(), 2u);
  EXPECT_EQ(r.Packets[0].Kind, client::pkPoll);
  EXPECT_EQ(r.Packets[0].SenderName, "Учёт времени");
  EXPECT_EQ(r.Packets[1].Kind, client::pkKeepAlive);
}

TEST_F(ServerTest, RequestLinkGetsOneReplyPerRequestAndPollsForTheRest) {
  // The handler returns three replies. The first is written at once and each poll fetches the
  // next, so the poll after the last gets pkNoMore (268). Every reply from the handler carries
  // route 42.
  server->SetRequestHandler(client::pkQuery, [](const Request& request) {
    std::vector<client::TQPacket> replies;
    replies.push_back(MakeReply(client::pkQueryHeader, request.Packet.Payload()));
    replies.push_back(MakeReply(client::pkQueryData, Bytes{9}));
    replies.push_back(MakeReply(client::pkQueryDone));
    return replies;
  });
  auto link = LoggedIn();
  ASSERT_TRUE(link->Send(client::pkQuery, {1, 2}, {42}));
  std::vector<int32_t> kinds;
  for (PQPacket reply = link->Receive(); reply; reply = link->Receive()) {
    kinds.push_back(reply->Kind());
    if (reply->Kind() == client::pkNoMore) break;
    EXPECT_EQ(client::TopRoute(*reply), 42u);
    ASSERT_TRUE(link->Send(client::pkPoll));
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{133, 134, 135, 268}));
  const Recording r = server->Recorded();
  ASSERT_FALSE(r.Packets.empty());
  EXPECT_EQ(r.Packets[0].Payload, (Bytes{1, 2}));
  EXPECT_EQ(r.Packets[0].Route, std::vector<uint32_t>{42});
}

// No handler is set for pkQuery here, and the one for 77 throws. Both get pkQueryError with the
// route. The payload's first byte plus 4 equals its size, a four-byte length and then the text.
TEST_F(ServerTest, UnhandledOrFailingRequestGetsAnErrorReply) {
  server->SetRequestHandler(77, [](const Request&) -> std::vector<client::TQPacket> {
    throw std::runtime_error("broken");
  });
  auto link = LoggedIn();
  for (int32_t kind : {client::pkQuery, 77}) {
    ASSERT_TRUE(link->Send(kind, {}, {3}));
    PQPacket reply = link->Receive();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Kind(), client::pkQueryError);
    EXPECT_EQ(client::TopRoute(*reply), 3u);
    ASSERT_GE(reply->PayloadSize(), 4u);
    EXPECT_EQ(reply->Payload()[0] + 4u, reply->PayloadSize());
  }
  // The link still serves.
  ASSERT_TRUE(link->Send(client::pkPoll));
  PQPacket reply = link->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkNoMore);
}

TEST_F(ServerTest, EventsGoThroughAReceiveLinkOrWaitForAPoll) {
  // This first link logs in with mode 0. Links of mode 2 and mode 1 are added further down.
  auto request = LoggedIn(0, Guid(1));
  // No receive link yet: the event waits for the next poll.
  EXPECT_TRUE(server->PushEvent(Guid(1), client::evDBParamsChanged, {5, 6}));
  ASSERT_TRUE(request->Send(client::pkPoll));
  PQPacket event = request->Receive();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Kind(), client::evDBParamsChanged);
  EXPECT_EQ(event->RouteCount(), 0u);
  EXPECT_EQ(Bytes(event->Payload().begin(), event->Payload().end()), (Bytes{5, 6}));

  // With a receive link the event is pushed at once, and replies to a send-only link go there.
  auto receiver = LoggedIn(2, Guid(1));
  auto sender = LoggedIn(1, Guid(1));
  EXPECT_TRUE(server->PushEvent(Guid(1)));
  event = receiver->Receive();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Kind(), client::evDBParamsChanged);
  EXPECT_EQ(event->RouteCount(), 0u);

  ASSERT_TRUE(sender->Send(client::pkServerVersion, {}, {11}));
  PQPacket reply = receiver->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkServerVersionReply);
  EXPECT_EQ(client::TopRoute(*reply), 11u);

  // An unknown session gets false.
  EXPECT_FALSE(server->PushEvent(Guid(99)));
}

// A logout gets no reply. The link is closed, its session is removed because it was the only link,
// and only the logout is recorded.
TEST_F(ServerTest, LogoutEndsTheLinkAndTheLastLinkEndsTheSession) {
  auto link = LoggedIn();
  ASSERT_TRUE(link->Send(client::pkLogout));
  EXPECT_EQ(link->Receive(), nullptr);  // no reply: the server closes the link
  EXPECT_EQ(link->errors.back(), std::string(res::kTransportPeerClosed));
  EXPECT_TRUE(server->Sessions().empty());
  const Recording r = server->Recorded();
  ASSERT_EQ(r.Packets.size(), 1u);
  EXPECT_EQ(r.Packets[0].Kind, client::pkLogout);
}

TEST_F(ServerTest, MalformedClientStreamDropsOnlyThatLink) {
  auto good = LoggedIn();
  {
    TestLink bad(server->Port());
    // Twelve header bytes that do not start a valid packet; the server closes this link only.
    const uint8_t header[12] = {100, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    ASSERT_EQ(bad.connection->Write(header, 12), 12);
    EXPECT_EQ(bad.Receive(), nullptr);
    EXPECT_EQ(bad.errors.back(), std::string(res::kTransportPeerClosed));
  }
  ASSERT_TRUE(good->Send(client::pkPoll));
  PQPacket reply = good->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkNoMore);
}

// ---------------------------------------------------------------------------------------------

struct FaultCase {
  const char* name;
  Faults faults;
  // The error text the client's receive should post, or nullptr when the packet should arrive.
  const char* error;  // posted by the client's receive; nullptr: the packet arrives
};

// A captureless lambda converts to this function pointer, so each case can set its one knob
// inline.
Faults With(void (*set)(Faults&)) {
  Faults f;
  set(f);
  return f;
}

class ServerFaults : public ServerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ServerFaults, ClientSeesTheExpectedError) {
  const FaultCase& c = GetParam();
  // The link logs in before the faults are set, so only the version reply is affected. A failing
  // case must post exactly one error.
  auto link = LoggedIn();
  server->SetFaults(c.faults);
  ASSERT_TRUE(link->Send(client::pkServerVersion, {}, {1}));
  PQPacket reply = link->Receive();
  if (c.error == nullptr) {
    ASSERT_NE(reply, nullptr) << (link->errors.empty() ? "" : link->errors.back());
    EXPECT_EQ(reply->Kind(), client::pkServerVersionReply);
  } else {
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(link->errors, std::vector<std::string>{c.error});
  }
}

// These strings live for the whole program, so the c_str pointers kept in the case table stay
// valid.
const std::string kLength(res::kPacketLengthError);
const std::string kChecksum(res::kPacketChecksumError);
const std::string kPeerClosed = std::string(res::kTransportPeerClosed);

INSTANTIATE_TEST_SUITE_P(
    Knobs, ServerFaults,
    ::testing::Values(
        FaultCase{"None", {}, nullptr},
        FaultCase{"CorruptCheck", With([](Faults& f) { f.CorruptCheck = true; }), kLength.c_str()},
        FaultCase{"CorruptChecksum", With([](Faults& f) { f.CorruptChecksum = true; }), kChecksum.c_str()},
        FaultCase{"SizeTooLarge", With([](Faults& f) { f.HostileSize = 16 * 1024 * 1024 + 1; }), kLength.c_str()},
        FaultCase{"SizeTooSmall", With([](Faults& f) { f.HostileSize = 20; }), kLength.c_str()},
        FaultCase{"RouteCountSix", With([](Faults& f) { f.HostileRouteCount = 6; }), kLength.c_str()},
        FaultCase{"CloseMidHeader", With([](Faults& f) { f.CloseAfterBytes = 30; }), kPeerClosed.c_str()},
        FaultCase{"CloseMidPayload", With([](Faults& f) { f.CloseAfterBytes = 68; }), kPeerClosed.c_str()},
        FaultCase{"CloseAtOnce", With([](Faults& f) { f.CloseAfterBytes = 0; }), kPeerClosed.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, HostileSenderNameLengthIsClampedByTheClient) {
  auto link = LoggedIn();
  Faults faults;
  faults.HostileSenderNameLength = 255;
  server->SetFaults(faults);
  ASSERT_TRUE(link->Send(client::pkPoll));
  PQPacket reply = link->Receive();
  ASSERT_NE(reply, nullptr);
  // The sender-name length byte says 255, but the client reads only 21 bytes, which start with the
  // server's "Server".
  EXPECT_EQ(reply->Data()[client::packet_offset::SenderName], 255);
  EXPECT_EQ(reply->SenderName().size(), 21u);
  EXPECT_EQ(reply->SenderName().substr(0, 6), "Server");
}

TEST_F(ServerTest, SilentServerReadsButNeverAnswers) {
  auto link = LoggedIn();
  const uint32_t before = link->connection->BytesReceived();
  Faults faults;
  faults.Silent = true;
  server->SetFaults(faults);
  ASSERT_TRUE(link->Send(client::pkPoll));
  ASSERT_TRUE(link->Send(client::pkServerVersion, {}, {1}));
  // Waits until both packets are recorded, or until kWait runs out.
  ASSERT_TRUE(server->WaitUntil([](const Recording& r) { return r.Packets.size() == 2; }, kWait));
  // Requests are served in order on a link, so once both are recorded and the server is
  // stopped, every answer it might have written would be in the socket before its close.
  server->Stop();
  EXPECT_EQ(link->Receive(), nullptr);
  EXPECT_EQ(link->errors.back(), kPeerClosed);
  // Not one byte arrived after the faults were set.
  EXPECT_EQ(link->connection->BytesReceived(), before);
}

TEST_F(ServerTest, StopEndsEveryLinkAndCanBeRepeated) {
  auto first = LoggedIn(0, Guid(1));
  auto second = LoggedIn(2, Guid(1));
  server->Stop();
  // A second Stop is accepted. Both links then see the close, and no session remains.
  server->Stop();
  EXPECT_EQ(first->Receive(), nullptr);
  EXPECT_EQ(second->Receive(), nullptr);
  EXPECT_TRUE(server->Sessions().empty());
}

}  // namespace
}  // namespace testserver

namespace testserver {
namespace {

// What a link reads next, within a time bound: true when the server closed it (peer close).
bool ClosedByServer(TestLink& link) {
  // The read runs on another thread so that a link left open cannot hang the test. On time-out the
  // connection is closed, which ends the read; the future's destructor waits for the task, so it
  // has to end before this returns.
  auto reading = std::async(std::launch::async, [&] { return link.Receive(); });
  if (reading.wait_for(kWait) != std::future_status::ready) {
    link.connection->Close();  // unblocks the read so the test can end
    return false;
  }
  // Only a null packet whose last posted error is kTransportPeerClosed counts as a close by the
  // server.
  return reading.get() == nullptr && !link.errors.empty() && link.errors.back() == std::string(res::kTransportPeerClosed);
}

// Long enough that no login time-out closes a link while a test waits for it.
ServerOptions PatientOptions() {
  ServerOptions options;
  options.LoginTimeout = std::chrono::minutes(10);
  return options;
}

TEST(ServerLinks, BeforeLoginNothingLargerThanALoginIsRead) {
  Server server(PatientOptions());
  ASSERT_TRUE(server.Start());
  auto good = std::make_unique<TestLink>(server.Port());
  EXPECT_TRUE(TestLink::Accepted(good->Login(0, Guid(1), "")));
  for (uint32_t size : {client::kMaxPacketSize, 66u + 28u + 1u}) {
    SCOPED_TRACE(size);
    TestLink bad(server.Port());
    // Only the twelve bytes the server reads before it decides: the close is then a clean one.
    Bytes header;
    // The three little-endian words are size, 0 and size + kPacketCheckOffset. Both sizes must be
    // refused before login.
    for (uint32_t v : {size, 0u, size + client::kPacketCheckOffset})
      for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(v >> (8 * i)));
    ASSERT_EQ(bad.connection->Write(header.data(), 12), 12);
    EXPECT_TRUE(ClosedByServer(bad));
  }
  // A logged-in link may send large packets.
  ASSERT_TRUE(good->Send(client::pkServerVersion, Bytes(100000, 1), {5}));
  PQPacket reply = good->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkServerVersionReply);
}

// With a 200 ms limit, the idle link is closed. The link that logged in stays served past that
// time, and only its login is recorded.
TEST(ServerLinks, ALinkThatDoesNotLogInInTimeIsClosed) {
  ServerOptions options;
  options.LoginTimeout = std::chrono::milliseconds(200);
  Server server(options);
  ASSERT_TRUE(server.Start());
  auto early = std::make_unique<TestLink>(server.Port());
  EXPECT_TRUE(TestLink::Accepted(early->Login(0, Guid(1), "")));
  TestLink idle(server.Port());
  EXPECT_TRUE(ClosedByServer(idle));
  // The link that logged in is older than the time allowed and still served.
  ASSERT_TRUE(early->Send(client::pkPoll));
  PQPacket reply = early->Receive();
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->Kind(), client::pkNoMore);
  EXPECT_EQ(server.Recorded().Logins.size(), 1u);
}

// With two links allowed, a third connection is closed. After the logout, new links are tried
// until one logs in or kWait runs out, since the slot may not be free yet when the close is seen.
TEST(ServerLinks, LinksBeyondTheCapAreRefused) {
  ServerOptions options = PatientOptions();
  options.MaxLinks = 2;
  Server server(options);
  ASSERT_TRUE(server.Start());
  auto first = std::make_unique<TestLink>(server.Port());
  auto second = std::make_unique<TestLink>(server.Port());
  EXPECT_TRUE(TestLink::Accepted(first->Login(0, Guid(1), "")));
  EXPECT_TRUE(TestLink::Accepted(second->Login(2, Guid(1), "")));
  {
    TestLink refused(server.Port());
    EXPECT_TRUE(ClosedByServer(refused));
  }
  ASSERT_TRUE(first->Send(client::pkPoll));
  ASSERT_NE(first->Receive(), nullptr);
  // A link that ended makes room again.
  ASSERT_TRUE(second->Send(client::pkLogout));
  EXPECT_EQ(second->Receive(), nullptr);
  bool accepted = false;
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!accepted && std::chrono::steady_clock::now() < deadline) {
    TestLink again(server.Port());
    accepted = TestLink::Accepted(again.Login(0, Guid(2), ""));
  }
  EXPECT_TRUE(accepted);
}

// Thread and descriptor counts are taken before twenty links log in with distinct GUIDs. All are
// destroyed at the end of the block. Settles must see both counts return to the starting values
// with no further connection.
TEST(ServerLinks, AFinishedLinkLetsItsThreadAndDescriptorGoAtOnce) {
  Server server;
  ASSERT_TRUE(server.Start());
  const size_t threads = testcommon::Threads();
  const size_t fds = testcommon::Descriptors();
  {
    std::vector<std::unique_ptr<TestLink>> links;
    for (uint8_t i = 0; i < 20; ++i) {
      links.push_back(std::make_unique<TestLink>(server.Port()));
      EXPECT_TRUE(TestLink::Accepted(links.back()->Login(0, Guid(i), "")));
    }
  }
  // No new connection comes to trigger anything: the server alone lets them go.
  EXPECT_TRUE(testcommon::Settles(threads, fds)) << "threads " << threads << " -> " << testcommon::Threads()
                                                 << ", descriptors " << fds << " -> " << testcommon::Descriptors();
}

}  // namespace
}  // namespace testserver
