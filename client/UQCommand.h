#pragma once
// Commands wait for the server's answer to a request they sent; event components hear what the
// server pushes unasked. Both register with one TQClient (see TQAbstractCommand in UQClient.h),
// which routes replies by the command's reference and broadcasts the rest as events.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "client/UQClient.h"

namespace client {

class TQTable;

// Sends one packet and blocks its caller until the routed reply arrives, or until the client
// releases its commands with no result (drop, connect give-up, deactivation). One caller at a time.
class TQCommand : public TQAbstractCommand {
 public:
  TQCommand() = default;
  ~TQCommand() override;

  // Builds a packet of this kind and payload, routes it to this command and waits. Returns the
  // plain reply (payload at offset 66, route popped), or nullptr when no answer came: no client,
  // a client that is not connected (nothing is sent then), or a release while waiting. Waits
  // without a time limit: liveness comes from the client's supervisor.
  virtual PQPacket Execute(int32_t kind, uint32_t size = 0, const void* payload = nullptr);

  // A reply or a release completes only the request that is current; anything else (a late reply,
  // a second release) is dropped, so it can neither overwrite an answer nor end the next Execute.
  void SetResult(PQPacket packet) override;

  // A caller is blocked in Execute.
  bool Waiting() const;

  // The current request has not yet been answered or released.
  bool RequestPending(uint64_t serial) const override;

  // Test hook: runs on the caller's thread after a request (Execute or a table query) has become
  // current and before its packet is posted, to widen that window.
  std::function<void()> OnBeforePost;

 protected:
  // Makes a new request current and returns its serial (mutex_ held).
  uint64_t BeginRequestLocked();

  // Guards the request state below; SetResult takes it on link threads with the client lock held,
  // so nothing waits for long under it.
  mutable std::mutex mutex_;
  uint64_t current_ = 0;    // serial of the request a caller waits for; 0 = none
  uint64_t completed_ = 0;  // serial of the last request that got its answer or release

 private:
  std::condition_variable cv_;
  uint64_t serial_ = 0;  // serial number of the last request
  PQPacket result_;
};

// The command through which remote tables run their queries. A table holds the query lock for the
// whole of one query; while it runs, every reply routed here goes to that table.
class TQDBCommand : public TQCommand {
 public:
  TQDBCommand() = default;
  // Tables that still refer to this command forget it.
  ~TQDBCommand() override;

  void SetResult(PQPacket packet) override;

  // One query at a time through this command (re-entrant for the thread that holds it).
  std::recursive_mutex& QueryLock() { return FQueryLock; }

  // A table's query becomes the current request: returns its serial. A release (SetResult with no
  // packet) aborts the query and ends the request, so its packet is refused if not yet posted.
  uint64_t BeginQuery(TQTable* table);
  void EndQuery();

 private:
  friend class TQTable;
  // Tables whose QDBCommand is this one (GUI thread only).
  void AddUser(TQTable* table);
  void RemoveUser(TQTable* table);

  std::recursive_mutex FQueryLock;
  // The table whose query runs here, or nullptr. Set and cleared under the command's lock, which
  // SetResult holds while it hands a reply over, so a table is never used after it let go.
  TQTable* FTable = nullptr;
  std::vector<TQTable*> FUsers;
};

// Receives server events and hands each one to OnEventProc on the GUI thread, in posting order.
// The record is only lent to the handler for the length of the call. An exception thrown by the
// handler leaves through the dispatcher, whose owner reports it like any other GUI-thread error.
class TQEvent : public TQAbstractCommand {
 public:
  using TQEventProc = std::function<void(PQRecordEvent event)>;

  TQEvent() = default;
  ~TQEvent() override;

  TQEventProc OnEventProc;

  // Nothing is ever routed to an event component: it never sends.
  void SetResult(PQPacket packet) override;

 protected:
  bool IsEventComponent() const override { return true; }
  void EventArrived(PQRecordEvent event) override;
};

}  // namespace client
