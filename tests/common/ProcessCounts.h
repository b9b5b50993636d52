#pragma once
// Threads and open descriptors of this process, for tests that must leave none behind.
#include <dirent.h>

#include <chrono>
#include <cstddef>
#include <thread>

namespace testcommon {

inline size_t CountEntries(const char* dir) {
  size_t n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}
inline size_t Threads() { return CountEntries("/proc/self/task"); }
inline size_t Descriptors() { return CountEntries("/proc/self/fd"); }

// Waits, with a time bound, for both counts to come back to at most what they were.
inline bool Settles(size_t threads, size_t fds, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Threads() <= threads && Descriptors() <= fds) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace testcommon
