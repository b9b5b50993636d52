#pragma once
// Byte-stream connections to the security server and the factories that make them.
//
// A connection is owned by whoever asked a factory for it; its Read is called by one thread while
// other threads may Write (serialised by the caller) or Close it to wake that reader.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace client {

class TSarvelClientFactoryEnumerator;

class TSarvelAbstractConnection {
 public:
  TSarvelAbstractConnection();
  virtual ~TSarvelAbstractConnection();
  TSarvelAbstractConnection(const TSarvelAbstractConnection&) = delete;
  TSarvelAbstractConnection& operator=(const TSarvelAbstractConnection&) = delete;

  // Fills exactly count bytes or fails. Success: the result equals count and LastError() is empty.
  int32_t Read(void* buffer, int32_t count);
  // Writes exactly count bytes or fails; same success rule.
  int32_t Write(const void* buffer, int32_t count);
  // The same operations returning their own error text (empty on success). A reader and a writer
  // on two threads share LastError(), so whoever must judge its own call uses these.
  int32_t Read(void* buffer, int32_t count, std::string& error);
  int32_t Write(const void* buffer, int32_t count, std::string& error);
  // Write that gives up when the time limit passes (a peer that stopped reading), with the text
  // of the time-out. A connection that cannot bound its writes writes as Write does.
  int32_t WriteWithin(const void* buffer, int32_t count, std::chrono::milliseconds limit, std::string& error);

  // Releases the channel; safe to call more than once and from a thread other than the reader's,
  // whose blocked Read it wakes.
  virtual void Close() = 0;

  // Text of the last failure of Read or Write; empty when the last one succeeded.
  std::string LastError() const;
  uint32_t BytesSent() const { return bytesSent_.load(std::memory_order_relaxed); }
  uint32_t BytesReceived() const { return bytesReceived_.load(std::memory_order_relaxed); }

 protected:
  // Transfer count bytes; on failure set error (non-empty) and return 0 or -1.
  virtual int32_t DoRead(void* buffer, int32_t count, std::string& error) = 0;
  virtual int32_t DoWrite(const void* buffer, int32_t count, std::string& error) = 0;
  virtual int32_t DoWriteWithin(const void* buffer, int32_t count, std::chrono::milliseconds /*limit*/,
                                std::string& error) {
    return DoWrite(buffer, count, error);
  }

  void AddBytesSent(uint32_t n) { bytesSent_.fetch_add(n, std::memory_order_relaxed); }
  void AddBytesReceived(uint32_t n) { bytesReceived_.fetch_add(n, std::memory_order_relaxed); }

 private:
  void StoreError(const std::string& error);

  mutable std::mutex errorMutex_;
  std::string lastError_;
  std::atomic<uint32_t> bytesSent_{0};
  std::atomic<uint32_t> bytesReceived_{0};
};

class TSarvelClientConnectionFactory {
 public:
  TSarvelClientConnectionFactory();
  virtual ~TSarvelClientConnectionFactory();
  TSarvelClientConnectionFactory(const TSarvelClientConnectionFactory&) = delete;
  TSarvelClientConnectionFactory& operator=(const TSarvelClientConnectionFactory&) = delete;

  // A new connected connection owned by the caller, or nullptr with LastError() saying why.
  virtual TSarvelAbstractConnection* CreateConnection() = 0;
  // Makes connects in progress on any thread give up at once (deactivation must not wait for a
  // dead server). Later connects are not affected.
  virtual void CancelConnect() {}

  std::string LastError() const;
  int32_t Priority() const { return priority_; }
  // Set before joining an enumerator; the enumerator's order is fixed when a factory joins.
  void SetPriority(int32_t priority) { priority_ = priority; }

  TSarvelClientFactoryEnumerator* Enumerator() const { return enumerator_; }
  // Leaves the old enumerator, joins the new one, then stores it; same or none is allowed.
  void SetEnumerator(TSarvelClientFactoryEnumerator* enumerator);

 protected:
  void SetLastError(std::string error);

 private:
  friend class TSarvelClientFactoryEnumerator;

  mutable std::mutex errorMutex_;
  std::string lastError_;
  int32_t priority_ = 0;
  TSarvelClientFactoryEnumerator* enumerator_ = nullptr;
  // Every enumerator whose list holds this factory (through Enumerator or AddFactory), so that
  // destroying the factory takes it out of each list.
  std::vector<TSarvelClientFactoryEnumerator*> holders_;
};

// Tries its factories from the highest Priority down and returns the first connection made.
class TSarvelClientFactoryEnumerator : public TSarvelClientConnectionFactory {
 public:
  TSarvelClientFactoryEnumerator() = default;
  ~TSarvelClientFactoryEnumerator() override;

  TSarvelAbstractConnection* CreateConnection() override;
  void CancelConnect() override;

  // Inserts keeping descending Priority; among equal priorities the earlier-added stays first.
  void AddFactory(TSarvelClientConnectionFactory* factory);
  // Removes by identity; an absent factory is ignored. A factory that is destroyed removes itself.
  void RemoveFactory(TSarvelClientConnectionFactory* factory);
  std::vector<TSarvelClientConnectionFactory*> Factories() const;

 private:
  mutable std::mutex listMutex_;
  std::vector<TSarvelClientConnectionFactory*> factories_;
};

}  // namespace client
