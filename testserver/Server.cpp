/*
 * Runs a TCP protocol server on background threads. Start binds and listens, an accept thread
 * creates a Link with its own serving thread for each connection, and a reap thread joins finished
 * links and closes those that miss their login deadline. A link must log in first; an accepted
 * link joins the Session of its GUID, whose queue holds packets waiting for a poll. Requests go to
 * handlers registered by kind, and Deliver routes their replies by link mode, writing them at once
 * or queuing them. stateMutex_ guards links, sessions, handlers, faults and options; recordMutex_
 * guards the recording, and each link's writeMutex keeps whole writes from interleaving.
 */
#include "testserver/Server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <system_error>

#include "client/UQPacketIo.h"
#include "client/USarvelTCPConnection.h"
#include "platform/Cp1251.h"

namespace testserver {

using client::TQPacket;
using client::TSessionGUID;

struct Server::Link {
  // Owned by the link, so dropping the last shared_ptr to a link closes its connection.
  std::unique_ptr<client::TSarvelTCPConnection> connection;
  // Serializes writes to this socket from the link's own thread and from other threads that
  // deliver to it (Deliver, PushEvent).
  std::mutex writeMutex;
  std::thread thread;
  // Written by the link's thread under the state lock and polled by ReapLoop, which then joins the
  // thread.
  std::atomic<bool> finished{false};
  // Set once by the link's own thread at login, read by others under the state lock.
  bool loggedIn = false;
  std::chrono::steady_clock::time_point loginDeadline;  // guarded by the state lock
  // Keeps ReapLoop from closing the same link twice once its deadline has passed.
  bool loginTimedOut = false;
  // mode and guid are set at login under the state lock. Delivery treats mode 0 as a request link,
  // 1 as send-only and 2 as the link that receives pushed packets.
  uint8_t mode = 0;
  TSessionGUID guid{};
};

struct Server::Session {
  // Every logged-in link that shares a GUID. The session is erased when its last link detaches,
  // queue included.
  std::vector<std::shared_ptr<Link>> links;
  // Packets waiting for the session's next poll or keep-alive, oldest first.
  std::deque<TQPacket> queue;
};

namespace {

// The server learns nothing from the times of a link; errors end the link.
struct QuietActivity : client::TLinkActivity {
  void NoteSend() override {}
  void NoteReceipt() override {}
  void PostError(const std::string&) override {}
};

// Same layout as an error payload: a u32 little-endian length, then the text in 1251.
std::vector<uint8_t> ErrorPayload(const std::string& utf8) {
  const std::string text = platform::Utf8ToCp1251(utf8);
  std::vector<uint8_t> payload(4 + text.size());
  const auto len = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<uint8_t>(len >> (8 * i));
  std::memcpy(payload.data() + 4, text.data(), text.size());
  return payload;
}

}  // namespace

// Every direct reply is packet 1 and marked final. An empty payload leaves the packet with only
// its header.
TQPacket MakeReply(int32_t kind, std::span<const uint8_t> payload) {
  TQPacket packet(static_cast<uint32_t>(payload.size()));
  packet.SetKind(kind);
  packet.SetSeq(1);
  packet.SetFinal(client::kFinalMark);
  if (!payload.empty()) std::memcpy(packet.Payload().data(), payload.data(), payload.size());
  return packet;
}

Server::Server(ServerOptions options) : options_(std::move(options)) {
  // The version request is answered by default. Version is copied under the lock because
  // SetVersion may change it from another thread; the build number goes out low byte first.
  handlers_[client::pkServerVersion] = [this](const Request&) {
    VersionInfo v;
    {
      std::lock_guard lock(stateMutex_);
      v = options_.Version;
    }
    const uint8_t payload[5] = {v.Type, v.Major, v.Minor, static_cast<uint8_t>(v.Build),
                                static_cast<uint8_t>(v.Build >> 8)};
    return std::vector<TQPacket>{MakeReply(client::pkServerVersionReply, payload)};
  };
}

Server::~Server() { Stop(); }

std::string Server::LastError() const {
  std::lock_guard lock(stateMutex_);
  return lastError_;
}

bool Server::Start(const std::string& host, uint16_t port) {
  auto fail = [&](const std::string& text) {
    std::lock_guard lock(stateMutex_);
    lastError_ = text;
    return false;
  };
  // listenFd_ is the started flag: it is non-negative only between a successful Start and Stop.
  if (listenFd_ >= 0) return fail("already started");

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  // An empty host passes null with AI_PASSIVE, which gives the wildcard address. Only the first
  // IPv4 result is used.
  const int gai = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), nullptr, &hints, &found);
  if (gai != 0 || found == nullptr) return fail("cannot resolve " + host + ": " + ::gai_strerror(gai));
  sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  ::freeaddrinfo(found);
  address.sin_port = htons(port);

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 64) < 0) {
    const std::string text = std::strerror(errno);
    ::close(fd);
    return fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + text);
  }
  // Reads the bound address back, so port 0 resolves to the port the system picked and Port() can
  // report it.
  socklen_t len = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
  port_ = ntohs(address.sin_port);
  listenFd_ = fd;
  {
    std::lock_guard lock(stateMutex_);
    // Cleared before the threads start, so a server can be started again after a Stop.
    stopping_ = false;
  }
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  reapThread_ = std::thread([this] { ReapLoop(); });
  return true;
}

void Server::Stop() {
  // Does nothing unless started, so the destructor may call it after a failed Start or a second
  // time.
  if (listenFd_ < 0) return;
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard lock(stateMutex_);
    // Setting stopping_ first makes AcceptLoop and ReapLoop exit instead of retrying, and ends the
    // fault delays that wait on linksChanged_.
    stopping_ = true;
  }
  linksChanged_.notify_all();
  // shutdown wakes the blocked accept; the descriptor is closed after the thread has left it.
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  if (reapThread_.joinable()) reapThread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  {
    std::lock_guard lock(stateMutex_);
    // Links are taken out under the lock, but closed and joined outside it: their threads take the
    // state lock on the way out, in DetachLink and when setting finished.
    links.swap(links_);
  }
  // Closing each connection wakes the blocked receive in ServeLink, so the joins below return.
  for (auto& link : links) link->connection->Close();
  for (auto& link : links) {
    if (link->thread.joinable()) link->thread.join();
  }
  std::lock_guard lock(stateMutex_);
  sessions_.clear();
}

void Server::AcceptLoop() {
  for (;;) {
    // Returns an error once shutdown in Stop reaches the listening socket. stopping_ then tells a
    // real stop apart from a failure.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      if (err == EINTR || err == ECONNABORTED) continue;
      {
        std::lock_guard lock(stateMutex_);
        if (stopping_) return;
      }
      if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
        // Out of resources for now: finished links are being let go; try again a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return;
    }
    auto link = std::make_shared<Link>();
    link->connection = std::make_unique<client::TSarvelTCPConnection>(fd, 8192);
    {
      std::lock_guard lock(stateMutex_);
      // Returning here lets the new link's shared_ptr go, which closes the connection it owns.
      if (stopping_) return;  // the connection closes with the link
      // Beyond the cap a connection is refused: closed at once, nothing read.
      if (links_.size() >= options_.MaxLinks) continue;
      link->loginDeadline = std::chrono::steady_clock::now() + options_.LoginTimeout;
      try {
        // The thread receives its own copy of the shared_ptr, so the link outlives its removal
        // from links_ for as long as the thread runs.
        link->thread = std::thread([this, link] { ServeLink(link); });
      } catch (const std::system_error&) {
        continue;  // no thread for this link: it is closed and the server goes on
      }
      links_.push_back(link);
    }
    // ReapLoop recomputes its wake-up time, since this link's deadline may be the earliest.
    linksChanged_.notify_all();  // a new login deadline
  }
}

void Server::ReapLoop() {
  using Clock = std::chrono::steady_clock;
  // The loop holds the state lock except while joining and while waiting on the condition
  // variable.
  std::unique_lock lock(stateMutex_);
  for (;;) {
    // A finished link's thread and descriptor go at once, not at the next accept.
    auto split = std::stable_partition(links_.begin(), links_.end(),
                                       [](const auto& l) { return !l->finished.load(); });
    if (split != links_.end()) {
      std::vector<std::shared_ptr<Link>> finished(split, links_.end());
      links_.erase(split, links_.end());
      // Joining happens without the state lock, so other threads are not held on it while a
      // finished thread winds down.
      lock.unlock();
      for (auto& link : finished) link->thread.join();
      finished.clear();  // closes their descriptors
      lock.lock();
      continue;
    }
    // Finished links are reaped before this check, so a stop still joins what has finished; Stop
    // joins the rest.
    if (stopping_) return;
    // A link that does not log in in time is closed; its thread then finishes.
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    for (auto& link : links_) {
      if (link->loggedIn || link->loginTimedOut) continue;
      if (link->loginDeadline <= now) {
        link->loginTimedOut = true;
        // Closing the connection makes the link's receive fail, so ServeLink ends and the next
        // pass reaps the link.
        link->connection->Close();
      } else {
        next = std::min(next, link->loginDeadline);
      }
    }
    // With no pending deadline it sleeps until notified; otherwise it wakes at the earliest
    // deadline.
    if (next == Clock::time_point::max())
      linksChanged_.wait(lock);
    else
      linksChanged_.wait_until(lock, next);
  }
}

void Server::ServeLink(const std::shared_ptr<Link>& link) {
  QuietActivity activity;
  for (;;) {
    client::PQPacket packet;
    // Before its login a link may send nothing larger than a login.
    const uint32_t limit = link->loggedIn ? client::kMaxPacketSize
                                          : client::kPacketHeaderSize + client::kLoginPayloadSize;
    // A receive fails on close, on a damaged packet or when the size exceeds the limit, and any
    // failure ends the link.
    if (!client::ReceivePacket(*link->connection, packet, activity, limit)) break;
    if (!link->loggedIn) {
      // The first packet must be an accepted login; anything else, including a refused login, ends
      // the link.
      if (!HandleLogin(link, *packet)) break;
      continue;
    }
    if (packet->Kind() == client::pkLogout) {
      // Logout is passed to HandleRequest so it is recorded, and then the link ends.
      HandleRequest(link, *packet);  // recorded; no reply is awaited
      break;
    }
    HandleRequest(link, *packet);
  }
  // Leave the session before the peer can see the close, so a client that saw it finds the
  // session as it left it.
  DetachLink(link);
  link->connection->Close();
  {
    std::lock_guard lock(stateMutex_);
    // Set under the state lock because ReapLoop reads it while holding that lock and waiting on
    // linksChanged_.
    link->finished = true;
  }
  linksChanged_.notify_all();
}

bool Server::HandleLogin(const std::shared_ptr<Link>& link, const TQPacket& packet) {
  client::TLoginRequest login;
  if (packet.Kind() != client::pkLogin || !client::ParseLoginPayload(packet.Payload(), login)) {
    return false;  // anything but a login first ends the link
  }
  // Nothing may reach the link before its login reply: an event pushed to the session as soon
  // as the link joins it waits for this lock.
  std::lock_guard writeLock(link->writeMutex);
  bool accepted;
  {
    std::unique_lock lock(stateMutex_);
    // The delay also holds this link's write lock. It ends early when Stop sets stopping_ and
    // notifies.
    if (faults_.LoginReplyDelay.count() > 0)
      linksChanged_.wait_for(lock, faults_.LoginReplyDelay, [this] { return stopping_; });
    std::string expected = platform::Utf8ToCp1251(options_.Password);
    // The expected password is cut to the login field's capacity in 1251 bytes, so a longer
    // configured password still matches what a client can send.
    if (expected.size() > client::kLoginPasswordMax) expected.resize(client::kLoginPasswordMax);
    accepted = !faults_.RefuseLogin && login.Password1251 == expected;
    if (accepted) {
      link->loggedIn = true;
      link->mode = login.Mode;
      link->guid = login.Guid;
      auto& session = sessions_[login.Guid];
      if (!session) session = std::make_shared<Session>();
      session->links.push_back(link);
    }
  }
  Record([&](Recording& r) {
    r.Logins.push_back({login.Guid, login.Mode, login.ClientType,
                        platform::Cp1251ToUtf8(login.Password1251), accepted});
  });
  TQPacket reply = MakeReply(client::pkLoginReply);
  // A refused login gets a reply not marked final, and then the link closes.
  if (!accepted) reply.SetFinal(0);
  const bool written = WritePackets(*link, {reply}, /*writeLockHeld=*/true);
  return written && accepted;
}

void Server::HandleRequest(const std::shared_ptr<Link>& link, const TQPacket& packet) {
  if (options_.Record) {
    // Records the raw request before it is handled: GUID, mode, kind, up to kMaxRouteCount routes,
    // payload and sender name in UTF-8.
    PacketRecord record{link->guid, link->mode, packet.Kind(), {}, {}, {}};
    for (uint32_t i = 0; i < packet.RouteCount() && i < client::kMaxRouteCount; ++i) {
      record.Route.push_back(packet.Route(i));
    }
    record.Payload.assign(packet.Payload().begin(), packet.Payload().end());
    record.SenderName = platform::Cp1251ToUtf8(packet.SenderName());
    Record([&](Recording& r) { r.Packets.push_back(std::move(record)); });
  }

  const int32_t kind = packet.Kind();
  if (kind == client::pkLogout) return;
  if (kind == client::pkPoll || kind == client::pkKeepAlive) {
    // A send-only link never reads: nothing to answer there.
    if (link->mode == 1) return;
    std::optional<TQPacket> next;
    {
      std::lock_guard lock(stateMutex_);
      auto it = sessions_.find(link->guid);
      // Each poll or keep-alive returns at most one queued packet, oldest first, or pkNoMore when
      // the session has none.
      if (it != sessions_.end() && !it->second->queue.empty()) {
        next = std::move(it->second->queue.front());
        it->second->queue.pop_front();
      }
    }
    // Queued packets already carry their routes.
    WritePackets(*link, {next ? std::move(*next) : MakeReply(client::pkNoMore)});
    return;
  }

  RequestHandler handler;
  {
    std::unique_lock lock(stateMutex_);
    auto it = handlers_.find(kind);
    // The handler is copied under the lock and run outside it, so SetRequestHandler can replace it
    // while a request is still being served.
    if (it != handlers_.end()) handler = it->second;
    if (kind == client::pkQuery && faults_.SlowStatement.count() > 0) {
      // The slow-statement delay holds only the state lock during the wait and ends early when
      // Stop sets stopping_.
      linksChanged_.wait_for(lock, faults_.SlowStatement, [this] { return stopping_; });
    }
  }
  std::vector<TQPacket> replies;
  if (handler) {
    // A failing handler answers with an error reply; it never takes the server down.
    try {
      replies = handler(Request{link->guid, link->mode, packet});
    } catch (const std::exception& e) {
      replies.assign(1, MakeReply(client::pkQueryError, ErrorPayload(e.what())));
    }
  } else {
    replies.push_back(MakeReply(client::pkQueryError,
                                ErrorPayload("Unsupported request kind " + std::to_string(kind))));
  }
  // Every routed reply carries the request's route stack unchanged.
  for (auto& reply : replies) {
    reply.SetRouteCount(packet.RouteCount());
    // All kMaxRouteCount route slots are copied, not only the first RouteCount ones.
    for (uint32_t i = 0; i < client::kMaxRouteCount; ++i) reply.SetRoute(i, packet.Route(i));
  }
  Deliver(link, std::move(replies));
}

void Server::Deliver(const std::shared_ptr<Link>& link, std::vector<TQPacket> replies) {
  // A handler that returns no packets gets no answer on any link.
  if (replies.empty()) return;
  std::shared_ptr<Link> target;
  std::vector<TQPacket> now;
  {
    std::lock_guard lock(stateMutex_);
    auto it = sessions_.find(link->guid);
    if (link->mode == 0) {
      // The request link reads exactly one reply per request and polls for the rest.
      target = link;
      now.push_back(std::move(replies.front()));
      if (it != sessions_.end()) {
        // Without a session, the replies after the first are not kept.
        for (size_t i = 1; i < replies.size(); ++i) it->second->queue.push_back(std::move(replies[i]));
      }
    } else if (it != sessions_.end()) {
      // For other modes, the replies go to the session's first mode 2 link, or are all queued when
      // there is none. Without a session they go nowhere.
      for (auto& l : it->second->links) {
        if (l->mode == 2) {
          target = l;
          break;
        }
      }
      if (target) {
        now = std::move(replies);
      } else {
        for (auto& r : replies) it->second->queue.push_back(std::move(r));
      }
    }
  }
  // Written after the state lock is released, since WritePackets takes that lock itself.
  if (target) WritePackets(*target, now);
}

bool Server::PushEvent(const TSessionGUID& guid, int32_t kind, std::vector<uint8_t> payload) {
  TQPacket event = MakeReply(kind, payload);
  std::shared_ptr<Link> target;
  {
    std::lock_guard lock(stateMutex_);
    auto it = sessions_.find(guid);
    // False only when the GUID has no session. A queued event also counts as delivered.
    if (it == sessions_.end()) return false;
    for (auto& l : it->second->links) {
      if (l->mode == 2) {
        target = l;
        break;
      }
    }
    if (!target) {
      it->second->queue.push_back(std::move(event));
      return true;
    }
  }
  // Written outside the state lock because WritePackets takes that lock itself.
  WritePackets(*target, {event});
  return true;
}

bool Server::WritePackets(Link& link, const std::vector<TQPacket>& packets, bool writeLockHeld) {
  Faults faults;
  std::string name;
  {
    std::lock_guard lock(stateMutex_);
    // Faults and the sender name are copied under the lock, so a concurrent SetFaults affects a
    // whole batch or none of it.
    faults = faults_;
    name = platform::Utf8ToCp1251(options_.Name);
  }
  // Silent reports success without writing anything.
  if (faults.Silent) return true;

  std::vector<uint8_t> stream;
  for (const TQPacket& plain : packets) {
    TQPacket packet = plain;
    packet.SetSenderName(name);
    // Each packet gets a fresh random mask key. The faults that follow change the packet after
    // masking.
    packet.Mask(client::RandomPacketKey());
    if (faults.CorruptChecksum) packet.SetSum(packet.Sum() ^ 0x5A);
    if (faults.HostileRouteCount) packet.SetRouteCount(*faults.HostileRouteCount);
    if (faults.HostileSenderNameLength) packet.Data()[client::packet_offset::SenderName] = *faults.HostileSenderNameLength;
    std::vector<uint8_t> bytes = packet.Bytes();
    uint32_t size = packet.Size();
    if (faults.HostileSize) {
      size = *faults.HostileSize;
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(size >> (8 * i));
    }
    // The check word in bytes 8 to 11 is derived from the size in bytes 0 to 3. It is written
    // after any size override, so a hostile size still comes with a consistent check unless
    // CorruptCheck is also set.
    uint32_t check = size + client::kPacketCheckOffset;
    if (faults.CorruptCheck) check -= 1;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(check >> (8 * i));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }

  bool cut = false;
  // A cut sends only the first CloseAfterBytes bytes of the batch, then closes the link. With 0,
  // nothing is sent. A value at or above the batch size leaves the batch whole.
  if (faults.CloseAfterBytes >= 0 && static_cast<uint64_t>(faults.CloseAfterBytes) < stream.size()) {
    stream.resize(static_cast<size_t>(faults.CloseAfterBytes));
    cut = true;
  }
  bool ok = true;
  {
    std::unique_lock lock(link.writeMutex, std::defer_lock);
    // HandleLogin already holds the write lock; locking it again here would deadlock, since
    // std::mutex is not recursive.
    if (!writeLockHeld) lock.lock();
    std::string error;
    if (!stream.empty()) {
      ok = link.connection->Write(stream.data(), static_cast<int32_t>(stream.size()), error) ==
               static_cast<int32_t>(stream.size()) && error.empty();
    }
  }
  if (cut) {
    link.connection->Close();
    return false;
  }
  return ok;
}

void Server::DetachLink(const std::shared_ptr<Link>& link) {
  std::lock_guard lock(stateMutex_);
  // A link that never logged in never joined a session, so there is nothing to leave.
  if (!link->loggedIn) return;
  auto it = sessions_.find(link->guid);
  if (it == sessions_.end()) return;
  auto& links = it->second->links;
  links.erase(std::remove(links.begin(), links.end(), link), links.end());
  // The last link to leave takes the session with it, queued packets included; a later login with
  // the same GUID starts an empty one.
  if (links.empty()) sessions_.erase(it);
}

void Server::DropLinks() {
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard lock(stateMutex_);
    links = links_;
  }
  // Only the connections are closed here. Each link's thread then ends on its own, and ReapLoop
  // joins it.
  for (auto& link : links) link->connection->Close();
}

void Server::SetFaults(const Faults& faults) {
  std::lock_guard lock(stateMutex_);
  faults_ = faults;
}

void Server::SetVersion(const VersionInfo& version) {
  std::lock_guard lock(stateMutex_);
  options_.Version = version;
}

void Server::SetRequestHandler(int32_t kind, RequestHandler handler) {
  std::lock_guard lock(stateMutex_);
  handlers_[kind] = std::move(handler);
}

std::vector<TSessionGUID> Server::Sessions() const {
  std::lock_guard lock(stateMutex_);
  std::vector<TSessionGUID> result;
  for (const auto& [guid, session] : sessions_) result.push_back(guid);
  return result;
}

void Server::Record(std::function<void(Recording&)> change) {
  // With recording off, the change is never applied and no waiter is woken.
  if (!options_.Record) return;
  {
    std::lock_guard lock(recordMutex_);
    change(recording_);
  }
  // Wakes WaitUntil callers so they recheck their predicate against the new recording.
  recorded_.notify_all();
}

Recording Server::Recorded() const {
  std::lock_guard lock(recordMutex_);
  // Returns a copy, so the caller can read it without holding recordMutex_.
  return recording_;
}

void Server::ClearRecording() {
  std::lock_guard lock(recordMutex_);
  recording_ = {};
}

bool Server::WaitUntil(const std::function<bool(const Recording&)>& pred,
                       std::chrono::milliseconds timeout) const {
  std::unique_lock lock(recordMutex_);
  // The predicate runs under recordMutex_ after each recorded change. The result is false if it
  // still fails when the timeout expires.
  return recorded_.wait_for(lock, timeout, [&] { return pred(recording_); });
}

}  // namespace testserver
