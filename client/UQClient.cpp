#include "client/UQClient.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>

#include "client/UClientLink.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace client {


namespace {

// How long deactivation waits to write the logout on a request link.
constexpr std::chrono::milliseconds kLogoutTimeLimit{1000};

std::atomic<uint32_t> g_nextReference{0};

// 0 stands for "no route" on the wire, so references start at 1 and skip 0 on wrap-around.
uint32_t NewReference() {
  for (;;) {
    const uint32_t ref = g_nextReference.fetch_add(1) + 1;
    if (ref != 0) return ref;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TQAbstractCommand

TQAbstractCommand::TQAbstractCommand()
    : reference_(NewReference()), alive_(std::make_shared<TQAbstractCommand*>(this)), aliveWeak_(alive_) {}

TQAbstractCommand::~TQAbstractCommand() { Detach(); }

void TQAbstractCommand::Detach() {
  alive_.reset();
  if (TQClient* client = client_.exchange(nullptr)) client->UnregisterCommand(this);
}

TQClient* TQAbstractCommand::QClient() const { return client_.load(); }

void TQAbstractCommand::SetQClient(TQClient* client) {
  if (TQClient* old = client_.exchange(nullptr)) old->UnregisterCommand(this);
  client_ = client;
  if (client) client->RegisterCommand(this);
}

// ---------------------------------------------------------------------------------------------
// TQClient: settings

TQClient::TQClient(platform::Dispatcher& dispatcher)
    : dispatcher_(dispatcher), alive_(std::make_shared<Alive>()), aliveWeak_(alive_) {}

TQClient::~TQClient() {
  // Nothing may reach the GUI after this point, not even what the deactivation below posts.
  alive_.reset();
  Deactivate();
  std::lock_guard lock(mutex_);
  for (TQAbstractCommand* command : commands_) command->client_ = nullptr;
  commands_.clear();
}

void TQClient::SetActive(bool value) {
  if (value)
    Activate();
  else
    Deactivate();
}

TSarvelClientConnectionFactory* TQClient::ConnectionFactory() const {
  std::lock_guard lock(mutex_);
  return factory_;
}

void TQClient::SetConnectionFactory(TSarvelClientConnectionFactory* factory) {
  if (active_) SetActive(false);
  std::lock_guard lock(mutex_);
  factory_ = factory;
}

std::string TQClient::ClientName() const { return builder_.ClientName(); }

void TQClient::SetClientName(const std::string& name) {
  if (active_) SetActive(false);
  builder_.SetClientName(name);
}

TClientType TQClient::ClientType() const {
  std::lock_guard lock(mutex_);
  return clientType_;
}

void TQClient::SetClientType(TClientType type) {
  if (active_) SetActive(false);
  std::lock_guard lock(mutex_);
  clientType_ = type;
}

std::string TQClient::PassWord() const {
  std::lock_guard lock(mutex_);
  return password_;
}

void TQClient::SetPassWord(const std::string& password) {
  if (active_) SetActive(false);
  std::lock_guard lock(mutex_);
  password_ = password;
}

uint32_t TQClient::MaxConnecion() const {
  std::lock_guard lock(mutex_);
  return maxConnecion_;
}

void TQClient::SetMaxConnecion(uint32_t count) {
  if (count < 1 || count > kMaxLinks)
    throw std::invalid_argument("MaxConnecion must be from 1 to " + std::to_string(kMaxLinks));
  if (active_) SetActive(false);
  std::lock_guard lock(mutex_);
  maxConnecion_ = count;
}

bool TQClient::Connected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

bool TQClient::LoginRefused() const {
  std::lock_guard lock(mutex_);
  return loginRefused_;
}

void TQClient::SetTiming(TClientTiming timing) {
  std::lock_guard lock(mutex_);
  timing_ = timing;
}

void TQClient::SetEventBacklogLimits(TEventBacklogLimits limits) {
  std::lock_guard lock(mutex_);
  backlogLimits_ = limits;
}

// ---------------------------------------------------------------------------------------------
// TQClient: activation and deactivation

void TQClient::NewSessionLocked() {
  std::random_device random;
  for (size_t i = 0; i < sessionGuid_.size(); i += 4) {
    const uint32_t word = random();
    for (size_t k = 0; k < 4; ++k) sessionGuid_[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
}

void TQClient::Activate() {
  {
    std::lock_guard lock(mutex_);
    if (!factory_ || active_) return;
    active_ = true;
    NewSessionLocked();
    connectSignalled_ = false;
    loginRefused_ = false;
    connected_ = false;
    linkCount_ = 0;
    dropping_ = false;
    connecting_ = false;
    TouchSend();
    TouchRecv();
    // Whatever was queued belongs to callers that were already told there is no answer.
    queue_.clear();
    for (uint32_t i = 0; i < maxConnecion_; ++i) {
      const TLinkMode mode = i == 0 ? lmRequest : (i % 2 == 1 ? lmReceiveOnly : lmSendOnly);
      links_.push_back(std::make_unique<TClientLink>(*this, mode));
    }
    for (auto& link : links_) link->Start();
    live_ = std::make_unique<TClientLive>(*this);
    live_->Start();
  }
  if (!asyncConnect_) {
    bool connected;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return connectSignalled_; });
      connected = connected_;
    }
    if (!connected) Deactivate();
  }
}

void TQClient::Deactivate() {
  TClientLive* live;
  {
    std::lock_guard lock(mutex_);
    if (!active_) return;
    active_ = false;
    live = live_.get();
    if (live) live->terminate_ = true;
    cv_.notify_all();
  }
  if (live) live->Join();

  TSarvelClientConnectionFactory* factory;
  {
    std::lock_guard lock(mutex_);
    factory = factory_;
    for (auto& link : links_) {
      // Told to stop before its connection closes, so the failing read is known as ours.
      link->terminate_ = true;
      link->stop_ = true;
      if (link->connection_) {
        if (link->mode_ == lmRequest) {
          // Under the link's write lock, so the logout never interleaves with a poll. A server
          // that stopped reading must not freeze the program's closing: the lock and the write
          // together get a bounded time, then the connection is closed anyway.
          PQPacket logout = builder_.BuildPacket(pkLogout);
          const auto deadline = Clock::now() + kLogoutTimeLimit;
          if (LockUntil(link->writeLock_, deadline)) {
            std::lock_guard write(link->writeLock_, std::adopt_lock);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            std::string ignored;
            if (left.count() > 0)
              link->connection_->WriteWithin(logout->Data(), static_cast<int32_t>(logout->Size()), left, ignored);
          }
        }
        link->connection_->Close();
      }
    }
    cv_.notify_all();
  }
  // A link may be inside a connect to a dead server: keep cancelling until no connect runs. No
  // link starts a new one once told to end.
  if (factory) {
    std::unique_lock lock(mutex_);
    while (connecting_) {
      lock.unlock();
      factory->CancelConnect();
      lock.lock();
      cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return !connecting_; });
    }
  }
  // Links are joined without the lock: a link going down needs it to finish its drop.
  for (auto& link : links_) link->Join();

  std::lock_guard lock(mutex_);
  links_.clear();
  live_.reset();
  ReleaseCommandsLocked();
}

// ---------------------------------------------------------------------------------------------
// TQClient: packets and the send queue

PQPacket TQClient::BuildPacket(int32_t kind, const void* payload, uint32_t size) const {
  return builder_.BuildPacket(kind, payload, size);
}

void TQClient::PostPacket(PQPacket packet, uint64_t requestSerial) {
  if (!packet) return;
  std::lock_guard lock(mutex_);
  QueuePacketLocked(std::move(packet), requestSerial);
}

bool TQClient::RequestPendingLocked(const TQPacket& packet, uint64_t requestSerial) const {
  if (requestSerial == 0) return true;
  const uint32_t ref = TopRoute(packet);
  for (TQAbstractCommand* command : commands_) {
    if (command->Reference() == ref) return command->RequestPending(requestSerial);
  }
  return false;  // the command is gone: nobody waits for the answer
}

void TQClient::QueuePacketLocked(PQPacket packet, uint64_t requestSerial) {
  // A request released before it got here (a drop between the command making it current and
  // posting it, or a link handing back one it could not send) must not run on a later connection,
  // where its answer would also reach the command's next request.
  if (!RequestPendingLocked(*packet, requestSerial)) return;
  if (queue_.empty()) {
    for (auto& link : links_) {
      if (link->mode_ != lmReceiveOnly && link->idle_) {
        link->idle_ = false;
        link->sendPacket_ = std::move(packet);
        link->sendSerial_ = requestSerial;
        link->signalled_ = true;
        cv_.notify_all();
        return;
      }
    }
  }
  queue_.push_back(QueueNode{std::move(packet), queueOrder_++, requestSerial});
}

PQPacket TQClient::TakeNextPacketLocked(uint64_t& requestSerial) {
  requestSerial = 0;
  if (queue_.empty()) return nullptr;
  // Highest priority first; the oldest among equals.
  auto best = queue_.begin();
  for (auto it = queue_.begin() + 1; it != queue_.end(); ++it) {
    if (it->packet->QueuePriority() > best->packet->QueuePriority()) best = it;
  }
  PQPacket packet = std::move(best->packet);
  requestSerial = best->requestSerial;
  queue_.erase(best);
  return packet;
}

PQPacket TQClient::NextPacket() {
  std::lock_guard lock(mutex_);
  uint64_t ignored;
  return TakeNextPacketLocked(ignored);
}

void TQClient::ReleaseCommandsLocked() {
  for (TQAbstractCommand* command : commands_) {
    if (!command->IsEventComponent()) command->SetResult(nullptr);
  }
  // A request still waiting to go out would run after its caller gave up on it, and its reply
  // would answer the caller's next request instead.
  // No link's hand-over slot needs emptying: a slot is filled only for a link idle on a live
  // connection, and a release runs only once no link holds one (drop, give-up) or after the links
  // were joined (deactivation). A request posted after this release is refused by its serial.
  std::erase_if(queue_, [](const QueueNode& node) { return node.packet->RouteCount() > 0; });
}

// ---------------------------------------------------------------------------------------------
// TQClient: commands, replies and events

void TQClient::RegisterCommand(TQAbstractCommand* command) {
  if (!command) return;
  std::lock_guard lock(mutex_);
  if (std::find(commands_.begin(), commands_.end(), command) == commands_.end()) commands_.push_back(command);
}

void TQClient::UnregisterCommand(TQAbstractCommand* command) {
  std::lock_guard lock(mutex_);
  std::erase(commands_, command);
}

void TQClient::DispatchReply(PQPacket packet) {
  if (!packet) return;
  std::lock_guard lock(mutex_);
  DispatchReplyLocked(std::move(packet));
}

void TQClient::DispatchReplyLocked(PQPacket packet) {
  const std::string sender = platform::Cp1251ToUtf8(packet->SenderName());
  if (packet->RouteCount() > 0) {
    const uint32_t ref = TopRoute(*packet);
    for (TQAbstractCommand* command : commands_) {
      if (command->Reference() == ref) {
        PopRoute(*packet);
        command->SetResult(std::move(packet));
        return;
      }
    }
    // The command is gone; the reply is not lost silently.
    BroadcastEventLocked(sender, 0, packet->Data(), packet->Size(), evUndelivered);
    return;
  }
  BroadcastEventLocked(sender, 0, packet->Payload().data(), packet->PayloadSize(), packet->Kind());
}

void TQClient::BroadcastEventLocked(const std::string& senderName, uint32_t senderRef, const void* data,
                                    uint32_t size, int32_t eventType) {
  if (std::none_of(commands_.begin(), commands_.end(), [](auto* c) { return c->IsEventComponent(); })) return;
  // What the record holds while it waits: its data, its sender's name and the record itself.
  const size_t cost = size + senderName.size() + sizeof(TQRecordEvent);
  {
    std::lock_guard lock(backlog_->mutex);
    if (backlog_->events + 1 > backlogLimits_.Events || backlog_->bytes + cost > backlogLimits_.Bytes) {
      EventDroppedLocked();
      return;
    }
    ++backlog_->events;
    backlog_->bytes += cost;
  }
  // The last posted copy to be delivered or discarded gives the record's share back.
  std::shared_ptr<EventBacklog> backlog = backlog_;
  std::shared_ptr<TQRecordEvent> record(new TQRecordEvent, [backlog, cost](TQRecordEvent* r) {
    delete r;
    std::lock_guard lock(backlog->mutex);
    --backlog->events;
    backlog->bytes -= cost;
  });
  record->SenderName = senderName;
  record->SenderRef = senderRef;
  record->EventTime = platform::Now();
  record->EventType = eventType;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size > 0) record->Data.assign(bytes, bytes + size);
  std::shared_ptr<const TQRecordEvent> shared = std::move(record);
  for (TQAbstractCommand* command : commands_) {
    if (!command->IsEventComponent()) continue;
    std::weak_ptr<TQAbstractCommand*> target = command->aliveWeak_;
    dispatcher_.post([target, shared] {
      if (auto component = target.lock()) (*component)->EventArrived(shared.get());
    });
  }
}

void TQClient::EventDroppedLocked() {
  ++backlog_->dropped;
  if (backlog_->reportPosted) return;
  backlog_->reportPosted = true;
  std::weak_ptr<Alive> alive = aliveWeak_;
  std::shared_ptr<EventBacklog> backlog = backlog_;
  // Behind the events already waiting: by the time it runs they are delivered, and the count
  // covers every event dropped until then.
  dispatcher_.post([this, alive, backlog] {
    uint64_t dropped;
    {
      std::lock_guard lock(backlog->mutex);
      dropped = std::exchange(backlog->dropped, 0);
      backlog->reportPosted = false;
    }
    if (!alive.lock()) return;
    if (OnError) OnError(*this, platform::Format(res::kEventsDropped, {dropped}));
  });
}

void TQClient::PostError(const std::string& text) {
  std::weak_ptr<Alive> alive = aliveWeak_;
  dispatcher_.post([this, alive, text] {
    if (!alive.lock()) return;
    if (OnError) OnError(*this, text);
  });
}

void TQClient::PostNotify(int what) {
  std::weak_ptr<Alive> alive = aliveWeak_;
  dispatcher_.post([this, alive, what] {
    if (!alive.lock()) return;
    if (what == 0) {
      if (OnConnect) OnConnect(*this);
    } else {
      if (OnDisconnect) OnDisconnect(*this);
    }
  });
}

TQClient::Clock::duration TQClient::SinceSend() const {
  return Clock::now() - Clock::time_point(Clock::duration(lastSend_.load()));
}

TQClient::Clock::duration TQClient::SinceRecv() const {
  return Clock::now() - Clock::time_point(Clock::duration(lastRecv_.load()));
}

}  // namespace client
