/*
 * Writes a whole file or nothing, as a streambuf. Open either makes a hidden new file beside the
 * target or opens a non-regular target in place. Writes collect in a 64 KiB buffer that Flush
 * passes through write_. The first errno is kept and later bytes are dropped. Commit flushes,
 * syncs, closes and renames the new file over the destination. The destructor removes any
 * unfinished file. Calls go Open, then streaming, then Commit. FileIdOf and SameFile compare files
 * by device and inode.
 */
#include "bench/wtreport/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace wtreport {

namespace fs = std::filesystem;

namespace {

// Bytes kept before they are written.
constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

TOutputFile::TOutputFile(std::string target, TWriteFunction write)
    : target_(std::move(target)), write_(std::move(write)) {
  if (!write_) write_ = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
}

TOutputFile::~TOutputFile() { Remove(); }

bool TOutputFile::Open(std::string& error) {
  const auto fail = [&](int err) {
    error = "cannot write " + target_ + ": " + std::strerror(err);
    return false;
  };
  struct stat st {};
  std::string destination = target_;
  bool replaces = false;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe has no folder to make a new file in, and no half of it stays behind.
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) return fail(errno);
      inPlace_ = true;
      path_ = target_;
      return true;
    }
    // Through links: the file they lead to is replaced, the links stay.
    std::error_code ec;
    // Resolving links makes the rename replace the file a link leads to; on error the target is
    // used as given.
    const fs::path resolved = fs::canonical(target_, ec);
    if (!ec) destination = resolved.string();
    replaces = true;
  }
  const fs::path where(destination);
  const fs::path folder = where.has_parent_path() ? where.parent_path() : fs::path(".");
  // Example: target "out/r.csv" with pid 4242 tries "out/.r.csv.4242.0.tmp", then .1 and so on.
  // O_EXCL reports EEXIST for names already taken, so up to 101 names are tried; any other error
  // fails at once.
  for (int n = 0; fd_ < 0; ++n) {
    const fs::path candidate = folder / ("." + where.filename().string() + "." +
                                         std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      path_ = candidate.string();
    } else if (errno != EEXIST || n >= 100) {
      return fail(errno);
    }
  }
  // The replaced file's mode bits are copied; the result is ignored.
  if (replaces) (void)::fchmod(fd_, st.st_mode & 07777);  // the file keeps its permissions
  destination_ = destination;
  return true;
}

bool TOutputFile::Commit(std::string& error) {
  const auto fail = [&](int err) {
    error = "cannot write " + target_ + ": " + std::strerror(err);
    Remove();
    return false;
  };
  if (fd_ < 0) return fail(EBADF);
  if (!Flush()) return fail(*failure_);
  // Syncing before the rename puts the content on disk before the new name points at it; devices
  // written in place skip this.
  if (!inPlace_ && ::fsync(fd_) != 0) return fail(errno);
  // fd_ becomes -1 before close, so fail's Remove does not close the descriptor a second time.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return fail(errno);
  if (!inPlace_ && ::rename(path_.c_str(), destination_.c_str()) != 0) return fail(errno);
  // With path_ cleared, the destructor's Remove leaves the committed file alone.
  path_.clear();
  return true;
}

TOutputFile::int_type TOutputFile::overflow(int_type c) {
  // EOF is not a character; not_eof reports success without buffering anything.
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
    const ssize_t n = write_(fd_, buffer_.data() + done, buffer_.size() - done);
    // An interrupted write is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes counts as EIO, so the loop cannot repeat without progress.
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
  if (!inPlace_ && !path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::optional<TFileId> FileIdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileId{st.st_dev, st.st_ino};
}

bool SameFile(const std::string& a, const std::string& b) {
  const auto idA = FileIdOf(a), idB = FileIdOf(b);
  // When both files exist, a link and the file it leads to match by device and inode.
  if (idA && idB) return *idA == *idB;
  std::error_code ecA, ecB;
  // Otherwise the paths are compared after resolving their existing parts; an error on either side
  // gives false.
  const fs::path pathA = fs::weakly_canonical(fs::absolute(a, ecA), ecA);
  const fs::path pathB = fs::weakly_canonical(fs::absolute(b, ecB), ecB);
  return !ecA && !ecB && pathA == pathB;
}

}  // namespace wtreport
