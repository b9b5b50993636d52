/*
 * Implements the TCP transport by mapping errno and resolver results to WinSock codes and their
 * texts, which every failure here is reported with. The connection reads and writes exact byte
 * counts over a blocking socket. A timed write uses non-blocking sends and polls against a
 * deadline. CreateConnection copies the settings under settingsMutex_, resolves the name on a
 * helper thread bounded by the connect deadline, and connects a non-blocking socket by polling it
 * together with the cancel eventfd. It then makes the socket blocking again and hands it to a new
 * TSarvelTCPConnection. Concurrent connects share cancelGeneration_ and cancelEvent_, and only a
 * change of generation counts as a cancel.
 */
#include "client/USarvelTCPConnection.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

namespace client {

namespace {

// WinSock codes used by this unit.
constexpr int kWsaEintr = 10004;
constexpr int kWsaEinval = 10022;
constexpr int kWsaEnotsock = 10038;
constexpr int kWsaEtimedout = 10060;

// Turns an errno straight into display text through its WinSock code, e.g. ECONNREFUSED gives
// 10061 and then that code's table text.
std::string ErrnoText(int err) { return WSAErrorText(WSAErrorFromErrno(err)); }

// The system's lookup of a name's first IPv4 address.
int SystemNameLookup(const std::string& host, uint32_t& address) {
  // The hints ask only for IPv4 TCP results, which is what makes the sockaddr_in cast below valid.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  // errno is cleared so that an EAI_SYSTEM result hands this call's errno to WSAErrorFromResolver,
  // not a stale one.
  errno = 0;
  const int gai = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  const int err = errno;
  int code = 0;
  // A success that returns no entries is treated like EAI_NONAME.
  if (gai != 0 || found == nullptr) {
    code = WSAErrorFromResolver(gai != 0 ? gai : EAI_NONAME, err);
  } else {
    // s_addr is already in network byte order, as TNameLookup requires, and only the first entry
    // is used.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  }
  // The list is freed on both paths, including a failed call that still set found.
  if (found != nullptr) ::freeaddrinfo(found);
  return code;
}

// Resolves a host name or dotted address to its first IPv4 address; returns 0 or the WinSock
// code of the failure. The system resolver can take far longer than a connect when the name
// server is unreachable, so a name is looked up on a helper thread that this call waits for
// only until the deadline (then the time-out code) or a cancel; a late lookup finishes on its
// own and is discarded.
int ResolveIPv4(const std::string& host, std::chrono::steady_clock::time_point deadline,
                const std::function<bool()>& cancelled, const TSarvelTCPClientConnectionFactory::TNameLookup& lookupName,
                in_addr& out) {
  // An empty host fails at once with the code WSAErrorFromResolver gives EAI_NONAME, and no thread
  // is started.
  if (host.empty()) return 11001;
  // inet_aton returns nonzero when it parses the text as an address and fills out directly.
  if (::inet_aton(host.c_str(), &out) != 0) return 0;  // a dotted address needs no lookup

  // The result lives in a shared_ptr held by both the waiter and the thread. The thread also owns
  // copies of host and lookupName, so a lookup that outlives this call after a time-out or cancel
  // still writes to live memory.
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int code = 0;
    in_addr address{};
  };
  auto lookup = std::make_shared<Lookup>();
  // Starting a thread throws std::system_error when none can start. The thread is detached so that
  // nothing ever has to join a lookup this call stopped waiting for.
  try {
    std::thread([lookup, host, lookupName] {
      uint32_t address = 0;
      const int code = lookupName(host, address);
      std::lock_guard lock(lookup->mutex);
      lookup->code = code;
      lookup->address.s_addr = address;
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return 10055;  // no thread to look the name up with
  }

  // The lock is held except inside wait_until, and finished is tested before every wait. A notify
  // that comes before the wait begins is therefore not lost.
  std::unique_lock lock(lookup->mutex);
  for (;;) {
    if (lookup->finished) break;
    // The cancel is checked before the deadline, so a cancelled lookup reports the same code as
    // kWsaEintr even when it is already late.
    if (cancelled()) return 10004;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return kWsaEtimedout;  // the name server did not answer in time
    // Short slices so a cancel is seen soon.
    lookup->done.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(100)));
  }
  // The lookup's own code passes through unchanged.
  if (lookup->code != 0) return lookup->code;
  out = lookup->address;
  return 0;
}

}  // namespace

// A linear search of the table. Any other code is formatted through an unsigned cast, e.g. 42
// gives "LAN_ERROR 0000002A".
std::string WSAErrorText(int code) {
  for (const res::TErrorCodeText& entry : res::kTransportErrorTexts)
    if (entry.Code == code) return std::string(entry.Text);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "LAN_ERROR %08X", static_cast<unsigned>(code));
  return buffer;
}

// 0 stays 0. An unlisted errno is returned as it is, so its text takes the LAN_ERROR form.
int WSAErrorFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return 10004;
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EAGAIN: return 10035;  // EWOULDBLOCK is the same value on Linux
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: case EBADF: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: case EPIPE: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return err;  // shown as LAN_ERROR with the errno value
  }
}

// err is consulted only for EAI_SYSTEM, and an unknown resolver result becomes 11003.
int WSAErrorFromResolver(int gaiError, int err) {
  switch (gaiError) {
    case 0: return 0;
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    case EAI_MEMORY: return 10055;
    case EAI_FAMILY: return 10047;
    case EAI_SOCKTYPE: return 10044;
    case EAI_SYSTEM: return WSAErrorFromErrno(err);
    default: return 11003;
  }
}

// ---------------------------------------------------------------------------------------------

TSarvelTCPConnection::TSarvelTCPConnection(int socket, int32_t packetSize)
    : fd_(socket), packetSize_(packetSize > 0 ? packetSize : kDefaultPacketSize) {
  // TCP_NODELAY sends small writes without coalescing delay. A failure is ignored because the
  // connection works without it.
  int on = 1;
  (void)::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Close runs first so the shutdown happens. Closing the descriptor only here keeps fd_ valid for a
// call racing with Close.
TSarvelTCPConnection::~TSarvelTCPConnection() {
  Close();
  if (fd_ >= 0) ::close(fd_);
}

// exchange makes the shutdown happen once however many threads call Close.
void TSarvelTCPConnection::Close() {
  // Only the first Close shuts the socket down; the descriptor stays ours until destruction.
  if (!closed_.exchange(true) && fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// fd_ stays open until destruction, and this only hides it once the connection is closed.
int TSarvelTCPConnection::Socket() const { return closed_.load() ? -1 : fd_; }

// The store is atomic, and a write already in progress keeps the size it read at its start.
bool TSarvelTCPConnection::SetPacketSize(int32_t packetSize) {
  if (packetSize <= 0) return false;
  packetSize_.store(packetSize, std::memory_order_relaxed);
  return true;
}

// recv may return fewer bytes than asked, so the loop continues until count is reached. The result
// is count, -1 on an error or 0 on a peer close. For example, with count 10, a peer that sends 4
// bytes and closes yields 0, although those 4 bytes were added to BytesReceived.
int32_t TSarvelTCPConnection::DoRead(void* buffer, int32_t count, std::string& error) {
  // A read on a closed connection fails with the ENOTSOCK code text and -1, and no recv is made.
  if (closed_.load()) {
    error = WSAErrorText(kWsaEnotsock);
    return -1;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t got = 0;
  ssize_t n = 0;
  while (got < count) {
    n = ::recv(fd_, out + got, static_cast<size_t>(count - got), 0);
    if (n > 0) {
      got += static_cast<int32_t>(n);
      AddBytesReceived(static_cast<uint32_t>(n));
      continue;
    }
    // A signal interruption is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  if (got == count) return count;
  // errno is captured before any call that could change it.
  const int err = (n < 0) ? errno : 0;
  // closed_ is checked first. The shutdown from Close makes recv return 0 or an error, and either
  // one is then reported as an interruption rather than as a peer close.
  if (closed_.load()) {
    // Woken by a local Close, not by the peer.
    error = WSAErrorText(kWsaEintr);
  } else if (n < 0) {
    error = WSAErrorText(WSAErrorFromErrno(err));
  } else {
    // A peer close has no error code of its own (code 0 would read "LAN_ERROR 00000000"): it is
    // put into words, never a stale code.
    error = res::kTransportPeerClosed;
  }
  return n < 0 ? -1 : 0;
}

// The data is split into PacketSize chunks, each sent completely. For example, 20000 bytes at 8192
// go out as 8192, 8192 and 3616.
int32_t TSarvelTCPConnection::DoWrite(const void* buffer, int32_t count, std::string& error) {
  if (closed_.load()) {
    error = WSAErrorText(kWsaEnotsock);
    return -1;
  }
  // The size is read once, so a concurrent SetPacketSize cannot change the chunking in the middle
  // of a write.
  const int32_t chunkMax = PacketSize();
  if (chunkMax <= 0) {
    error = WSAErrorText(kWsaEinval);
    return -1;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const int32_t chunk = std::min(chunkMax, count - done);
    int32_t sent = 0;
    while (sent < chunk) {
      // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
      // would end the process.
      ssize_t n = ::send(fd_, in + done + sent, static_cast<size_t>(chunk - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<int32_t>(n);
        AddBytesSent(static_cast<uint32_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      const int err = (n < 0) ? errno : 0;
      error = closed_.load() ? WSAErrorText(kWsaEintr) : WSAErrorText(WSAErrorFromErrno(err));
      return n < 0 ? -1 : 0;
    }
    done += chunk;
  }
  return count;
}

// There is no chunking here: each send is non-blocking and takes whatever fits. Only EAGAIN waits,
// in poll, for the time left. For example, with a 1000 ms limit and 400 ms already spent waiting,
// the next poll gets 600 ms.
int32_t TSarvelTCPConnection::DoWriteWithin(const void* buffer, int32_t count, std::chrono::milliseconds limit,
                                            std::string& error) {
  if (closed_.load()) {
    error = WSAErrorText(kWsaEnotsock);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    // Never blocks: a full send buffer waits in poll, which the deadline bounds.
    const ssize_t n = ::send(fd_, in + done, static_cast<size_t>(count - done), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<int32_t>(n);
      AddBytesSent(static_cast<uint32_t>(n));
      continue;
    }
    const int err = (n < 0) ? errno : 0;
    if (n < 0 && err == EINTR) continue;
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
      // The time left is recomputed before every wait, so all the waits together stay within one
      // deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fds{fd_, POLLOUT, 0};
      // A poll that times out ends the write with the time-out text. A poll error or error event
      // loops back to send, which then reports the socket's own error.
      if (left.count() <= 0 || ::poll(&fds, 1, static_cast<int>(left.count())) == 0) {
        error = WSAErrorText(kWsaEtimedout);
        return -1;
      }
      continue;
    }
    // As in DoRead, a local Close is reported as an interruption rather than as the socket error.
    error = closed_.load() ? WSAErrorText(kWsaEintr) : WSAErrorText(WSAErrorFromErrno(err));
    return n < 0 ? -1 : 0;
  }
  return count;
}

// ---------------------------------------------------------------------------------------------

TSarvelTCPClientConnectionFactory::TSarvelTCPClientConnectionFactory() {
  // The eventfd is non-blocking so that the drains in CreateConnection never block when the
  // counter is zero.
  cancelEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without the event connects still work; they just cannot be cancelled early.
}

TSarvelTCPClientConnectionFactory::~TSarvelTCPClientConnectionFactory() {
  if (cancelEvent_ >= 0) ::close(cancelEvent_);
}

// settingsMutex_ guards every setting, so a connect on another thread copies a consistent set.
uint16_t TSarvelTCPClientConnectionFactory::Port() const {
  std::lock_guard lock(settingsMutex_);
  return port_;
}
void TSarvelTCPClientConnectionFactory::SetPort(uint16_t port) {
  std::lock_guard lock(settingsMutex_);
  port_ = port;
}
std::string TSarvelTCPClientConnectionFactory::IPAddress() const {
  std::lock_guard lock(settingsMutex_);
  return ipAddress_;
}
void TSarvelTCPClientConnectionFactory::SetIPAddress(const std::string& address) {
  std::lock_guard lock(settingsMutex_);
  ipAddress_ = address;
}
int32_t TSarvelTCPClientConnectionFactory::PacketSize() const {
  std::lock_guard lock(settingsMutex_);
  return packetSize_;
}
bool TSarvelTCPClientConnectionFactory::SetPacketSize(int32_t packetSize) {
  if (packetSize <= 0) return false;
  std::lock_guard lock(settingsMutex_);
  packetSize_ = packetSize;
  return true;
}
void TSarvelTCPClientConnectionFactory::SetConnectTimeoutMs(int timeoutMs) {
  std::lock_guard lock(settingsMutex_);
  // For example, 0 or -5 gives 5000.
  connectTimeoutMs_ = timeoutMs > 0 ? timeoutMs : kDefaultConnectTimeoutMs;
}

void TSarvelTCPClientConnectionFactory::SetNameLookup(TNameLookup lookup) {
  std::lock_guard lock(settingsMutex_);
  // An empty function brings back the system lookup when CreateConnection copies the settings.
  nameLookup_ = std::move(lookup);
}

// The generation is bumped before the event is signalled. A connect woken by the event therefore
// already sees cancelled() true instead of draining the signal as a stale one.
void TSarvelTCPClientConnectionFactory::CancelConnect() {
  cancelGeneration_.fetch_add(1);
  if (cancelEvent_ >= 0) {
    uint64_t one = 1;
    (void)!::write(cancelEvent_, &one, sizeof one);
  }
}

TSarvelAbstractConnection* TSarvelTCPClientConnectionFactory::CreateConnection() {
  std::string host;
  uint16_t port;
  int32_t packetSize;
  int timeoutMs;
  TNameLookup lookup;
  {
    std::lock_guard lock(settingsMutex_);
    // Everything is copied under the lock, so changes made during the connect apply only to later
    // connects.
    lookup = nameLookup_ ? nameLookup_ : TNameLookup(SystemNameLookup);
    host = ipAddress_;
    port = port_;
    packetSize = packetSize_;
    timeoutMs = connectTimeoutMs_;
  }
  // The snapshot is taken before draining. A cancel after this point stops this connect, and one
  // before it does not.
  const uint64_t generation = cancelGeneration_.load();
  if (cancelEvent_ >= 0) {
    // Forget wake-ups meant for earlier connects.
    uint64_t value;
    (void)!::read(cancelEvent_, &value, sizeof value);
  }
  // The lambda captures by reference and is used only within this call.
  const std::function<bool()> cancelled = [&] { return cancelGeneration_.load() != generation; };

  // One deadline covers both the lookup and the connect. For example, with 5000 ms and a lookup
  // that takes 1200 ms, the connect has about 3800 ms left.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  const int resolveCode = ResolveIPv4(host, deadline, cancelled, lookup, address.sin_addr);
  if (resolveCode != 0) {
    SetLastError(platform::Format(res::kTransportHostNotFound, {WSAErrorText(resolveCode)}));
    return nullptr;
  }
  address.sin_port = htons(port);

  // The socket is non-blocking so that connect returns EINPROGRESS and the wait can be bounded by
  // poll.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) {
    SetLastError(platform::Format(res::kTransportSocketNotCreated, {ErrnoText(errno)}));
    return nullptr;
  }
  // Every failure after the socket exists goes through fail, which shuts down and closes fd and
  // sets the "connect" text.
  auto fail = [&](int wsaCode) -> TSarvelAbstractConnection* {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    SetLastError(platform::Format(res::kTransportConnectFailed, {WSAErrorText(wsaCode)}));
    return nullptr;
  };

  // This catches a cancel that arrived while the lookup was finishing.
  if (cancelled()) return fail(kWsaEintr);
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc < 0 && errno == EINTR);
  // An immediate success (rc 0) skips the wait entirely.
  if (rc < 0 && errno != EINPROGRESS) return fail(WSAErrorFromErrno(errno));

  if (rc < 0) {
    // Wait for the connect to finish, a cancel, or the time bound.
    for (;;) {
      if (cancelled()) return fail(kWsaEintr);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return fail(kWsaEtimedout);
      // Without the event, poll is given a count of 1, so the second entry is ignored.
      pollfd fds[2] = {{fd, POLLOUT, 0}, {cancelEvent_, POLLIN, 0}};
      // The slice bounds a missed wake-up when another connect drained the shared event.
      const int slice = static_cast<int>(std::min<long long>(left.count(), 200));
      int n = ::poll(fds, cancelEvent_ >= 0 ? 2 : 1, slice);
      // An EINTR from poll loops back and rechecks both the cancel and the deadline.
      if (n < 0 && errno != EINTR) return fail(WSAErrorFromErrno(errno));
      // Writability or an error event on the socket ends the wait, and SO_ERROR then tells which
      // outcome it was.
      if (n > 0 && fds[0].revents != 0) break;
      // The event is readable but the generation is unchanged, so the signal belonged to another
      // connect. It is drained so that poll does not keep returning at once.
      if (n > 0 && fds[1].revents != 0 && !cancelled()) {
        uint64_t value;  // a wake-up meant for a connect that started earlier
        (void)!::read(cancelEvent_, &value, sizeof value);
      }
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    // SO_ERROR carries the result of the finished non-blocking connect.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) < 0) soError = errno;
    if (soError != 0) return fail(WSAErrorFromErrno(soError));
  }

  // The connection itself blocks.
  int flags = ::fcntl(fd, F_GETFL, 0);
  // Read and Write rely on blocking recv and send, and WriteWithin asks for non-blocking behaviour
  // per call with MSG_DONTWAIT.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // On success LastError() is cleared so it no longer shows an earlier failure.
  SetLastError("");
  // The connection takes ownership of fd and closes it in its destructor.
  return new TSarvelTCPConnection(fd, packetSize);
}

}  // namespace client
