#pragma once
// Threads and open descriptors of this process, for tests that must leave none behind, and what
// a thread of it is blocked in.
#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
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

// Waits, with a time bound, until thread tid of this process is blocked in the system call
// syscallNumber (SYS_recvfrom, ...), as /proc reports it. A test that must act on a blocked call
// (close the socket under a read) cannot otherwise tell "about to call" from "blocked in it".
inline bool BlocksIn(pid_t tid, long syscallNumber,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    long number = -1;
    if (in >> number && number == syscallNumber) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace testcommon
