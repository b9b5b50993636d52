#pragma once
// The files wt-report writes: a file is written whole or not at all. Its name is looked up once,
// before the run, through its links: the folder that holds the file, the file's name there, and
// what that name holds. Every later check compares with that look-up and never follows the name
// again. The text goes to a new file in that folder, which takes exactly that name by a rename
// once complete, and only while the name still holds what it held: a name that changed during
// the run is refused, and so is a file its user cannot write or an SQLite database. A failure (a
// full disk, a changed name, a file made read-only) removes the new file, leaves the target as it
// was and keeps the reason. A target that is no regular file (a terminal, a pipe, /dev/null) is
// written in place, and so is an open descriptor named by its path (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N): through that very descriptor, so that a shell's ">>" appends.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace wtreport {

// The identity of a file: its device and inode.
struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const TFileId&, const TFileId&) = default;
};
// The identity of the file a path names (through links), when it is there.
std::optional<TFileId> FileIdOf(const std::string& path);

// Writes bytes of the output named target to a descriptor as write(2) does: the count written,
// or -1 with errno.
using TWriteFunction =
    std::function<ssize_t(const std::string& target, int fd, const void* data, size_t size)>;

struct TNewFileSlot;

// From now on every signal that ends the program (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and
// the rest) removes the new files not yet in place before it ends the program as it would have;
// a broken pipe and the file-size limit (SIGPIPE, SIGXFSZ) no longer end it, so the write that
// met them fails with its reason. A signal the program was started to ignore stays ignored. For a
// program's main, before any output is made.
void RemoveNewFilesOnSignals();

class TOutputFile : public std::streambuf {
 public:
  // write: what the bytes go through (write(2) when empty).
  TOutputFile(std::string target, TWriteFunction write = {});
  ~TOutputFile() override;  // an unfinished file is removed
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Whether the target names an open descriptor of this process (/dev/fd/N, /dev/stdout), looked
  // at and not opened: for every output before any output opens anything, so that a number the
  // caller left closed is not taken for one an earlier output opened meanwhile. Resolve does it
  // when it was not done.
  void NameDescriptor();

  enum class TLookup { Done, Folder, Failed };
  // Looks the target up, once: an open descriptor is taken as it is (one open for reading only
  // is refused), a device or a pipe is opened in place, anything else is found in its folder.
  // Folder when it is one; Failed with "cannot write TARGET: " and the reason.
  TLookup Resolve(std::string& error);
  // After Resolve: the file the output replaces, none when the name is new.
  const std::optional<TFileId>& Replaces() const { return replaces_; }
  // After Resolve: whether both outputs land on one file, by its name in its folder or by the
  // file itself.
  bool SamePlace(const TOutputFile& other) const;

  // After Resolve: whether the file the name holds, or the open descriptor, is an SQLite database
  // by its first bytes ("SQLite format 3" and a zero): another program's data, never replaced or
  // appended to. A file whose first bytes cannot be read is taken for one, with the reason in
  // err (else 0).
  bool HoldsSQLiteDatabase(int& err) const;

  // Makes the new file beside the one it replaces (a device is open already). A file its user may
  // not replace (platform::ReplaceRefusal: by its permissions or its owner's, "Permission denied";
  // another's in a sticky folder, "Operation not permitted") is refused. False with
  // "cannot write TARGET: " and the reason.
  bool Open(std::string& error);
  // Puts the complete file in the target's place. False with the text of the first failure, and
  // then nothing is left of the new file.
  bool Commit(std::string& error);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool Flush();
  // Whether the name holds what it held when it was looked up; entry: what it holds.
  bool NameAsLookedUp(struct stat& entry) const;
  void Remove();

  std::string target_;                // as given
  bool descriptorNamed_ = false;      // NameDescriptor was done
  std::optional<int> descriptor_;     // the open descriptor the target names
  int descriptorError_ = 0;           // why it is not open (EBADF)
  int folderFd_ = -1;                 // the folder the file is in, as looked up (O_PATH)
  std::optional<TFileId> folderId_;
  std::string name_;                  // the file's name in that folder
  std::optional<TFileId> replaces_;   // what the name held when looked up
  bool inPlace_ = false;
  int fd_ = -1;                       // the file written: the new one, or the device
  std::string newName_;               // the new file's name in the folder while it is there
  std::optional<TFileId> made_;       // the new file
  TWriteFunction write_;
  TNewFileSlot* slot_ = nullptr;  // where a signal finds the new file
  std::string buffer_;
  std::optional<int> failure_;  // errno of the first failed write
};

}  // namespace wtreport
