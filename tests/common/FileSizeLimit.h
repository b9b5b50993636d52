#pragma once
// A full disk as a test can make it anywhere: while the object lives, this process may not write
// a file past the given size (RLIMIT_FSIZE), and with SIGXFSZ ignored every write that would
// goes wrong with EFBIG ("File too large") instead of ending the process. Pipes and terminals
// (the test's own output) are not limited.
#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace testcommon {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("getrlimit failed");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      ::sigaction(SIGXFSZ, &oldAction_, nullptr);  // no destructor runs for a throwing constructor
      throw std::runtime_error("setrlimit failed");
    }
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  struct sigaction oldAction_ {};
};

}  // namespace testcommon
