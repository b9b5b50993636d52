// The TCP transport on loopback: whole reads and writes, peer and local close, connect failures,
// the bounded and cancellable connect, the error table and the factory enumerator.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/USarvelAbstracts.h"
#include "client/USarvelTCPConnection.h"
#include "tests/common/ProcessCounts.h"

namespace client {
namespace {

using namespace std::chrono_literals;

// A loopback listener on an ephemeral port.
class Listener {
 public:
  explicit Listener(int backlog = 8) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, backlog), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t Port() const { return port_; }
  int Accept() { return ::accept(fd_, nullptr, nullptr); }
  void CloseNow() {
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A connection made by the factory and the peer's end of it.
struct Pair {
  explicit Pair(Listener& listener) {
    TSarvelTCPClientConnectionFactory factory;
    factory.SetPort(listener.Port());
    client.reset(factory.CreateConnection());
    EXPECT_NE(client, nullptr) << factory.LastError();
    EXPECT_EQ(factory.LastError(), "");
    server = listener.Accept();
  }
  ~Pair() {
    if (server >= 0) ::close(server);
  }
  std::unique_ptr<TSarvelAbstractConnection> client;
  int server = -1;
};

TEST(TcpFactory, Defaults) {
  TSarvelTCPClientConnectionFactory factory;
  EXPECT_EQ(factory.Port(), 2001);
  EXPECT_EQ(factory.IPAddress(), "127.0.0.1");
  EXPECT_EQ(factory.PacketSize(), 8192);
  EXPECT_EQ(factory.Priority(), 0);
  EXPECT_EQ(factory.Enumerator(), nullptr);
  EXPECT_EQ(factory.LastError(), "");
  // A packet size that could never make progress is refused.
  EXPECT_FALSE(factory.SetPacketSize(0));
  EXPECT_FALSE(factory.SetPacketSize(-5));
  EXPECT_EQ(factory.PacketSize(), 8192);
}

TEST(TcpConnection, ReadCollectsPiecesAndWriteSendsEverything) {
  Listener listener;
  Pair pair(listener);
  ASSERT_TRUE(pair.client);

  auto reader = std::async(std::launch::async, [&] {
    char buffer[8] = {};
    const int32_t n = pair.client->Read(buffer, 8);
    return std::make_pair(n, std::string(buffer, 8));
  });
  ASSERT_EQ(::send(pair.server, "abc", 3, 0), 3);
  ASSERT_EQ(::send(pair.server, "defgh", 5, 0), 5);
  ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
  const auto [n, text] = reader.get();
  EXPECT_EQ(n, 8);
  EXPECT_EQ(text, "abcdefgh");
  EXPECT_EQ(pair.client->LastError(), "");
  EXPECT_EQ(pair.client->BytesReceived(), 8u);

  // More than one chunk of PacketSize, read back whole by the peer.
  auto* tcp = dynamic_cast<TSarvelTCPConnection*>(pair.client.get());
  ASSERT_NE(tcp, nullptr);
  EXPECT_FALSE(tcp->SetPacketSize(0));
  EXPECT_TRUE(tcp->SetPacketSize(1000));
  std::vector<char> data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  auto peer = std::async(std::launch::async, [&] {
    std::vector<char> got;
    char buffer[4096];
    while (got.size() < data.size()) {
      ssize_t k = ::recv(pair.server, buffer, sizeof buffer, 0);
      if (k <= 0) break;
      got.insert(got.end(), buffer, buffer + k);
    }
    return got;
  });
  EXPECT_EQ(pair.client->Write(data.data(), 20000), 20000);
  EXPECT_EQ(pair.client->LastError(), "");
  EXPECT_EQ(pair.client->BytesSent(), 20000u);
  ASSERT_EQ(peer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(peer.get(), data);
}

TEST(TcpConnection, WriteHandsOverChunksOfPacketSize) {
  // A packet socket keeps the boundary of every send, which shows the chunks.
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
  TSarvelTCPConnection connection(fds[0], 8192);
  std::vector<char> data(20000, 'x');
  EXPECT_EQ(connection.Write(data.data(), 20000), 20000);
  EXPECT_EQ(connection.LastError(), "");
  std::vector<ssize_t> chunks;
  std::vector<char> buffer(65536);
  for (int i = 0; i < 3; ++i) chunks.push_back(::recv(fds[1], buffer.data(), buffer.size(), 0));
  EXPECT_EQ(chunks, (std::vector<ssize_t>{8192, 8192, 3616}));
  ::close(fds[1]);
}

// A peer close has no code of its own; it reads as words, not as "LAN_ERROR 00000000".
TEST(TcpConnection, PeerCloseIsPutIntoWords) {
  Listener listener;
  Pair pair(listener);
  ASSERT_TRUE(pair.client);
  ::send(pair.server, "xy", 2, 0);
  ::close(pair.server);
  pair.server = -1;
  char buffer[4];
  EXPECT_EQ(pair.client->Read(buffer, 4), 0);
  EXPECT_EQ(pair.client->LastError(), "Сервер закрыл соединение");
  EXPECT_EQ(pair.client->BytesReceived(), 2u);
}

TEST(TcpConnection, CountOfZeroFails) {
  Listener listener;
  Pair pair(listener);
  ASSERT_TRUE(pair.client);
  char buffer[1];
  EXPECT_EQ(pair.client->Read(buffer, 0), 0);
  EXPECT_EQ(pair.client->LastError(), "Неправильный аргумент");
  EXPECT_EQ(pair.client->Write(buffer, 0), 0);
  EXPECT_EQ(pair.client->LastError(), "Неправильный аргумент");
}

TEST(TcpConnection, CloseFromAnotherThreadWakesABlockedRead) {
  Listener listener;
  Pair pair(listener);
  ASSERT_TRUE(pair.client);
  std::promise<pid_t> started;
  auto reader = std::async(std::launch::async, [&] {
    char buffer[16];
    started.set_value(::gettid());
    std::string error;
    const int32_t n = pair.client->Read(buffer, 16, error);
    return std::make_pair(n, error);
  });
  // Close only once the read is blocked in the socket: a Close before it would be a call on a
  // closed connection, which has its own text.
  ASSERT_TRUE(testcommon::BlocksIn(started.get_future().get(), SYS_recvfrom)) << "Read never blocked";
  pair.client->Close();
  ASSERT_EQ(reader.wait_for(10s), std::future_status::ready) << "Read stayed blocked after Close";
  const auto [n, error] = reader.get();
  EXPECT_EQ(n, 0);
  // Our own close, not the peer's: the interrupted-call text rather than the peer close's.
  EXPECT_EQ(error, "Прерванный вызов функции");

  // Closing again is harmless; the connection stays failed.
  pair.client->Close();
  auto* tcp = dynamic_cast<TSarvelTCPConnection*>(pair.client.get());
  EXPECT_EQ(tcp->Socket(), -1);
  char buffer[2];
  EXPECT_EQ(pair.client->Write(buffer, 2), -1);
  EXPECT_EQ(pair.client->LastError(), "Операция выполняется на несокете");
  // The peer sees the connection end.
  char peerBuffer[1];
  EXPECT_EQ(::recv(pair.server, peerBuffer, 1, 0), 0);
}

TEST(TcpConnection, ABoundedWriteGivesUpWhenThePeerStopsReading) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  TSarvelTCPConnection connection(fds[0], 8192);
  std::string error;
  EXPECT_EQ(connection.WriteWithin("logout", 6, 1s, error), 6);
  EXPECT_EQ(error, "");
  // The peer reads nothing: fill the buffers until a write would block.
  std::vector<char> block(65536, 'x');
  while (::send(fds[0], block.data(), block.size(), MSG_DONTWAIT) > 0) {
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(connection.WriteWithin(block.data(), 100, 200ms, error), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(error, "Тайм-аут соединения");
  EXPECT_EQ(connection.LastError(), "Тайм-аут соединения");
  ::close(fds[1]);
}

TEST(TcpFactory, UnknownHostAndRefusedPort) {
  // The names are answered by a lookup of the test's own, so the machine's resolver plays no part:
  // one name is unknown, the other stands for this machine.
  TSarvelTCPClientConnectionFactory factory;
  factory.SetNameLookup([](const std::string& host, uint32_t& address) {
    address = htonl(INADDR_LOOPBACK);
    return host == "server.example" ? 0 : 11001;
  });
  factory.SetIPAddress("nosuchhost.example");
  EXPECT_EQ(factory.CreateConnection(), nullptr);
  EXPECT_EQ(factory.LastError(), "Не найден хост: Не найден хост");

  uint16_t freePort;
  {
    Listener listener;
    freePort = listener.Port();
  }
  factory.SetIPAddress("127.0.0.1");
  factory.SetPort(freePort);
  EXPECT_EQ(factory.CreateConnection(), nullptr);
  EXPECT_EQ(factory.LastError(), "Соединение: Соединение отвергнуто");

  // A later success clears the text; a host name is looked up too.
  Listener listener;
  factory.SetPort(listener.Port());
  factory.SetIPAddress("server.example");
  std::unique_ptr<TSarvelAbstractConnection> connection(factory.CreateConnection());
  EXPECT_NE(connection, nullptr);
  EXPECT_EQ(factory.LastError(), "");
}

// Cancels until the attempt gives up, for at most ten seconds: a cancel that lands before the
// attempt has started is not meant for it. Returns what the attempt returned.
TSarvelAbstractConnection* CancelUntilGivenUp(TSarvelTCPClientConnectionFactory& factory,
                                              std::future<TSarvelAbstractConnection*>& attempt) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  do {
    factory.CancelConnect();
  } while (attempt.wait_for(50ms) != std::future_status::ready && std::chrono::steady_clock::now() < deadline);
  if (attempt.wait_for(0ms) != std::future_status::ready) {
    ADD_FAILURE() << "the attempt did not give up when cancelled";
    std::abort();  // the attempt's thread cannot be joined: end here rather than hang
  }
  return attempt.get();
}

TEST(TcpFactory, AHostNameLookupIsBoundedAndCancellable) {
  // A lookup that hangs, as one does when the name server does not answer.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
  };
  auto gate = std::make_shared<Gate>();
  struct Opener {
    std::shared_ptr<Gate> gate;
    ~Opener() {
      std::lock_guard lock(gate->mutex);
      gate->open = true;
      gate->changed.notify_all();
    }
  } opener{gate};
  TSarvelTCPClientConnectionFactory factory;
  factory.SetIPAddress("server.example");
  factory.SetNameLookup([gate](const std::string&, uint32_t&) {
    std::unique_lock lock(gate->mutex);
    ++gate->entered;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->open; });
    return 11001;
  });

  factory.SetConnectTimeoutMs(200);
  auto bounded = std::async(std::launch::async, [&] { return factory.CreateConnection(); });
  ASSERT_EQ(bounded.wait_for(10s), std::future_status::ready) << "the lookup held up the connect";
  EXPECT_EQ(bounded.get(), nullptr);
  EXPECT_EQ(factory.LastError(), "Не найден хост: Тайм-аут соединения");

  factory.SetConnectTimeoutMs(60000);
  auto cancelled = std::async(std::launch::async, [&] { return factory.CreateConnection(); });
  {
    std::unique_lock lock(gate->mutex);
    ASSERT_TRUE(gate->changed.wait_for(lock, 10s, [&] { return gate->entered == 2; }));
  }
  EXPECT_EQ(CancelUntilGivenUp(factory, cancelled), nullptr);
  EXPECT_EQ(factory.LastError(), "Не найден хост: Прерванный вызов функции");

  // The address a lookup answers is the one connected to.
  Listener listener;
  factory.SetPort(listener.Port());
  factory.SetNameLookup([](const std::string& host, uint32_t& address) {
    address = htonl(INADDR_LOOPBACK);
    return host == "server.example" ? 0 : 11001;
  });
  std::unique_ptr<TSarvelAbstractConnection> connection(factory.CreateConnection());
  EXPECT_NE(connection, nullptr) << factory.LastError();
}

// A listener whose accept queue is full drops new handshakes, so a connect to it hangs.
class FullListener {
 public:
  FullListener() : listener_(0) {
    for (int i = 0; i < 4; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(listener_.Port());
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers_.push_back(fd);
    }
  }
  ~FullListener() {
    for (int fd : fillers_) ::close(fd);
  }
  uint16_t Port() const { return listener_.Port(); }

 private:
  Listener listener_;
  std::vector<int> fillers_;
};

TEST(TcpFactory, ConnectIsBoundedAndCancellable) {
  FullListener full;
  TSarvelTCPClientConnectionFactory factory;
  factory.SetPort(full.Port());
  factory.SetConnectTimeoutMs(300);
  EXPECT_EQ(factory.CreateConnection(), nullptr);
  EXPECT_EQ(factory.LastError(), "Соединение: Тайм-аут соединения");

  factory.SetConnectTimeoutMs(60000);
  auto attempt = std::async(std::launch::async, [&] { return factory.CreateConnection(); });
  EXPECT_EQ(CancelUntilGivenUp(factory, attempt), nullptr);
  EXPECT_EQ(factory.LastError(), "Соединение: Прерванный вызов функции");
}

TEST(WSAErrorText, TableAndFallback) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {10004, "Прерванный вызов функции"},
      {10054, "Соединение отвергнуто узлом"},
      {10061, "Соединение отвергнуто"},
      {10067, "Слишком много процессок"},
      {10092, "Неправильная версия Winsock.dll "},
      {10101, "\"Изящное\" закрытие работает"},
      {11001, "Не найден хост"},
      {11004, "Valid name, no data record of requested type."},
      {0, "LAN_ERROR 00000000"},
      {12345, "LAN_ERROR 00003039"},
      {10059, "LAN_ERROR 0000274B"},
      {-1, "LAN_ERROR FFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(WSAErrorText(c.code), c.text) << c.code;
  EXPECT_EQ(WSAErrorFromErrno(ECONNREFUSED), 10061);
  EXPECT_EQ(WSAErrorFromErrno(ECONNRESET), 10054);
  EXPECT_EQ(WSAErrorFromErrno(ETIMEDOUT), 10060);
}

// ---------------------------------------------------------------------------------------------

class StubConnection : public TSarvelAbstractConnection {
 public:
  void Close() override {}

 protected:
  int32_t DoRead(void*, int32_t, std::string& error) override {
    error = "x";
    return -1;
  }
  int32_t DoWrite(const void*, int32_t, std::string& error) override {
    error = "x";
    return -1;
  }
};

class StubFactory : public TSarvelClientConnectionFactory {
 public:
  StubFactory(int32_t priority, bool succeeds, std::string name, std::vector<std::string>& log)
      : succeeds_(succeeds), name_(std::move(name)), log_(log) {
    SetPriority(priority);
  }
  TSarvelAbstractConnection* CreateConnection() override {
    log_.push_back(name_);
    SetLastError(succeeds_ ? "" : "fail " + name_);
    return succeeds_ ? new StubConnection : nullptr;
  }

 private:
  bool succeeds_;
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(FactoryEnumerator, AsksInDescendingPriorityAndStopsAtFirstSuccess) {
  std::vector<std::string> log;
  TSarvelClientFactoryEnumerator enumerator;
  EXPECT_EQ(enumerator.CreateConnection(), nullptr);
  EXPECT_EQ(enumerator.LastError(), "FactoryList is Emty");

  StubFactory low(1, true, "low", log), firstFive(5, false, "five-a", log),
      secondFive(5, true, "five-b", log);
  low.SetEnumerator(&enumerator);
  firstFive.SetEnumerator(&enumerator);
  secondFive.SetEnumerator(&enumerator);
  EXPECT_EQ(enumerator.Factories(),
            (std::vector<TSarvelClientConnectionFactory*>{&firstFive, &secondFive, &low}));

  std::unique_ptr<TSarvelAbstractConnection> connection(enumerator.CreateConnection());
  EXPECT_NE(connection, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"five-a", "five-b"}));
  EXPECT_EQ(enumerator.LastError(), "");

  // All failing: the text of the last factory asked.
  log.clear();
  StubFactory bad(0, false, "bad", log);
  secondFive.SetEnumerator(nullptr);
  low.SetEnumerator(nullptr);
  bad.SetEnumerator(&enumerator);
  EXPECT_EQ(enumerator.CreateConnection(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"five-a", "bad"}));
  EXPECT_EQ(enumerator.LastError(), "fail bad");
}

TEST(FactoryEnumerator, DestructionOnEitherSideDetaches) {
  std::vector<std::string> log;
  auto enumerator = std::make_unique<TSarvelClientFactoryEnumerator>();
  StubFactory kept(1, true, "kept", log);
  {
    StubFactory gone(2, true, "gone", log);
    gone.SetEnumerator(enumerator.get());
    kept.SetEnumerator(enumerator.get());
    kept.SetEnumerator(enumerator.get());  // the same enumerator again changes nothing
    EXPECT_EQ(enumerator->Factories().size(), 2u);
  }
  EXPECT_EQ(enumerator->Factories(), (std::vector<TSarvelClientConnectionFactory*>{&kept}));
  {
    // Added without setting its Enumerator: still taken out of the list when destroyed.
    StubFactory added(3, true, "added", log);
    enumerator->AddFactory(&added);
    EXPECT_EQ(enumerator->Factories().front(), &added);
  }
  EXPECT_EQ(enumerator->Factories(), (std::vector<TSarvelClientConnectionFactory*>{&kept}));
  enumerator.reset();
  EXPECT_EQ(kept.Enumerator(), nullptr);
}

}  // namespace
}  // namespace client
