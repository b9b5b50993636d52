// Queries through the protocol server over loopback: a bare socket logs in, sends kind 5 packets
// and reads the replies (the first one directly, the rest by polling, as a request link does).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

#include "client/UQPacket.h"
#include "platform/Cp1251.h"
#include "testserver/QueryHandler.h"

namespace testserver {
namespace {

using namespace platform;
using client::PQPacket;
using client::TQPacket;

// This route is pushed onto every query, and each reply must carry it back as its top route.
constexpr uint32_t kRoute = 0x1234;

// A bare TCP socket that uses only the client's packet builder and reader. The test therefore
// decides exactly which packets go out, including each poll.
class RawLink {
 public:
  explicit RawLink(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{10, 0};  // a broken server fails the test instead of hanging it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawLink() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connected() const { return connected_; }

  // Only queries carry the route; login and polls go out unrouted.
  bool Send(int32_t kind, std::span<const uint8_t> payload, bool routed) {
    PQPacket packet = client::BuildPacket(kind, payload, "test", 7);
    if (routed) client::PushRoute(*packet, kRoute);
    const auto& bytes = packet->Bytes();
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // Reads exactly as many bytes as the reader asks for until it has a whole packet. A closed or
  // timed-out socket (recv at or below 0) returns nullptr, and so does a reader error state.
  PQPacket Receive() {
    while (reader_.GetState() == client::TQPacketReader::State::NeedMore) {
      std::vector<uint8_t> buf(reader_.Needed());
      const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
      if (n <= 0) return nullptr;
      reader_.Feed(buf.data(), static_cast<size_t>(n));
    }
    if (reader_.GetState() != client::TQPacketReader::State::Ready) return nullptr;
    return reader_.TakePacket();
  }

  // Logs in with mode 0, client type 4 and an empty password. It counts as accepted only for
  // pkLoginReply with final 0xFF.
  bool Login() {
    const client::TSessionGUID guid{1, 2, 3};
    const auto payload = client::BuildLoginPayload(0, 4, guid, "");
    if (!Send(client::pkLogin, payload, false)) return false;
    PQPacket reply = Receive();
    return reply && reply->Kind() == client::pkLoginReply && reply->Final() == 0xFF;
  }

  // Sends one query and collects its replies up to the last one (a final row part, or a single
  // 135, -1 or -3), polling for those the server queues.
  std::vector<PQPacket> Query(const QueryRequest& request) {
    return QueryPayload(EncodeQueryRequest(request));
  }
  std::vector<PQPacket> QueryPayload(const std::string& payload) {
    std::vector<PQPacket> replies;
    if (!Send(client::pkQuery, std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()), true)) {
      return replies;
    }
    // A reply is the last one unless it is a header or a non-final data part. After each reply
    // that is not the last, a poll fetches the next queued one. A pkNoMore ends the loop and is
    // not kept, and the guard caps the loop at 1000 replies.
    for (int guard = 0; guard < 1000; ++guard) {
      PQPacket p = Receive();
      if (!p) break;
      if (p->Kind() == client::pkNoMore) break;
      EXPECT_EQ(client::TopRoute(*p), kRoute);
      const bool last = p->Kind() != pkQueryHeader && (p->Kind() != pkQueryData || p->Final() == 0xFF);
      replies.push_back(std::move(p));
      if (last) break;
      if (!Send(client::pkPoll, {}, false)) break;
    }
    return replies;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  client::TQPacketReader reader_;
};

std::string PayloadOf(const TQPacket& p) {
  return std::string(reinterpret_cast<const char*>(p.Payload().data()), p.PayloadSize());
}

// The fixture is an in-memory SQLite database with three Doors rows, the third with a null name.
// It is served by a started server, with one raw link that has logged in.
class QueryServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(engine.Open(":memory:", error)) << error;
    ASSERT_EQ(sqlite3_exec(engine.Handle(),
                           "CREATE TABLE Doors (\"Index\" INTEGER, Name VARCHAR(25));"
                           "INSERT INTO Doors VALUES (1, 'Проходная'), (2, 'Склад'), (3, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    InstallQueryHandler(server, engine);
    ASSERT_TRUE(server.Start()) << server.LastError();
    link = std::make_unique<RawLink>(server.Port());
    ASSERT_TRUE(link->Connected());
    ASSERT_TRUE(link->Login());
  }
  void TearDown() override {
    link.reset();
    server.Stop();
  }

  SqlEngine engine;  // outlives the server's threads
  Server server;
  std::unique_ptr<RawLink> link;
};

TEST_F(QueryServerTest, RowsArriveAsHeaderAndReorderedParts) {
  // Parts are 5 bytes long with no empty final part, and part 2 is sent before part 1.
  engine.SetPartOptions({5, false, {2, 1}});
  QueryRequest req;
  req.sql = "SELECT \"Index\", Name FROM Doors WHERE \"Index\" >= :From ORDER BY 1\r\n";
  QueryParam from;
  from.type = ftInteger;
  from.isNull = false;
  from.integer = 2;
  req.params.push_back(from);
  const auto replies = link->Query(req);

  // Records: {01 02 00 00 00 03 00 00 00 "Склад"} {01 03 00 00 00}: 19 bytes, 5 per part, sent
  // as 2, 1, 3, 4.
  ASSERT_EQ(replies.size(), 5u);
  EXPECT_EQ(replies[0]->Kind(), pkQueryHeader);
  EXPECT_EQ(PayloadOf(*replies[0]), std::string("\x02\0\0\0\x03\0\0\0\0\x05Index\x01\x19\0\0\0\x04Name", 25));
  std::vector<uint32_t> seqs;
  std::string parts[5];
  for (size_t i = 1; i < replies.size(); ++i) {
    EXPECT_EQ(replies[i]->Kind(), pkQueryData);
    seqs.push_back(replies[i]->Seq());
    EXPECT_EQ(replies[i]->Final(), i + 1 == replies.size() ? 0xFF : 0);
    parts[replies[i]->Seq()] = PayloadOf(*replies[i]);
  }
  EXPECT_EQ(seqs, (std::vector<uint32_t>{2, 1, 3, 4}));
  // Joining the parts in seq order rebuilds the stream. First comes bitmap 3 (both columns),
  // integer 2, length 5 and the 1251 name. Then comes bitmap 1 (only Index) and 3 for the row
  // whose name is null.
  EXPECT_EQ(parts[1] + parts[2] + parts[3] + parts[4],
            std::string("\x03\x02\0\0\0\x05\0\0\0", 9) + Utf8ToCp1251("Склад") + std::string("\x01\x03\0\0\0", 5));
}

// Each case sets the connect-failure knob first and must get exactly one reply. The INSERT gets
// pkQueryDone with no payload. The unknown table gets pkQueryError with length 19 (0x13, the size
// of SQLite's message) and the text. The knob gets pkDBConnectError.
TEST_F(QueryServerTest, ShortReplies) {
  struct Case {
    std::string sql;
    bool knob;
    int32_t kind;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"INSERT INTO Doors VALUES (4, \"Цех\")", false, pkQueryDone, ""},
      {"SELECT * FROM Nope", false, pkQueryError, std::string("\x13\0\0\0no such table: Nope", 23)},
      {"SELECT 1", true, pkDBConnectError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    engine.SetDBConnectFailure(c.knob);
    QueryRequest req;
    req.sql = c.sql;
    const auto replies = link->Query(req);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]->Kind(), c.kind);
    EXPECT_EQ(PayloadOf(*replies[0]), c.payload);
  }
  engine.SetDBConnectFailure(false);
  // A malformed payload is refused and the link goes on serving.
  const auto bad = link->QueryPayload(std::string("\xFF\xFF\xFF\xFFx", 5));
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0]->Kind(), pkQueryError);
  QueryRequest req;
  req.sql = "SELECT Name FROM Doors WHERE \"Index\" = 4";
  // The row from the first case is found. The reply is a header and one part holding bitmap 1, a
  // length of 3 and the name in 1251.
  const auto rows = link->Query(req);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(PayloadOf(*rows[1]), std::string("\x01\x03\0\0\0", 5) + Utf8ToCp1251("Цех"));
  // Five requests went out since SetUp, and the recorder must hold four.
  EXPECT_EQ(engine.Recorder().Count(), 4u);
}

}  // namespace
}  // namespace testserver
