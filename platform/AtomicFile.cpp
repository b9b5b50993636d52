#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The new file's name: hidden, after the name it replaces (cut short, so that a name as long as
// the system allows still leaves room), then a part that differs from try to try.
std::string NewFileName(const std::string& name, unsigned attempt) {
  constexpr size_t kKept = 200;
  size_t kept = std::min(name.size(), kKept);
  // Not inside a UTF-8 character.
  while (kept < name.size() && kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
    --kept;
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(::getpid()) << 12) ^
                            (static_cast<unsigned long>(counter++) << 20) ^ attempt;
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (unsigned long rest = tag; suffix.size() < 6; rest /= 36) suffix += digits[rest % 36];
  return "." + name.substr(0, kept) + "." + suffix;
}

int OpenFolder(const char* path) {
  // Read access lets the rename be made durable; a folder that allows only writing still works.
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

}  // namespace

TAtomicFile::~TAtomicFile() {
  Discard();
  if (folder_ >= 0) ::close(folder_);
}

bool TAtomicFile::Fail(int error) {
  if (errno_ == 0) {
    errno_ = error ? error : EIO;
    error_ = std::strerror(errno_);
  }
  return false;
}

int ReplaceRefusal(int folder, const std::string& name, const struct stat& entry) {
  if (!S_ISREG(entry.st_mode)) return 0;  // a link that leads nowhere is replaced itself
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  // Root may write any file, but a file whose owner took the write permission away is one its
  // user made read-only all the same.
  if ((entry.st_mode & S_IWUSR) == 0) return EACCES;
  // In a sticky folder (/tmp) only the file's owner, the folder's or root may rename over a name:
  // anyone else learns it at the rename, after the whole file was written.
  struct stat over {};
  if (::fstat(folder, &over) != 0) return errno;
  const uid_t user = ::geteuid();
  if ((over.st_mode & S_ISVTX) != 0 && user != 0 && entry.st_uid != user && over.st_uid != user)
    return EPERM;
  return 0;
}

bool TAtomicFile::Open(const fs::path& target, std::optional<mode_t> exactMode) {
  if (folder_ >= 0 || fd_ >= 0) return Fail(EBUSY);
  struct stat found {};
  if (::stat(target.c_str(), &found) == 0) {
    if (S_ISDIR(found.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(found.st_mode)) {
      // A device or a pipe keeps nothing to lose and has no folder to write beside it in. A pipe
      // nobody reads would hold the opening up for ever: without waiting it is refused at once
      // ("No such device or address"); then the writes wait for the reader as usual.
      fd_ = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) return Fail(errno);
      const int flags = ::fcntl(fd_, F_GETFL);
      if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(std::exchange(fd_, -1));
        return Fail(err);
      }
      inPlace_ = true;
      return true;
    }
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  // The folder and the name there: of a file that exists, where its links lead; of a new name
  // (or a link that leads nowhere), the name as given.
  std::error_code ec;
  fs::path resolved = fs::exists(target, ec) ? fs::canonical(target, ec) : fs::absolute(target, ec);
  if (ec) return Fail(ec.value());
  name_ = resolved.filename().string();
  if (name_.empty() || name_ == "." || name_ == "..") return Fail(EISDIR);
  folderPath_ = resolved.parent_path().string();
  folder_ = OpenFolder(folderPath_.c_str());
  if (folder_ < 0) return Fail(errno);
  // A file its user may not replace is refused before anything is written.
  struct stat entry {};
  if (::fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const int err = ReplaceRefusal(folder_, name_, entry)) return Fail(err);
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  return CreateBeside(exactMode);
}

bool TAtomicFile::OpenAt(int folder, const std::string& name, std::optional<mode_t> exactMode) {
  if (folder_ >= 0 || fd_ >= 0) return Fail(EBUSY);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return Fail(EINVAL);
  folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (folder_ < 0) return Fail(errno);
  // The folder's path only names the new file in NewFile().
  std::error_code ec;
  folderPath_ = fs::read_symlink("/proc/self/fd/" + std::to_string(folder_), ec).string();
  name_ = name;
  return CreateBeside(exactMode);
}

bool TAtomicFile::CreateBeside(std::optional<mode_t> exactMode) {
  struct stat old {};
  const bool replaces = ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    newName_ = NewFileName(name_, attempt);
    fd_ = ::openat(folder_, newName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   exactMode.value_or(0666));
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) {
      newName_.clear();
      return Fail(errno);
    }
  }
  // The permissions stay those of the file the user had; the umask shaped only a new name's.
  if (exactMode) {
    if (::fchmod(fd_, *exactMode) != 0) return Fail(errno);
  } else if (replaces && S_ISREG(old.st_mode)) {
    (void)::fchmod(fd_, old.st_mode & 07777);
  }
  return true;
}

bool TAtomicFile::Write(std::string_view bytes) {
  if (errno_ != 0) return false;
  if (fd_ < 0) return Fail(EBADF);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool TAtomicFile::Commit() {
  const auto fail = [this](int error) {
    Fail(error);
    Discard();
    return false;
  };
  if (errno_ != 0) return fail(errno_);
  if (fd_ < 0) return fail(EBADF);
  if (inPlace_) {
    if (::close(std::exchange(fd_, -1)) != 0) return fail(errno);
    return true;
  }
  if (::fsync(fd_) != 0) return fail(errno);
  if (::close(std::exchange(fd_, -1)) != 0) return fail(errno);
  if (::renameat(folder_, newName_.c_str(), folder_, name_.c_str()) != 0) return fail(errno);
  newName_.clear();
  ::fsync(folder_);  // the rename made durable, where the folder allows it
  return true;
}

void TAtomicFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!newName_.empty() && folder_ >= 0) ::unlinkat(folder_, newName_.c_str(), 0);
  newName_.clear();
}

fs::path TAtomicFile::NewFile() const {
  if (newName_.empty()) return {};
  return fs::path(folderPath_) / newName_;
}

}  // namespace platform
