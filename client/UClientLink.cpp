#include "client/UClientLink.h"

#include <algorithm>
#include <utility>

#include "resources/ClientStrings.h"

namespace client {

bool LockUntil(std::mutex& mutex, std::chrono::steady_clock::time_point deadline) {
  while (!mutex.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TClientLink

void TClientLink::Start() {
  thread_ = std::jthread([this] { Execute(); });
}

void TClientLink::Join() {
  if (thread_.joinable()) thread_.join();
}

void TClientLink::PostError(const std::string& text) {
  // A read or write that failed because the client itself closed the connection (deactivation,
  // drop, silence) is no error worth telling the user about.
  if (stop_) return;
  client_.PostError(text);
}

bool TClientLink::Stopped() {
  std::lock_guard lock(client_.mutex_);
  return stop_;
}

void TClientLink::SetStop() {
  std::lock_guard lock(client_.mutex_);
  stop_ = true;
}

void TClientLink::Execute() {
  for (;;) {
    if (Connect()) {
      if (Login()) {
        {
          std::lock_guard lock(client_.mutex_);
          loggedIn_ = true;
        }
        if (mode_ == lmReceiveOnly)
          ServeReceives();
        else
          ServeRequests();
      }
      GoDown();
    }
    Pause();
    std::lock_guard lock(client_.mutex_);
    if (terminate_) break;
  }
}

bool TClientLink::Connect() {
  TQClient& c = client_;
  TSarvelClientConnectionFactory* factory;
  {
    std::unique_lock lock(c.mutex_);
    // One connect at a time through the factory, and none while a drop is under way.
    c.cv_.wait(lock, [&] { return terminate_ || (!c.connecting_ && !c.dropping_); });
    if (terminate_) return false;
    factory = c.factory_;
    if (!factory) return false;
    c.connecting_ = true;
  }
  // Outside the client lock: a slow connect must not hold up PostPacket or deactivation, which
  // cancels it.
  std::unique_ptr<TSarvelAbstractConnection> connection(factory->CreateConnection());

  std::unique_lock lock(c.mutex_);
  c.connecting_ = false;
  c.cv_.notify_all();
  c.cv_.wait(lock, [&] { return terminate_ || !c.dropping_; });
  if (terminate_ || !connection) return false;  // a failed connect posts nothing
  connection_ = std::move(connection);
  stop_ = false;
  counted_ = true;
  ++c.linkCount_;
  // A fresh connection is not to be dropped for the silence of an old one.
  c.TouchSend();
  c.TouchRecv();
  if (!c.connected_) {
    c.connected_ = true;
    if (!c.asyncConnect_) c.connectSignalled_ = true;
    c.cv_.notify_all();
    c.PostNotify(0);
  }
  return true;
}

bool TClientLink::Login() {
  TQClient& c = client_;
  std::array<uint8_t, kLoginPayloadSize> payload;
  {
    std::lock_guard lock(c.mutex_);
    payload = BuildLoginPayload(mode_, static_cast<uint8_t>(c.clientType_), c.sessionGuid_, c.password_);
  }
  PQPacket login = c.BuildPacket(pkLogin, payload.data(), static_cast<uint32_t>(payload.size()));
  if (!SendPacket(*connection_, *login, *this, &writeLock_)) return false;
  login.reset();
  PQPacket reply;
  if (!ReceivePacket(*connection_, reply, *this)) return false;
  const bool accepted =
      (reply->Kind() == pkLoginReply || reply->Kind() == pkLoginReplyAlt) && reply->Final() == kFinalMark;
  {
    std::lock_guard lock(c.mutex_);
    c.loginRefused_ = !accepted;
  }
  // A refusal brings the link down with a text of its own, before the drop it causes is told:
  // a wrong password must not look like a server that is not there.
  if (!accepted) PostError(std::string(res::kLoginRefused));
  return accepted;
}

void TClientLink::ServeRequests() {
  TQClient& c = client_;
  for (;;) {
    PQPacket packet;
    uint64_t serial = 0;
    {
      std::unique_lock lock(c.mutex_);
      if (stop_) return;
      packet = c.TakeNextPacketLocked(serial);
      if (!packet) {
        idle_ = true;
        c.cv_.wait(lock, [&] { return signalled_ || stop_; });
        signalled_ = false;
        idle_ = false;
        packet = std::move(sendPacket_);
        serial = std::exchange(sendSerial_, 0);
      }
    }
    if (!packet) continue;  // woken without a packet: look at stop again

    int32_t lastKind = 0;
    while (packet) {
      {
        std::lock_guard lock(c.mutex_);
        if (stop_) {
          // Not sent: back to the queue, where a release or the next link finds it.
          c.QueuePacketLocked(std::move(packet), serial);
          return;
        }
      }
      if (!SendPacket(*connection_, *packet, *this, &writeLock_)) {
        c.PostPacket(std::move(packet), serial);  // sent again by the next link that is able
        SetStop();
        return;
      }
      packet.reset();
      if (mode_ == lmSendOnly) {
        std::lock_guard lock(c.mutex_);
        packet = c.TakeNextPacketLocked(serial);
        continue;
      }
      PQPacket reply;
      if (!ReceivePacket(*connection_, reply, *this)) {
        SetStop();
        return;
      }
      lastKind = reply->Kind();
      c.DispatchReply(std::move(reply));
      {
        std::lock_guard lock(c.mutex_);
        packet = c.TakeNextPacketLocked(serial);
      }
      // Fetch what the server holds for us until it says there is no more.
      if (!packet && lastKind != pkNoMore) packet = c.BuildPacket(pkPoll);
    }
  }
}

void TClientLink::ServeReceives() {
  while (!Stopped()) {
    PQPacket packet;
    if (!ReceivePacket(*connection_, packet, *this)) {
      SetStop();
      return;
    }
    client_.DispatchReply(std::move(packet));
  }
}

void TClientLink::GoDown() {
  TQClient& c = client_;
  std::unique_lock lock(c.mutex_);
  loggedIn_ = false;
  if (counted_) {
    counted_ = false;
    if (--c.linkCount_ == 0) c.cv_.notify_all();
  }
  if (connection_) {
    connection_->Close();
    connection_.reset();
  }
  if (!c.connected_ || c.dropping_) return;
  if (!c.disconnectOnError_ && c.linkCount_ != 0) return;  // only this link reconnects

  // Drop the whole client connection.
  c.dropping_ = true;
  c.NewSessionLocked();
  for (auto& link : c.links_) {
    if (link.get() == this) continue;
    link->stop_ = true;
    if (link->connection_) link->connection_->Close();
  }
  c.cv_.notify_all();
  // Waits with the lock released: the other links need it to go down.
  c.cv_.wait(lock, [&] { return c.linkCount_ == 0; });
  c.connected_ = false;
  c.ReleaseCommandsLocked();
  c.PostNotify(1);
  c.dropping_ = false;
  c.cv_.notify_all();
}

void TClientLink::Pause() {
  TQClient& c = client_;
  std::unique_lock lock(c.mutex_);
  // TimeControlOut x 2 s, and never less than one step, so a dead server is not hammered.
  const auto steps = std::max<int64_t>(1, int64_t{c.timeControlOut_.load()} * 20);
  c.cv_.wait_for(lock, c.timing_.PauseStep * steps, [&] { return terminate_; });
}

// ---------------------------------------------------------------------------------------------
// TClientLive

namespace {
// How long the supervisor may spend writing a keep-alive on a receive link.
constexpr std::chrono::milliseconds kKeepAliveWriteLimit{1000};
}  // namespace

void TClientLive::KeepAlive(std::unique_lock<std::mutex>& lock) {
  TQClient& c = client_;
  PQPacket keepAlive = c.BuildPacket(pkKeepAlive);
  const bool senderIdle = c.queue_.empty() && std::any_of(c.links_.begin(), c.links_.end(), [](const auto& l) {
                            return l->mode_ != lmReceiveOnly && l->idle_;
                          });
  TClientLink* carrier = nullptr;
  if (!senderIdle) {
    for (auto& link : c.links_) {
      if (link->mode_ == lmReceiveOnly && link->loggedIn_ && link->connection_ && !link->stop_) {
        carrier = link.get();
        break;
      }
    }
  }
  if (!carrier) {
    // Behind the request the request link waits on, when there is no other way.
    c.QueuePacketLocked(std::move(keepAlive));
    return;
  }
  // A statement the server takes long over keeps the request link silent; without this the
  // silence check would drop a server that is alive. The receive link only reads, so its own
  // thread never writes and the write lock is free but for deactivation.
  std::shared_ptr<TSarvelAbstractConnection> connection = carrier->connection_;
  std::mutex& writeLock = carrier->writeLock_;
  lock.unlock();
  c.TouchSend();
  if (LockUntil(writeLock, std::chrono::steady_clock::now() + kKeepAliveWriteLimit)) {
    std::lock_guard write(writeLock, std::adopt_lock);
    std::string ignored;  // a broken connection shows in its link's own read
    connection->WriteWithin(keepAlive->Data(), static_cast<int32_t>(keepAlive->Size()), kKeepAliveWriteLimit,
                            ignored);
  }
  lock.lock();
}

void TClientLive::Start() {
  thread_ = std::jthread([this] { Execute(); });
}

void TClientLive::Join() {
  if (thread_.joinable()) thread_.join();
}

void TClientLive::Execute() {
  TQClient& c = client_;
  std::unique_lock lock(c.mutex_);
  while (!terminate_) {
    if (c.active_ && !c.connected_)
      ++failTicks_;
    else
      failTicks_ = 0;

    const uint16_t out = c.timeControlOut_;
    if (c.connected_ && out > 0 && c.SinceSend() > c.timing_.Second * out) KeepAlive(lock);

    const uint16_t in = c.timeControlIn_;
    if (in > 0 && c.SinceRecv() > c.timing_.Second * in) {
      for (auto& link : c.links_) {
        link->stop_ = true;
        if (link->connection_) link->connection_->Close();
      }
      c.cv_.notify_all();
    }

    if (failTicks_ > 2) {
      c.ReleaseCommandsLocked();
      if (!c.asyncConnect_) {
        c.connectSignalled_ = true;
        c.cv_.notify_all();
      }
      failTicks_ = 0;
    }
    c.cv_.wait_for(lock, c.timing_.Tick, [&] { return terminate_; });
  }
}

}  // namespace client
