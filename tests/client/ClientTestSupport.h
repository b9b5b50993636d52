#pragma once
// A scripted server for the client's tests: the factory hands out one end of a socket pair and
// serves the other end on a thread of its own, answering as the security server would (login,
// poll, keep-alive, routed replies) with knobs for the faults the tests need.
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/UQClient.h"
#include "client/UQPacket.h"
#include "client/UQPacketIo.h"
#include "client/USarvelTCPConnection.h"

namespace clienttest {

using namespace std::chrono_literals;

struct Received {
  int peer;      // connection number, from 0
  uint8_t mode;  // link mode announced in the login
  int32_t kind;
  uint32_t routeCount;
  uint32_t route;  // top entry
  std::string sender1251;
  client::TLoginRequest login;  // for kind 0
};

class ScriptedServer;

// The client's end of a scripted connection. While the server holds closes, a Close made by the
// client is put off until the server releases it: a link blocked in a read then stays up as long
// as a test needs.
class HeldConnection : public client::TSarvelAbstractConnection {
 public:
  HeldConnection(ScriptedServer& server, int fd) : server_(server), inner_(fd, 8192) {}
  ~HeldConnection() override;
  void Close() override;
  void CloseNow() { inner_.Close(); }

 protected:
  int32_t DoRead(void* buffer, int32_t count, std::string& error) override { return inner_.Read(buffer, count, error); }
  int32_t DoWrite(const void* buffer, int32_t count, std::string& error) override {
    return inner_.Write(buffer, count, error);
  }
  int32_t DoWriteWithin(const void* buffer, int32_t count, std::chrono::milliseconds limit,
                        std::string& error) override {
    return inner_.WriteWithin(buffer, count, limit, error);
  }

 private:
  ScriptedServer& server_;
  client::TSarvelTCPConnection inner_;
};

class ScriptedServer : public client::TSarvelClientConnectionFactory {
 public:
  ~ScriptedServer() override {
    std::vector<std::unique_ptr<Peer>> peers;
    {
      std::lock_guard lock(mutex_);
      peers.swap(peers_);
    }
    for (auto& p : peers) p->connection->Close();
    {
      std::lock_guard lock(mutex_);
      holdReplies = false;
      stopReading = false;
      changed_.notify_all();
    }
    for (auto& p : peers) p->thread.join();
  }

  client::TSarvelAbstractConnection* CreateConnection() override {
    if (refuseConnect) {
      SetLastError("Соединение: " + client::WSAErrorText(10061));
      return nullptr;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
      SetLastError("socketpair");
      return nullptr;
    }
    auto peer = std::make_unique<Peer>();
    peer->connection = std::make_unique<client::TSarvelTCPConnection>(fds[1], 8192);
    Peer* raw = peer.get();
    {
      std::lock_guard lock(mutex_);
      raw->index = static_cast<int>(peers_.size());
      peers_.push_back(std::move(peer));
    }
    raw->thread = std::thread([this, raw] { Serve(*raw); });
    return new HeldConnection(*this, fds[0]);
  }

  // While held, the client's own closes are put off (see HeldConnection).
  void HoldCloses() {
    std::lock_guard lock(mutex_);
    holdCloses_ = true;
  }
  void ReleaseCloses() {
    // Under the lock that Forget takes too, so no connection goes away meanwhile.
    std::lock_guard lock(mutex_);
    holdCloses_ = false;
    for (HeldConnection* h : heldCloses_)
      if (h) h->CloseNow();
    heldCloses_.clear();
  }
  // Called by a HeldConnection: true when its close is put off.
  bool PutOffClose(HeldConnection* connection) {
    std::lock_guard lock(mutex_);
    if (!holdCloses_) return false;
    heldCloses_.push_back(connection);
    return true;
  }
  // A held connection going away must not be closed later.
  void Forget(HeldConnection* connection) {
    std::lock_guard lock(mutex_);
    for (HeldConnection*& h : heldCloses_)
      if (h == connection) h = nullptr;
  }

  // Waits, with a time bound, until pred holds over the log of received packets.
  bool WaitLog(const std::function<bool(const std::vector<Received>&)>& pred,
               std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return pred(log_); });
  }
  std::vector<Received> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  int Count(int32_t kind) {
    std::lock_guard lock(mutex_);
    return CountLocked(kind);
  }
  bool WaitCount(int32_t kind, int atLeast, std::chrono::milliseconds timeout = 10s) {
    return WaitLog(
        [&](const std::vector<Received>& log) {
          int n = 0;
          for (auto& r : log) n += r.kind == kind;
          return n >= atLeast;
        },
        timeout);
  }

  // Shuts the server end of every open connection down.
  void DropAll() {
    std::lock_guard lock(mutex_);
    for (auto& p : peers_) p->connection->Close();
    changed_.notify_all();
  }

  // Shuts the server end of the open connections of one link mode down.
  void DropMode(uint8_t mode) {
    std::lock_guard lock(mutex_);
    for (auto& p : peers_)
      if (p->mode == mode) p->connection->Close();
    changed_.notify_all();
  }

  // Lets held replies go out.
  void ReleaseHeld() {
    std::lock_guard lock(mutex_);
    holdReplies = false;
    changed_.notify_all();
  }

  // Stops or resumes reading on every connection, as a server that hangs would.
  void SetStopReading(bool value) {
    std::lock_guard lock(mutex_);
    stopReading = value;
    changed_.notify_all();
  }

  // Writes an unrouted packet (a server event) on the first open connection of the given mode.
  bool PushEvent(uint8_t mode, int32_t kind, const std::vector<uint8_t>& payload, const std::string& sender) {
    std::lock_guard lock(mutex_);
    for (auto& p : peers_) {
      if (p->loggedIn && p->mode == mode && p->connection->Socket() != -1) {
        auto packet = client::BuildPacket(kind, payload, sender, 17);
        std::string error;
        return p->connection->Write(packet->Data(), static_cast<int32_t>(packet->Size()), error) ==
               static_cast<int32_t>(packet->Size());
      }
    }
    return false;
  }

  // Bytes written by the client and not yet read, over every open connection.
  size_t Unread() {
    std::lock_guard lock(mutex_);
    size_t total = 0;
    for (auto& p : peers_) {
      int n = 0;
      if (p->connection->Socket() != -1 && ::ioctl(p->connection->Socket(), FIONREAD, &n) == 0) total += n;
    }
    return total;
  }

  int Connections() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(peers_.size());
  }

  // Knobs, set before the client connects (or under the test's own ordering).
  std::atomic<bool> refuseConnect{false};
  std::atomic<bool> rejectLogin{false};
  std::atomic<bool> silent{false};  // answers logins only
  bool holdReplies = false;         // routed replies wait for ReleaseHeld (guarded by mutex_)
  bool stopReading = false;         // nothing more is read (guarded by mutex_; SetStopReading)
  std::atomic<int> eventsForPolls{0};  // polls answered with an event before the 268
  std::atomic<int32_t> loginReplyKind{client::pkLoginReply};
  std::atomic<int> loginReplyDelayMs{0};  // the login reply waits this long

 private:
  struct Peer {
    int index = 0;
    uint8_t mode = 255;
    bool loggedIn = false;
    std::unique_ptr<client::TSarvelTCPConnection> connection;
    std::thread thread;
  };
  struct NoActivity : client::TLinkActivity {
    void NoteSend() override {}
    void NoteReceipt() override {}
    void PostError(const std::string&) override {}
  };

  int CountLocked(int32_t kind) {
    int n = 0;
    for (auto& r : log_) n += r.kind == kind;
    return n;
  }

  void Reply(Peer& peer, int32_t kind, const client::TQPacket* routeFrom, uint8_t final = 0xFF) {
    auto packet = client::BuildPacket(kind, {}, "SERVER", 3);
    packet->SetFinal(final);
    if (routeFrom) {
      packet->SetRouteCount(routeFrom->RouteCount());
      for (uint32_t i = 0; i < routeFrom->RouteCount(); ++i) packet->SetRoute(i, routeFrom->Route(i));
    }
    std::string error;
    peer.connection->Write(packet->Data(), static_cast<int32_t>(packet->Size()), error);
  }

  void Serve(Peer& peer) {
    NoActivity activity;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !stopReading; });
      }
      client::PQPacket packet;
      if (!client::ReceivePacket(*peer.connection, packet, activity)) return;
      Received r{};
      r.peer = peer.index;
      r.kind = packet->Kind();
      r.routeCount = packet->RouteCount();
      r.route = client::TopRoute(*packet);
      r.sender1251 = packet->SenderName();
      if (r.kind == client::pkLogin) {
        client::ParseLoginPayload(packet->Payload(), r.login);
        peer.mode = r.login.Mode;
      }
      r.mode = peer.mode;
      const bool reject = rejectLogin;
      // A login is answered before it shows in the log, so a test that saw it may push events.
      if (r.kind == client::pkLogin) {
        if (loginReplyDelayMs > 0) {
          std::unique_lock lock(mutex_);
          changed_.wait_for(lock, std::chrono::milliseconds(loginReplyDelayMs.load()),
                            [&] { return peer.connection->Socket() == -1; });
        }
        Reply(peer, loginReplyKind, nullptr, reject ? 0 : 0xFF);
      }
      {
        std::lock_guard lock(mutex_);
        log_.push_back(r);
        if (r.kind == client::pkLogin) peer.loggedIn = !reject;
        changed_.notify_all();
      }
      switch (r.kind) {
        case client::pkLogin:
          break;
        case client::pkLogout:
          break;
        case client::pkPoll:
        case client::pkKeepAlive:
          if (silent) break;
          if (r.kind == client::pkPoll && eventsForPolls > 0) {
            --eventsForPolls;
            Reply(peer, client::evDBParamsChanged, nullptr);
          } else {
            Reply(peer, client::pkNoMore, nullptr);
          }
          break;
        default: {
          if (silent) break;
          {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !holdReplies || peer.connection->Socket() == -1; });
          }
          Reply(peer, r.kind + 123, packet.get());  // 19 -> 142, as the version request
        }
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::vector<Received> log_;
  bool holdCloses_ = false;
  std::vector<HeldConnection*> heldCloses_;
};

inline HeldConnection::~HeldConnection() { server_.Forget(this); }

inline void HeldConnection::Close() {
  if (!server_.PutOffClose(this)) inner_.Close();
}

// A factory whose connect hangs until it is cancelled, as a connect to a dead host does.
class HangingFactory : public client::TSarvelClientConnectionFactory {
 public:
  client::TSarvelAbstractConnection* CreateConnection() override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return cancelled_; });
    cancelled_ = false;
    SetLastError("Соединение: " + client::WSAErrorText(10004));
    return nullptr;
  }
  void CancelConnect() override {
    std::lock_guard lock(mutex_);
    if (entered_ > finished_) {
      cancelled_ = true;
      ++finished_;
      changed_.notify_all();
    }
  }
  bool WaitEntered(std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return entered_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  int finished_ = 0;
  bool cancelled_ = false;
};

// A command that records what the client hands it.
class RecordingCommand : public client::TQAbstractCommand {
 public:
  ~RecordingCommand() override { Detach(); }
  void SetResult(client::PQPacket packet) override {
    std::lock_guard lock(mutex);
    if (packet)
      replies.push_back(std::move(packet));
    else
      ++released;
  }
  size_t Replies() {
    std::lock_guard lock(mutex);
    return replies.size();
  }
  int Released() {
    std::lock_guard lock(mutex);
    return released;
  }
  // Sends a request routed to this command (as a command would), kind 19 unless told otherwise.
  void Send(int32_t kind = client::pkServerVersion) {
    auto packet = QClient()->BuildPacket(kind);
    client::PushRoute(*packet, Reference());
    QClient()->PostPacket(std::move(packet));
  }

  std::mutex mutex;
  std::vector<client::PQPacket> replies;
  int released = 0;
};

// An event component that records every event it is handed on the dispatching thread.
class RecordingEvents : public client::TQAbstractCommand {
 public:
  ~RecordingEvents() override { Detach(); }
  void SetResult(client::PQPacket) override {}
  std::vector<client::TQRecordEvent> events;

 protected:
  bool IsEventComponent() const override { return true; }
  void EventArrived(client::PQRecordEvent event) override { events.push_back(*event); }
};

}  // namespace clienttest
