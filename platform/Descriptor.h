#pragma once
// A file descriptor closed when it goes out of scope.
#include <unistd.h>

namespace platform {

struct TDescriptor {
  explicit TDescriptor(int f = -1) : fd(f) {}
  ~TDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  // Hands the descriptor over; it is no longer closed here.
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
  int fd;
};

}  // namespace platform
