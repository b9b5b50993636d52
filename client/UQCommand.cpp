#include "client/UQCommand.h"

#include <algorithm>

#include "client/UQTable.h"

namespace client {

// ---------------------------------------------------------------------------------------------
// TQCommand

TQCommand::~TQCommand() { Detach(); }

bool TQCommand::Waiting() const {
  std::lock_guard lock(mutex_);
  return current_ != 0;
}

uint64_t TQCommand::BeginRequestLocked() {
  const uint64_t serial = ++serial_;
  current_ = serial;
  result_.reset();
  return serial;
}

bool TQCommand::RequestPending(uint64_t serial) const {
  std::lock_guard lock(mutex_);
  return current_ == serial && completed_ != serial;
}

PQPacket TQCommand::Execute(int32_t kind, uint32_t size, const void* payload) {
  TQClient* client = QClient();
  if (!client) return nullptr;

  std::unique_lock lock(mutex_);
  const uint64_t serial = BeginRequestLocked();
  lock.unlock();

  // The request is current before the connected check: a release from here on completes it, and
  // a release that came earlier has left the client unconnected, so nothing is sent.
  if (!client->Connected()) {
    lock.lock();
    current_ = 0;
    return nullptr;
  }
  PQPacket packet = client->BuildPacket(kind, payload, size);
  PushRoute(*packet, Reference());
  if (OnBeforePost) OnBeforePost();
  // Refused by the client if a release completed the request meanwhile.
  client->PostPacket(std::move(packet), serial);

  lock.lock();
  cv_.wait(lock, [&] { return completed_ == serial; });
  current_ = 0;
  return std::move(result_);
}

void TQCommand::SetResult(PQPacket packet) {
  std::lock_guard lock(mutex_);
  if (current_ == 0 || completed_ == current_) return;  // nobody asked: the packet is dropped
  result_ = std::move(packet);
  completed_ = current_;
  cv_.notify_all();
}

// ---------------------------------------------------------------------------------------------
// TQDBCommand

TQDBCommand::~TQDBCommand() {
  Detach();
  for (TQTable* table : std::vector<TQTable*>(FUsers)) table->CommandDestroyed(this);
}


uint64_t TQDBCommand::BeginQuery(TQTable* table) {
  std::lock_guard lock(mutex_);
  FTable = table;
  return BeginRequestLocked();
}

void TQDBCommand::EndQuery() {
  std::lock_guard lock(mutex_);
  FTable = nullptr;
  current_ = 0;
}

void TQDBCommand::SetResult(PQPacket packet) {
  {
    std::lock_guard lock(mutex_);
    if (FTable) {
      // nullptr tells the table that its query was aborted; the request ends with it.
      if (!packet) completed_ = current_;
      FTable->PacketArrived(std::move(packet));
      return;
    }
  }
  TQCommand::SetResult(std::move(packet));
}

void TQDBCommand::AddUser(TQTable* table) {
  if (std::find(FUsers.begin(), FUsers.end(), table) == FUsers.end()) FUsers.push_back(table);
}

void TQDBCommand::RemoveUser(TQTable* table) { std::erase(FUsers, table); }

// ---------------------------------------------------------------------------------------------
// TQEvent

TQEvent::~TQEvent() { Detach(); }

void TQEvent::SetResult(PQPacket /*packet*/) {}

void TQEvent::EventArrived(PQRecordEvent event) {
  if (OnEventProc) OnEventProc(event);
}

}  // namespace client
