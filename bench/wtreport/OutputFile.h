#pragma once
// The files wt-report writes: a file is written whole or not at all. Its text goes to a new file
// beside the target, which takes the target's place by a rename once complete; a failure (a full
// disk) removes it, leaves the target as it was, and keeps the system's text of the error. A
// target that exists and is no regular file (a terminal, a pipe, /dev/null) is written in place.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace wtreport {

// Writes bytes to a descriptor as write(2) does: the count written, or -1 with errno.
using TWriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

class TOutputFile : public std::streambuf {
 public:
  // write: what the bytes go through (write(2) when empty).
  TOutputFile(std::string target, TWriteFunction write = {});
  ~TOutputFile() override;  // an unfinished file is removed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Makes the new file in the target's folder (or opens a device in place). False with
  // "cannot write TARGET: " and the system's text.
  bool Open(std::string& error);
  // Puts the complete file in the target's place. False with the text of the first failure, and
  // then nothing is left of the new file.
  bool Commit(std::string& error);
  const std::string& Target() const { return target_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool Flush();
  void Fail(int err);
  void Remove();

  std::string target_;       // as given
  std::string destination_;  // the file the new one replaces (the target through its links)
  std::string path_;         // the file written: the new one, or the target itself in place
  bool inPlace_ = false;
  int fd_ = -1;
  TWriteFunction write_;
  std::string buffer_;
  std::optional<int> failure_;  // errno of the first failed write
};

// The identity of the file a path names (through links), when it is there.
struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const TFileId&, const TFileId&) = default;
};
std::optional<TFileId> FileIdOf(const std::string& path);

// Whether two paths name the same file: the same file when both are there, else the same path
// once links and "." and ".." are resolved.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace wtreport
