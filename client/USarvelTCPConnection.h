#pragma once
// The TCP transport: a blocking connection over a POSIX socket, the factory that connects it, and
// the texts of the WinSock error codes that every transport failure is reported with.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "client/USarvelAbstracts.h"

namespace client {

// Message text of a WinSock error code; codes outside the table give "LAN_ERROR " and the code as
// eight upper-case hexadecimal digits.
std::string WSAErrorText(int code);

// WinSock codes for the POSIX errno values and resolver (getaddrinfo) results, so the same texts
// appear on every platform. Peer close is code 0.
int WSAErrorFromErrno(int err);
int WSAErrorFromResolver(int gaiError, int err);

class TSarvelTCPConnection : public TSarvelAbstractConnection {
 public:
  static constexpr int kDefaultPacketSize = 8192;

  // Takes ownership of an already connected socket; the descriptor is closed by the destructor.
  // A packet size of 0 or less, which could never make progress, is taken as 8192.
  TSarvelTCPConnection(int socket, int32_t packetSize);
  ~TSarvelTCPConnection() override;

  // Marks the connection closed and shuts the socket down, which wakes a Read or Write blocked on
  // another thread. The descriptor itself stays allocated until destruction, so a concurrent call
  // never touches a reused descriptor.
  void Close() override;

  // -1 once closed.
  int Socket() const;
  int32_t PacketSize() const { return packetSize_.load(std::memory_order_relaxed); }
  // A size of 0 or less could never make progress: refused (false), the old size stays.
  bool SetPacketSize(int32_t packetSize);

 protected:
  int32_t DoRead(void* buffer, int32_t count, std::string& error) override;
  int32_t DoWrite(const void* buffer, int32_t count, std::string& error) override;
  int32_t DoWriteWithin(const void* buffer, int32_t count, std::chrono::milliseconds limit,
                        std::string& error) override;

 private:
  const int fd_;
  std::atomic<bool> closed_{false};
  std::atomic<int32_t> packetSize_;
};

class TSarvelTCPClientConnectionFactory : public TSarvelClientConnectionFactory {
 public:
  static constexpr uint16_t kDefaultPort = 2001;
  static constexpr std::string_view kDefaultIPAddress = "127.0.0.1";
  static constexpr int kDefaultConnectTimeoutMs = 5000;

  TSarvelTCPClientConnectionFactory();
  ~TSarvelTCPClientConnectionFactory() override;

  // Resolves IPAddress (IPv4), connects within the connect time-out and returns the connection, or
  // nullptr with LastError(): "Не найден хост: ", "Создание сокета: " or "Соединение: " and the
  // error text. A connect cancelled by CancelConnect fails with the text of code 10004.
  TSarvelAbstractConnection* CreateConnection() override;
  void CancelConnect() override;

  uint16_t Port() const;
  void SetPort(uint16_t port);
  std::string IPAddress() const;
  void SetIPAddress(const std::string& address);
  int32_t PacketSize() const;
  // Refused (false, old value kept) when 0 or less.
  bool SetPacketSize(int32_t packetSize);
  // The bound of one connect, name lookup included; 0 or less restores the default.
  void SetConnectTimeoutMs(int timeoutMs);

  // Looks a host name up: 0 with its first IPv4 address (network byte order), or a WinSock code.
  // Runs on a thread of its own, which a connect waits for only within its time bound; tests put
  // a lookup of their own in place of the system's.
  using TNameLookup = std::function<int(const std::string& host, uint32_t& address)>;
  void SetNameLookup(TNameLookup lookup);

 private:
  mutable std::mutex settingsMutex_;
  uint16_t port_ = kDefaultPort;
  std::string ipAddress_{kDefaultIPAddress};
  int32_t packetSize_ = TSarvelTCPConnection::kDefaultPacketSize;
  int connectTimeoutMs_ = kDefaultConnectTimeoutMs;
  TNameLookup nameLookup_;  // empty: the system's

  // Wakes connects in progress: CancelConnect bumps the generation and signals the event.
  std::atomic<uint64_t> cancelGeneration_{0};
  int cancelEvent_ = -1;
};

}  // namespace client
