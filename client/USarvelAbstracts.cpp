/*
 * Wraps a connection's reads and writes with argument checks and keeps a last-error text under a
 * mutex. It also keeps factories in enumerators ordered by priority. A factory joins an enumerator
 * through SetEnumerator or AddFactory and records each enumerator holding it in holders_, so
 * whichever of the two is destroyed first unlinks itself from the other. An enumerator's
 * CreateConnection tries its factories in order on a copy of the list and returns the first
 * connection made.
 */
#include "client/USarvelAbstracts.h"

#include <algorithm>
#include <string>

#include "resources/ClientStrings.h"

namespace client {

namespace {
// A call that cannot succeed (a count of 0 or below) fails with the invalid-argument code's text.
std::string InvalidArgumentText() {
  // Finds the text by code in the transport error table; the text is empty when the code is
  // absent.
  for (const res::TErrorCodeText& entry : res::kTransportErrorTexts)
    if (entry.Code == 10022) return std::string(entry.Text);
  return {};
}
}  // namespace

TSarvelAbstractConnection::TSarvelAbstractConnection() = default;
TSarvelAbstractConnection::~TSarvelAbstractConnection() = default;

int32_t TSarvelAbstractConnection::Read(void* buffer, int32_t count, std::string& error) {
  error.clear();
  int32_t result = 0;
  // A count of 0 or below, or a null buffer, never reaches DoRead; the result is then 0 with the
  // text from InvalidArgumentText.
  if (count <= 0 || buffer == nullptr) {
    error = InvalidArgumentText();
  } else {
    result = DoRead(buffer, count, error);
  }
  // Stored even when empty, so a successful call clears the error an earlier call left.
  StoreError(error);
  return result;
}

int32_t TSarvelAbstractConnection::Write(const void* buffer, int32_t count, std::string& error) {
  error.clear();
  int32_t result = 0;
  if (count <= 0 || buffer == nullptr) {
    error = InvalidArgumentText();
  } else {
    result = DoWrite(buffer, count, error);
  }
  StoreError(error);
  return result;
}

int32_t TSarvelAbstractConnection::WriteWithin(const void* buffer, int32_t count, std::chrono::milliseconds limit,
                                               std::string& error) {
  error.clear();
  int32_t result = 0;
  if (count <= 0 || buffer == nullptr) {
    error = InvalidArgumentText();
  } else {
    result = DoWriteWithin(buffer, count, limit, error);
  }
  StoreError(error);
  return result;
}

int32_t TSarvelAbstractConnection::Read(void* buffer, int32_t count) {
  std::string error;
  // The error text is dropped here but is still kept for LastError.
  return Read(buffer, count, error);
}

int32_t TSarvelAbstractConnection::Write(const void* buffer, int32_t count) {
  std::string error;
  return Write(buffer, count, error);
}

std::string TSarvelAbstractConnection::LastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

void TSarvelAbstractConnection::StoreError(const std::string& error) {
  std::lock_guard lock(errorMutex_);
  lastError_ = error;
}

// ---------------------------------------------------------------------------------------------

TSarvelClientConnectionFactory::TSarvelClientConnectionFactory() = default;

TSarvelClientConnectionFactory::~TSarvelClientConnectionFactory() {
  // Leaves the enumerator set through SetEnumerator first. Each RemoveFactory call then takes one
  // entry out of holders_.
  SetEnumerator(nullptr);
  // Also leave the lists it joined through AddFactory alone.
  while (!holders_.empty()) holders_.back()->RemoveFactory(this);
}

std::string TSarvelClientConnectionFactory::LastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

void TSarvelClientConnectionFactory::SetLastError(std::string error) {
  std::lock_guard lock(errorMutex_);
  lastError_ = std::move(error);
}

void TSarvelClientConnectionFactory::SetEnumerator(TSarvelClientFactoryEnumerator* enumerator) {
  if (enumerator == enumerator_) return;
  if (enumerator_ != nullptr) enumerator_->RemoveFactory(this);
  if (enumerator != nullptr) enumerator->AddFactory(this);
  // Assigned after the calls, so the old enumerator is unlinked before the pointer changes.
  enumerator_ = enumerator;
}

// ---------------------------------------------------------------------------------------------

TSarvelClientFactoryEnumerator::~TSarvelClientFactoryEnumerator() {
  // Detach the held factories one by one so none keeps a reference to this enumerator.
  for (;;) {
    TSarvelClientConnectionFactory* factory = nullptr;
    {
      std::lock_guard lock(listMutex_);
      if (factories_.empty()) break;
      factory = factories_.front();
    }
    RemoveFactory(factory);
    // Cleared so that the factory's destructor does not call back into this enumerator through
    // SetEnumerator.
    if (factory->enumerator_ == this) factory->enumerator_ = nullptr;
  }
}

void TSarvelClientFactoryEnumerator::AddFactory(TSarvelClientConnectionFactory* factory) {
  // An enumerator is never added to its own list.
  if (factory == nullptr || factory == this) return;
  {
    std::lock_guard lock(listMutex_);
    auto pos = std::find_if(factories_.begin(), factories_.end(), [&](auto* f) {
      // Inserted before the first factory of lower priority, so the list runs from highest down
      // and equal ones keep arrival order. With priorities 5, 3, adding 4 gives 5, 4, 3, and
      // adding 3 gives 5, 3, 3.
      return f->Priority() < factory->Priority();
    });
    factories_.insert(pos, factory);
  }
  // Adding the same factory twice lists it twice and records this enumerator twice.
  factory->holders_.push_back(this);
}

void TSarvelClientFactoryEnumerator::RemoveFactory(TSarvelClientConnectionFactory* factory) {
  {
    std::lock_guard lock(listMutex_);
    // Removes only the first listing of a factory that was added more than once.
    auto pos = std::find(factories_.begin(), factories_.end(), factory);
    if (pos == factories_.end()) return;
    factories_.erase(pos);
  }
  // One entry per time it was added.
  auto& holders = factory->holders_;
  auto it = std::find(holders.begin(), holders.end(), this);
  if (it != holders.end()) holders.erase(it);
}

std::vector<TSarvelClientConnectionFactory*> TSarvelClientFactoryEnumerator::Factories() const {
  std::lock_guard lock(listMutex_);
  // Returns a copy, so callers iterate without holding the lock while factories are added or
  // removed.
  return factories_;
}

TSarvelAbstractConnection* TSarvelClientFactoryEnumerator::CreateConnection() {
  // This text stays the error when the list is empty; otherwise the error is the last tried
  // factory's.
  SetLastError("FactoryList is Emty");
  for (auto* factory : Factories()) {
    TSarvelAbstractConnection* connection = factory->CreateConnection();
    SetLastError(factory->LastError());
    if (connection != nullptr) return connection;
  }
  return nullptr;
}

void TSarvelClientFactoryEnumerator::CancelConnect() {
  // Passes the cancel to every factory listed at the time of the call.
  for (auto* factory : Factories()) factory->CancelConnect();
}

}  // namespace client
