#pragma once
// The threads of an active client: one TClientLink per connection and the TClientLive supervisor.
// Their shared state is guarded by the client lock; each link's own write lock serialises writes
// on its connection.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "client/UQClient.h"

namespace client {

// Takes the lock unless it stays held until the deadline. Polled, because ThreadSanitizer cannot
// follow a timed mutex; only deactivation and the supervisor's keep-alive wait like this.
bool LockUntil(std::mutex& mutex, std::chrono::steady_clock::time_point deadline);

class TClientLink : public TLinkActivity {
 public:
  TClientLink(TQClient& client, TLinkMode mode) : client_(client), mode_(mode) {}
  ~TClientLink() override { Join(); }

  void Start();
  void Join();

  // TLinkActivity: what the packet transfers of this link report.
  void NoteSend() override { client_.TouchSend(); }
  void NoteReceipt() override { client_.TouchRecv(); }
  void PostError(const std::string& text) override;

 private:
  friend class TQClient;
  friend class TClientLive;

  void Execute();
  // Connects outside the client lock; true once a connection is counted.
  bool Connect();
  bool Login();
  void ServeRequests();
  void ServeReceives();
  // Link down: uncount, close, and drop the whole client when this link is the one to do it.
  void GoDown();
  void Pause();
  bool Stopped();
  void SetStop();

  TQClient& client_;
  const TLinkMode mode_;
  std::jthread thread_;

  // Guarded by the client lock. The connection is replaced only by the link thread (under the
  // lock), so that thread uses it without the lock while others may only Close it under the lock.
  // Shared so that the supervisor can write a keep-alive on it outside the lock.
  std::shared_ptr<TSarvelAbstractConnection> connection_;
  // Leave the current connection. Atomic as well, so error texts caused by our own close can be
  // told apart without the lock.
  std::atomic<bool> stop_{false};
  bool terminate_ = false;  // end the thread
  bool idle_ = false;       // waiting for a packet
  bool signalled_ = false;  // woken with a packet in sendPacket_ (or none)
  bool counted_ = false;    // holds a connection counted in the client's link count
  bool loggedIn_ = false;   // its connection's login was accepted
  PQPacket sendPacket_;     // handed over by the queue while idle
  uint64_t sendSerial_ = 0;  // the serial of its request (0: none)
  std::mutex writeLock_;
};

class TClientLive {
 public:
  explicit TClientLive(TQClient& client) : client_(client) {}
  ~TClientLive() { Join(); }

  void Start();
  void Join();

 private:
  friend class TQClient;
  void Execute();
  // Queues a keep-alive, or, when no sending link could take it now (the request link waits for
  // a slow reply), writes it on a receive link, where the server answers it. Client lock held;
  // released around that write.
  void KeepAlive(std::unique_lock<std::mutex>& lock);

  TQClient& client_;
  std::jthread thread_;
  bool terminate_ = false;  // guarded by the client lock
  int32_t failTicks_ = 0;
};

}  // namespace client
