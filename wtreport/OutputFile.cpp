#include "wtreport/OutputFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"

namespace wtreport {

namespace fs = std::filesystem;

// The new files that may be there, for a signal that ends the program: a slot holds a folder and
// a name from just after the file is made until it is renamed or removed. The signal handler
// reads them, so they are plain memory behind lock-free flags.
struct TNewFileSlot {
  std::atomic<bool> Claimed{false};  // by an output, for its life
  std::atomic<bool> Made{false};     // Folder and Name name a new file
  int Folder = -1;
  char Name[64] = {};
};

namespace {

// Bytes kept before they are written.
constexpr size_t kBufferSize = 64 * 1024;

TFileId IdOf(const struct stat& st) { return TFileId{st.st_dev, st.st_ino}; }

// The first bytes of every SQLite database file, the terminating zero included.
constexpr char kSQLiteHeader[] = "SQLite format 3";

static_assert(std::atomic<bool>::is_always_lock_free);
TNewFileSlot gNewFiles[8];

TNewFileSlot* ClaimSlot() {
  for (TNewFileSlot& slot : gNewFiles) {
    bool free = false;
    if (slot.Claimed.compare_exchange_strong(free, true)) return &slot;
  }
  return nullptr;  // more outputs at once than slots: theirs are not removed by a signal
}

// Removes the new files, then lets the signal end the program as it would have.
extern "C" void RemoveNewFilesAndEnd(int signal) {
  const int saved = errno;
  for (TNewFileSlot& slot : gNewFiles)
    if (slot.Made.load(std::memory_order_acquire)) ::unlinkat(slot.Folder, slot.Name, 0);
  errno = saved;
  ::raise(signal);  // the handler was reset on entry: the default action now
}

// Whether a folder is this process's table of open descriptors (/proc/PID/fd, or a thread's,
// /proc/PID/task/TID/fd), as its real path reads.
bool IsOwnDescriptorFolder(const fs::path& folder) {
  const fs::path own = fs::path("/proc") / std::to_string(::getpid());
  if (folder.filename() != "fd") return false;
  const fs::path above = folder.parent_path();
  return above == own || above.parent_path() == own / "task";
}

// The open descriptor of this process that a path names, through its links (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), if it names one. A name spelt otherwise than the system reads it
// ("03") names none.
std::optional<int> DescriptorNamed(const std::string& target) {
  std::error_code ec;
  fs::path path = fs::absolute(target, ec);
  if (ec) return std::nullopt;
  for (int links = 0; links < 40; ++links) {  // as many links as the system follows
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const fs::path folder = fs::canonical(path.parent_path(), ec);
    if (ec) return std::nullopt;
    if (IsOwnDescriptorFolder(folder)) {
      int fd = -1;
      const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), fd);
      if (err != std::errc() || end != name.data() + name.size() || std::to_string(fd) != name)
        return std::nullopt;
      return fd;
    }
    struct stat entry {};
    if (::lstat((folder / name).c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
      return std::nullopt;
    const fs::path link = fs::read_symlink(folder / name, ec);
    if (ec) return std::nullopt;
    path = link.is_absolute() ? link : folder / link;
  }
  return std::nullopt;
}

}  // namespace

void RemoveNewFilesOnSignals() {
  // Only a signal the program was started with at its default action is changed: one its caller
  // ignores (nohup) stays ignored.
  const auto atDefault = [](int signal) {
    struct sigaction old {};
    return ::sigaction(signal, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 &&
           old.sa_handler == SIG_DFL;
  };
  // A write to a pipe or a FIFO whose reader left, or past the file-size limit (ulimit -f), fails
  // with its reason instead of ending the program without a word; the output says so and goes as
  // on any failed write.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    if (atDefault(signal)) ::sigaction(signal, &ignore, nullptr);
  }
  // Every other signal whose default action ends the program.
  std::vector<int> ending = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                             SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ending.push_back(signal);
  struct sigaction removeAndEnd {};
  removeAndEnd.sa_handler = RemoveNewFilesAndEnd;
  sigemptyset(&removeAndEnd.sa_mask);
  removeAndEnd.sa_flags = SA_RESETHAND;
  for (const int signal : ending) {
    if (atDefault(signal)) ::sigaction(signal, &removeAndEnd, nullptr);
  }
}

TOutputFile::TOutputFile(std::string target, TWriteFunction write)
    : target_(std::move(target)), write_(std::move(write)) {
  if (!write_) {
    write_ = [](const std::string&, int fd, const void* data, size_t size) {
      return ::write(fd, data, size);
    };
  }
}

TOutputFile::~TOutputFile() {
  Remove();
  if (slot_) slot_->Claimed = false;
  if (folderFd_ >= 0) ::close(folderFd_);
}

void TOutputFile::NameDescriptor() {
  descriptorNamed_ = true;
  descriptor_ = DescriptorNamed(target_);
  // Only looked at: a number the caller did not open is not open now, whatever the outputs open
  // later.
  if (descriptor_ && ::fcntl(*descriptor_, F_GETFD) < 0) descriptorError_ = errno;
}

TOutputFile::TLookup TOutputFile::Resolve(std::string& error) {
  const auto fail = [&](std::string_view why) {
    error = "cannot write " + target_ + ": " + std::string(why);
    return TLookup::Failed;
  };
  // A descriptor the caller opened (a shell's "> file" or ">> file") is written through itself,
  // at its own offset and with its own flags: opened again it would start at the beginning, and a
  // new file renamed over its file would take the place of what the caller keeps.
  if (!descriptorNamed_) NameDescriptor();
  if (descriptorError_ != 0) return fail(std::strerror(descriptorError_));
  if (const std::optional<int> descriptor = descriptor_) {
    struct stat open {};
    const int flags = ::fcntl(*descriptor, F_GETFL);
    if (flags < 0 || ::fstat(*descriptor, &open) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(open.st_mode)) return TLookup::Folder;
    if ((flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY) return fail(std::strerror(EBADF));
    fd_ = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return fail(std::strerror(errno));
    inPlace_ = true;
    replaces_ = IdOf(open);
    return TLookup::Done;
  }

  // What the name leads to now: the one look-up that everything later is compared with.
  struct stat found {};
  const int probe = ::open(target_.c_str(), O_PATH | O_CLOEXEC);
  if (probe >= 0) {
    const bool known = ::fstat(probe, &found) == 0;
    const int err = errno;
    if (!known || S_ISDIR(found.st_mode)) {
      ::close(probe);
      return known ? TLookup::Folder : fail(std::strerror(err));
    }
    if (!S_ISREG(found.st_mode)) {
      // A device or a pipe has no folder to make a new file in, and no half of it stays behind:
      // the very one looked up is opened.
      fd_ = ::open(("/proc/self/fd/" + std::to_string(probe)).c_str(),
                   O_WRONLY | O_NOCTTY | O_CLOEXEC);
      const int openErr = errno;
      ::close(probe);
      if (fd_ < 0) return fail(std::strerror(openErr));
      inPlace_ = true;
      replaces_ = IdOf(found);
      return TLookup::Done;
    }
  } else if (errno != ENOENT) {
    return fail(std::strerror(errno));
  }

  // The folder and the name there: of the file found, the path it was found at; a new file, or
  // a link that leads nowhere, is made in the folder the path names and replaces that name.
  std::error_code ec;
  fs::path resolved;
  if (probe >= 0) {
    resolved = fs::read_symlink("/proc/self/fd/" + std::to_string(probe), ec);
    if (ec) resolved = fs::canonical(target_, ec);  // no /proc: looked up again, checked below
    ::close(probe);
  } else {
    const fs::path absolute = fs::absolute(target_, ec);
    if (!ec) resolved = fs::weakly_canonical(absolute, ec);
  }
  if (ec) return fail(ec.message());
  name_ = resolved.filename().string();
  if (name_.empty() || name_ == "." || name_ == "..") return fail(std::strerror(ENOENT));
  folderFd_ = ::open(resolved.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return fail(std::strerror(errno));
  struct stat folder {}, entry {};
  if (::fstat(folderFd_, &folder) != 0) return fail(std::strerror(errno));
  folderId_ = IdOf(folder);
  if (::fstatat(folderFd_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    replaces_ = IdOf(entry);
  } else if (errno != ENOENT) {
    return fail(std::strerror(errno));
  }
  // The name must hold what the first look-up found: a link that changed in between is refused,
  // never followed.
  const bool same = probe >= 0 ? replaces_ && *replaces_ == IdOf(found) && S_ISREG(entry.st_mode)
                               : !replaces_ || S_ISLNK(entry.st_mode);
  if (!same) return fail("its name changed while it was looked up");
  return TLookup::Done;
}

bool TOutputFile::SamePlace(const TOutputFile& other) const {
  if (replaces_ && other.replaces_ && *replaces_ == *other.replaces_) return true;
  return folderId_ && other.folderId_ && *folderId_ == *other.folderId_ && name_ == other.name_;
}

bool TOutputFile::NameAsLookedUp(struct stat& entry) const {
  if (::fstatat(folderFd_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT && !replaces_;
  return replaces_ && *replaces_ == IdOf(entry);
}

bool TOutputFile::HoldsSQLiteDatabase(int& err) const {
  err = 0;
  if (!replaces_) return false;
  int fd = -1;
  if (inPlace_) {
    // A file the caller opened is read through its descriptor (a device or a pipe holds none).
    struct stat open {};
    if (fd_ < 0 || ::fstat(fd_, &open) != 0 || !S_ISREG(open.st_mode)) return false;
    fd = ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(),
                O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } else {
    if (folderFd_ < 0) return false;
    fd = ::openat(folderFd_, name_.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) return false;  // a link that leads nowhere is replaced itself
  }
  if (fd < 0) {
    err = errno;
    return true;
  }
  char head[sizeof kSQLiteHeader];
  ssize_t n;
  do {
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) err = errno;
  ::close(fd);
  return n < 0 || (n == sizeof head && std::memcmp(head, kSQLiteHeader, sizeof head) == 0);
}

bool TOutputFile::Open(std::string& error) {
  const auto fail = [&](std::string_view why) {
    error = "cannot write " + target_ + ": " + std::string(why);
    return false;
  };
  if (inPlace_) return fd_ >= 0 || fail(std::strerror(EBADF));
  if (folderFd_ < 0) return fail(std::strerror(EBADF));
  struct stat old {};
  const bool replaces = replaces_.has_value();
  if (!NameAsLookedUp(old)) return fail("its name changed after it was looked up");
  // A rename needs only the folder's permission: a file its user cannot write is kept by hand.
  if (const int err = replaces ? platform::ReplaceRefusal(folderFd_, name_, old) : 0) return fail(std::strerror(err));
  if (!slot_) slot_ = ClaimSlot();
  for (int n = 0; fd_ < 0; ++n) {
    // Short whatever the target's name, so a name as long as the system allows still works.
    newName_ = ".wt-report." + std::to_string(::getpid()) + "." + std::to_string(n);
    fd_ = ::openat(folderFd_, newName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || n >= 100)) {
      const int err = errno;
      newName_.clear();
      return fail(std::strerror(err));
    }
  }
  if (slot_ && newName_.size() < sizeof slot_->Name) {
    slot_->Folder = folderFd_;
    std::memcpy(slot_->Name, newName_.c_str(), newName_.size() + 1);
    slot_->Made.store(true, std::memory_order_release);
  }
  if (replaces && S_ISREG(old.st_mode)) (void)::fchmod(fd_, old.st_mode & 07777);  // kept
  struct stat made {};
  if (::fstat(fd_, &made) != 0) {
    const int err = errno;
    Remove();
    return fail(std::strerror(err));
  }
  made_ = IdOf(made);
  return true;
}

bool TOutputFile::Commit(std::string& error) {
  const auto fail = [&](std::string_view why) {
    error = "cannot write " + target_ + ": " + std::string(why);
    Remove();
    return false;
  };
  if (fd_ < 0) return fail(std::strerror(EBADF));
  if (!Flush()) return fail(std::strerror(*failure_));
  if (!inPlace_ && ::fsync(fd_) != 0) return fail(std::strerror(errno));
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return fail(std::strerror(errno));
  if (inPlace_) return true;

  // Exactly the name looked up, in exactly that folder, and only while it holds what it held;
  // the file renamed must be the one made.
  struct stat made {};
  if (::fstatat(folderFd_, newName_.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0 || IdOf(made) != made_)
    return fail("the new file was changed during the run");
  struct stat entry {};
  if (!NameAsLookedUp(entry)) return fail("its name changed during the run; it is left as it was");
  if (const int err = replaces_ ? platform::ReplaceRefusal(folderFd_, name_, entry) : 0) return fail(std::strerror(err));
  if (int err; HoldsSQLiteDatabase(err))
    return fail(err ? std::strerror(err) : "it holds an SQLite database now");
  int renamed;
  if (replaces_) {
    renamed = ::renameat(folderFd_, newName_.c_str(), folderFd_, name_.c_str());
  } else {
    // A name that was free must still be: whatever took it meanwhile is not replaced.
    renamed = ::renameat2(folderFd_, newName_.c_str(), folderFd_, name_.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))  // a file system without it
      renamed = ::renameat(folderFd_, newName_.c_str(), folderFd_, name_.c_str());
    if (renamed != 0 && errno == EEXIST)
      return fail("its name changed during the run; it is left as it was");
  }
  if (renamed != 0) return fail(std::strerror(errno));
  if (slot_) slot_->Made = false;  // after the rename: a signal in between finds no file
  newName_.clear();
  return true;
}

TOutputFile::int_type TOutputFile::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  buffer_.push_back(traits_type::to_char_type(c));
  if (buffer_.size() >= kBufferSize) Flush();
  return c;
}

std::streamsize TOutputFile::xsputn(const char* s, std::streamsize n) {
  buffer_.append(s, static_cast<size_t>(n));
  if (buffer_.size() >= kBufferSize) Flush();
  return n;  // a failure is kept for Commit, which reports it
}

bool TOutputFile::Flush() {
  if (failure_) return false;
  if (fd_ < 0) {
    failure_ = EBADF;
    return false;
  }
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write_(target_, fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = n < 0 ? errno : EIO;
      buffer_.clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

void TOutputFile::Remove() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!newName_.empty() && folderFd_ >= 0) ::unlinkat(folderFd_, newName_.c_str(), 0);
  if (slot_) slot_->Made = false;
  newName_.clear();
}

std::optional<TFileId> FileIdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdOf(st);
}

}  // namespace wtreport
