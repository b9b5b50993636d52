#pragma once
// The stand-in security server: the server side of the packet protocol over TCP. It accepts any
// number of links, checks every login, groups links into sessions by the login GUID, answers polls
// and keep-alives from the session's queue (or 268), answers requests through per-kind handlers
// and can push unrouted events. Fault knobs make it misbehave on purpose for tests; a recorder
// keeps what it received.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "client/UQPacket.h"

namespace testserver {

struct VersionInfo {
  uint8_t Type = 0;
  uint8_t Major = 1;
  uint8_t Minor = 0;
  uint16_t Build = 31;
};

struct ServerOptions {
  // Compared with the first 9 code page 1251 bytes of the password each login carries.
  std::string Password;
  VersionInfo Version;
  // SenderName of every packet the server sends.
  std::string Name = "Server";
  // Off for a long-running server, whose recorder would only grow.
  bool Record = true;
  // A link that has not logged in within this time is closed.
  std::chrono::milliseconds LoginTimeout{5000};
  // Links served at once; a connection beyond them is closed at once.
  size_t MaxLinks = 256;
};

// Misbehaviour on purpose. Every knob applies to the packets written after it is set.
struct Faults {
  bool RefuseLogin = false;                       // login replies carry Final 0
  // Cuts the packets written for one request (or login, poll, event) after this many bytes and
  // closes the link; -1 is off.
  int64_t CloseAfterBytes = -1;
  bool CorruptCheck = false;                      // Check = Size + 8735420
  bool CorruptChecksum = false;                   // Sum does not match the payload
  std::optional<uint32_t> HostileSize;            // Size (with a matching Check)
  std::optional<uint32_t> HostileRouteCount;
  std::optional<uint8_t> HostileSenderNameLength;
  bool Silent = false;                            // read and record, never answer
  // A statement (kind 5) is answered only after this long, as by a server busy with a slow
  // statement; the link's other requests wait behind it, the session's other links are served.
  std::chrono::milliseconds SlowStatement{0};
  // A login is answered (accepted or refused) only after this long, as by a slow server: the
  // client's link is up meanwhile, and its requests wait behind the login.
  std::chrono::milliseconds LoginReplyDelay{0};
};

struct LoginRecord {
  client::TSessionGUID Guid{};
  uint8_t Mode = 0;
  uint8_t ClientType = 0;
  std::string Password;  // UTF-8
  bool Accepted = false;
};

struct PacketRecord {
  client::TSessionGUID Guid{};
  uint8_t Mode = 0;  // of the link it came on
  int32_t Kind = 0;
  std::vector<uint32_t> Route;
  std::vector<uint8_t> Payload;  // plain
  std::string SenderName;        // UTF-8
};

struct Recording {
  std::vector<LoginRecord> Logins;
  std::vector<PacketRecord> Packets;  // after login; the logins themselves are in Logins
};

// A request as a handler sees it.
struct Request {
  client::TSessionGUID Guid{};
  uint8_t Mode = 0;
  const client::TQPacket& Packet;  // plain
};

// Builds the plain replies to one request (in order); the server copies the request's route
// stack onto each, masks them and applies the fault knobs. Runs on the link's thread.
using RequestHandler = std::function<std::vector<client::TQPacket>(const Request&)>;

// A plain reply packet: the given kind and payload, Seq 1, Final 0xFF.
client::TQPacket MakeReply(int32_t kind, std::span<const uint8_t> payload = {});

class Server {
 public:
  explicit Server(ServerOptions options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on host:port (port 0: an ephemeral one, see Port()). False with LastError() when the
  // address cannot be used.
  bool Start(const std::string& host = "127.0.0.1", uint16_t port = 0);
  // Closes the listener and every link and waits for their threads. Safe to call twice.
  void Stop();
  uint16_t Port() const { return port_; }
  std::string LastError() const;

  void SetFaults(const Faults& faults);
  void SetVersion(const VersionInfo& version);
  // Replaces the handler of a request kind (kind 19, the version request, has a built-in one).
  void SetRequestHandler(int32_t kind, RequestHandler handler);

  // GUIDs of the sessions that have at least one logged-in link.
  std::vector<client::TSessionGUID> Sessions() const;
  // Pushes an unrouted event to a session: through one of its receive links when it has one,
  // else queued for its next poll or keep-alive. False when there is no such session.
  bool PushEvent(const client::TSessionGUID& guid, int32_t kind = client::evDBParamsChanged,
                 std::vector<uint8_t> payload = {});

  // Closes every open link at once, as a network failure would.
  void DropLinks();

  Recording Recorded() const;
  void ClearRecording();
  // Waits until pred holds for what was recorded, or the timeout passes; returns pred's last value.
  bool WaitUntil(const std::function<bool(const Recording&)>& pred,
                 std::chrono::milliseconds timeout) const;

 private:
  struct Link;
  struct Session;

  void AcceptLoop();
  // Joins finished links at once and closes links that did not log in within the time allowed.
  void ReapLoop();
  void ServeLink(const std::shared_ptr<Link>& link);
  bool HandleLogin(const std::shared_ptr<Link>& link, const client::TQPacket& packet);
  void HandleRequest(const std::shared_ptr<Link>& link, const client::TQPacket& packet);
  void Deliver(const std::shared_ptr<Link>& link, std::vector<client::TQPacket> replies);
  // Masks the packets, applies the fault knobs and writes them in one piece. Lock order: a
  // link's write lock, then the state lock.
  bool WritePackets(Link& link, const std::vector<client::TQPacket>& packets, bool writeLockHeld = false);
  void DetachLink(const std::shared_ptr<Link>& link);
  void Record(std::function<void(Recording&)> change);

  ServerOptions options_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread acceptThread_;
  std::thread reapThread_;

  mutable std::mutex stateMutex_;  // guards everything below up to the recorder
  std::condition_variable linksChanged_;  // a link finished, a link came, or the server stops
  std::string lastError_;
  bool stopping_ = false;
  Faults faults_;
  std::map<int32_t, RequestHandler> handlers_;
  std::vector<std::shared_ptr<Link>> links_;
  std::map<client::TSessionGUID, std::shared_ptr<Session>> sessions_;

  mutable std::mutex recordMutex_;
  mutable std::condition_variable recorded_;
  Recording recording_;
};

}  // namespace testserver
