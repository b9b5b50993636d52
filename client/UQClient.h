#pragma once
// The client component through which the whole program talks to the security server: it keeps a
// set of link threads connected through a connection factory, queues outgoing packets, routes
// replies back to the command that asked and broadcasts unrouted packets as server events.
// Everything the GUI thread must see reaches it through the Dispatcher, in posting order.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/UQPacket.h"
#include "client/UQPacketIo.h"
#include "client/USarvelAbstracts.h"
#include "platform/DateTime.h"
#include "platform/Dispatcher.h"

namespace client {

class TQClient;
class TClientLink;
class TClientLive;

// One server event as event components receive it. SenderName is UTF-8 (the wire holds 1251);
// Data is the payload, or for evUndelivered the whole packet.
struct TQRecordEvent {
  std::string SenderName;
  uint32_t SenderRef = 0;
  platform::TDateTime EventTime = 0;
  int32_t EventType = 0;
  std::vector<uint8_t> Data;
  uint32_t DataSize() const { return static_cast<uint32_t>(Data.size()); }
};
using PQRecordEvent = const TQRecordEvent*;

// What registers with a client: commands that wait for routed replies and event components that
// hear server events. The client knows a command by its 32-bit reference, which travels on the
// route stack of the command's requests.
class TQAbstractCommand {
 public:
  TQAbstractCommand();
  // Unregisters from its client. A derived class whose SetResult touches its own members must call
  // Detach() first thing in its own destructor: a link thread may route a reply to it until then.
  virtual ~TQAbstractCommand();
  TQAbstractCommand(const TQAbstractCommand&) = delete;
  TQAbstractCommand& operator=(const TQAbstractCommand&) = delete;

  TQClient* QClient() const;
  // Unregisters from the old client, registers with the new one (nullptr: none). Never deactivates.
  virtual void SetQClient(TQClient* client);

  // The reference pushed on the route stack of this command's requests; unique in the process.
  uint32_t Reference() const { return reference_; }

  // Whether the request with this serial still waits for its answer. The client asks under its
  // lock before it queues a request's packet, so a request released meanwhile never leaves.
  virtual bool RequestPending(uint64_t /*serial*/) const { return true; }

  // A routed reply (owned from now on), or nullptr when the client releases waiting commands
  // because no answer will come (drop, connect give-up, deactivation). Runs on a link thread or the
  // thread that deactivates, with the client lock held: it must not block and must not call back
  // into the client.
  virtual void SetResult(PQPacket packet) = 0;

 protected:
  // Unregisters from the client (waiting for a SetResult in progress) and stops event delivery.
  void Detach();

  // Event components say true; they receive every server event through EventArrived.
  virtual bool IsEventComponent() const { return false; }
  // GUI thread, through the client's dispatcher, in posting order; never after destruction.
  virtual void EventArrived(PQRecordEvent /*event*/) {}

 private:
  friend class TQClient;
  const uint32_t reference_;
  std::atomic<TQClient*> client_{nullptr};
  // Expires with the component, so an event posted before its destruction is not delivered.
  std::shared_ptr<TQAbstractCommand*> alive_;
  const std::weak_ptr<TQAbstractCommand*> aliveWeak_;  // read by link threads; never reassigned
};

// The client kind announced in the login, one byte. Only this program's own kind has a name; the
// other ordinals belong to other kinds of client.
enum class TClientType : uint8_t {
  WorkTimes = 4,
};

enum TLinkMode : uint8_t { lmRequest = 0, lmSendOnly = 1, lmReceiveOnly = 2 };

// When server events are dropped because too many still wait for the GUI thread, OnError gets
// res::kEventsDropped with how many.

// How much event data may wait for the GUI thread at once (a GUI thread blocked in a query
// dispatches nothing). Past either bound further events are dropped and counted.
struct TEventBacklogLimits {
  size_t Events = 10000;
  size_t Bytes = 64u * 1024 * 1024;
};

// The waits the client uses, injectable so tests run fast. Tick is the supervisor's check period;
// PauseStep the unit of the reconnect pause (20 steps per TimeControlOut second); Second the unit
// of TimeControlOut and TimeControlIn.
struct TClientTiming {
  std::chrono::milliseconds Tick{1000};
  std::chrono::milliseconds PauseStep{100};
  std::chrono::milliseconds Second{1000};
};

class TQClient {
 public:
  using TNotifyEvent = std::function<void(TQClient& sender)>;
  using TNotifyError = std::function<void(TQClient& sender, const std::string& error)>;

  static constexpr uint32_t kMaxLinks = 64;

  explicit TQClient(platform::Dispatcher& dispatcher);
  // Nothing is delivered after destruction, not even the OnDisconnect of the deactivation it runs.
  ~TQClient();
  TQClient(const TQClient&) = delete;
  TQClient& operator=(const TQClient&) = delete;

  // Published settings. Setters of ConnectionFactory, ClientName, ClientType, PassWord and
  // MaxConnecion deactivate an active client first; the others take effect at once.
  bool Active() const { return active_.load(); }
  void SetActive(bool value);
  TSarvelClientConnectionFactory* ConnectionFactory() const;
  void SetConnectionFactory(TSarvelClientConnectionFactory* factory);
  bool AsyncConnect() const { return asyncConnect_.load(); }
  void SetAsyncConnect(bool value) { asyncConnect_ = value; }
  bool DisconnectOnError() const { return disconnectOnError_.load(); }
  void SetDisconnectOnError(bool value) { disconnectOnError_ = value; }
  std::string ClientName() const;
  void SetClientName(const std::string& name);  // keeps the first 21 characters
  TClientType ClientType() const;
  void SetClientType(TClientType type);
  std::string PassWord() const;
  void SetPassWord(const std::string& password);
  uint32_t MaxConnecion() const;
  // 1 to 64 links; other values throw std::invalid_argument and change nothing.
  void SetMaxConnecion(uint32_t count);
  uint16_t TimeControlOut() const { return timeControlOut_.load(); }
  void SetTimeControlOut(uint16_t seconds) { timeControlOut_ = seconds; }
  uint16_t TimeControlIn() const { return timeControlIn_.load(); }
  void SetTimeControlIn(uint16_t seconds) { timeControlIn_ = seconds; }

  // GUI thread only (set them while inactive, or from the GUI thread at any time).
  TNotifyEvent OnConnect;
  TNotifyEvent OnDisconnect;
  TNotifyError OnError;

  // At least one link holds a connection (set before its login completes).
  bool Connected() const;
  // The server refused the last login of this activation (OnError has said so with
  // res::kLoginRefused); an accepted login or a new activation clears it.
  bool LoginRefused() const;

  void SetTiming(TClientTiming timing);
  void SetEventBacklogLimits(TEventBacklogLimits limits);

  // A new packet with this client's name as sender.
  PQPacket BuildPacket(int32_t kind, const void* payload = nullptr, uint32_t size = 0) const;
  // Hands the packet to an idle sending link or queues it; the client owns it from now on. A
  // command's request passes its serial: once the command says that request is no longer pending
  // (released by a drop), the packet is dropped instead, under the lock the release takes too.
  // Serial 0: a packet of no request.
  void PostPacket(PQPacket packet, uint64_t requestSerial = 0);
  // Next packet of the send queue (highest QueuePriority, oldest among equals), or none.
  PQPacket NextPacket();

  void RegisterCommand(TQAbstractCommand* command);
  void UnregisterCommand(TQAbstractCommand* command);

  // Delivers a received packet: routed replies to their command, the rest as events.
  void DispatchReply(PQPacket packet);
  // Posts the text for OnError.
  void PostError(const std::string& text);

 private:
  friend class TClientLink;
  friend class TClientLive;
  using Clock = std::chrono::steady_clock;
  struct Alive {};

  void Activate();
  void Deactivate();
  void QueuePacketLocked(PQPacket packet, uint64_t requestSerial = 0);
  // Next packet of the send queue with the serial of its request.
  PQPacket TakeNextPacketLocked(uint64_t& requestSerial);
  bool RequestPendingLocked(const TQPacket& packet, uint64_t requestSerial) const;
  void DispatchReplyLocked(PQPacket packet);
  void BroadcastEventLocked(const std::string& senderName, uint32_t senderRef, const void* data, uint32_t size,
                            int32_t eventType);
  // Releases every waiting command with no result and discards the requests that would otherwise
  // still go out after their callers were told there is no answer.
  void ReleaseCommandsLocked();
  void PostNotify(int what);
  // Counts a dropped event; the first drop since the last report posts one report, which names
  // every event dropped until the GUI thread reaches it.
  void EventDroppedLocked();
  void NewSessionLocked();
  void TouchSend() { lastSend_.store(Clock::now().time_since_epoch().count()); }
  void TouchRecv() { lastRecv_.store(Clock::now().time_since_epoch().count()); }
  Clock::duration SinceSend() const;
  Clock::duration SinceRecv() const;

  platform::Dispatcher& dispatcher_;
  std::shared_ptr<Alive> alive_;  // reset first at destruction: pending notifications then drop
  const std::weak_ptr<Alive> aliveWeak_;  // what posted calls hold; never reassigned

  mutable std::mutex mutex_;  // the client lock
  std::condition_variable cv_;

  std::atomic<bool> active_{false};
  std::atomic<bool> asyncConnect_{true};
  std::atomic<bool> disconnectOnError_{true};
  std::atomic<uint16_t> timeControlOut_{5};
  std::atomic<uint16_t> timeControlIn_{20};

  // Guarded by mutex_.
  TSarvelClientConnectionFactory* factory_ = nullptr;
  TClientType clientType_ = TClientType{0};
  std::string password_;
  uint32_t maxConnecion_ = 2;
  TClientTiming timing_;
  std::vector<std::unique_ptr<TClientLink>> links_;
  std::unique_ptr<TClientLive> live_;
  struct QueueNode {
    PQPacket packet;
    uint64_t order;
    uint64_t requestSerial;
  };
  std::vector<QueueNode> queue_;
  uint64_t queueOrder_ = 0;
  std::vector<TQAbstractCommand*> commands_;
  bool connected_ = false;
  bool connectSignalled_ = false;  // the connect event of a synchronous activation
  bool loginRefused_ = false;      // the last login of this activation was refused
  uint32_t linkCount_ = 0;         // links that hold a connection
  bool dropping_ = false;          // a whole-client drop is under way: links hold off reconnecting
  bool connecting_ = false;        // one link at a time asks the factory
  TSessionGUID sessionGuid_{};
  TQPacketBuilder builder_;  // holds ClientName; safe from any thread

  // What is posted to the GUI thread and not yet delivered. Shared with the posted records, whose
  // release gives their share back, also after the client is gone.
  struct EventBacklog {
    std::mutex mutex;
    size_t events = 0;
    size_t bytes = 0;
    uint64_t dropped = 0;
    bool reportPosted = false;
  };
  const std::shared_ptr<EventBacklog> backlog_ = std::make_shared<EventBacklog>();
  TEventBacklogLimits backlogLimits_;  // guarded by mutex_

  std::atomic<int64_t> lastSend_{0};
  std::atomic<int64_t> lastRecv_{0};
};

}  // namespace client
