#pragma once
// A test's body run in a child process, as the same user or, for a test run as root, as the user
// "nobody": root reads and writes any file, so what a permission refuses shows only to another
// user. GoogleTest's assertions do not reach the parent from there: the child reports in words.
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace testcommon {

// Collects what went wrong in a child process.
struct Report {
  std::string Text;
  void Expect(bool ok, const std::string& what) {
    if (!ok) Text += what + "\n";
  }
};

// The user "nobody" and its group.
struct TUser {
  uid_t Uid = 65534;
  gid_t Gid = 65534;
};
inline TUser Nobody() {
  TUser user;
  if (const passwd* pw = ::getpwnam("nobody")) {
    user.Uid = pw->pw_uid;
    user.Gid = pw->pw_gid;
  }
  return user;
}

enum class Privileges { Same, DropRoot };

// A child process running body; Wait() returns what it reported, empty when all went well. With
// DropRoot a child of root runs as the user "nobody".
class ChildProcess {
 public:
  ChildProcess(std::function<std::string()> body, Privileges privileges) {
    const TUser nobody = Nobody();
    int fds[2];
    if (::pipe(fds) != 0) {
      failure_ = "pipe failed";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      std::string report;
      if (privileges == Privileges::DropRoot && ::geteuid() == 0 &&
          (::setgroups(0, nullptr) != 0 || ::setgid(nobody.Gid) != 0 ||
           ::setuid(nobody.Uid) != 0))
        report = "cannot drop root privileges";
      if (report.empty()) {
        try {
          report = body();
        } catch (const std::exception& e) {
          report = std::string("exception: ") + e.what();
        }
      }
      for (size_t done = 0; done < report.size();) {
        ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    out_ = fds[0];
    if (pid_ < 0) {
      ::close(out_);
      failure_ = "fork failed";
    }
  }

  std::string Wait() {
    if (pid_ <= 0) return failure_;
    std::string report;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;  // a signal is no end of the report
      if (n <= 0) break;
      report.append(buffer, static_cast<size_t>(n));
    }
    ::close(out_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "the child process failed";
    return report;
  }

  ~ChildProcess() {
    if (pid_ > 0) Wait();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string failure_;
};

inline std::string RunInChild(std::function<std::string()> body, Privileges privileges) {
  return ChildProcess(std::move(body), privileges).Wait();
}

}  // namespace testcommon
