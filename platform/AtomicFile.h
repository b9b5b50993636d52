#pragma once
// A file written whole or not at all, for every file the program writes itself (the settings,
// the text exports, the protocol, the help pages, the recently-used list); the workbooks are
// written by their libraries (libxlsxwriter, libzip), and the settings' lock file is only made
// and locked, never written. The bytes go to a new file beside the one they replace, each
// write(2) checked, so a full disk or a file-size limit is seen at the write that meets it, not
// lost in a buffer; only when every byte reached the disk (fsync) does the new file take the
// name, by a rename. A failure removes the new file, leaves the old one with its bytes and keeps
// the system's reason.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The system's reason (an errno) why the regular file `name` in `folder` (entry: what the name
// holds, not followed) may not be replaced by a new file renamed over it, or 0: its user may not
// write it (EACCES), its owner took the write permission away (EACCES, root too), or the folder
// is sticky (/tmp) and neither the file nor the folder is the user's (EPERM, as the rename would
// fail). Anything but a regular file is not refused here.
int ReplaceRefusal(int folder, const std::string& name, const struct stat& entry);

// One object writes one file: a second Open or OpenAt fails with EBUSY, also after Commit or
// Discard; the folder stays open until the object goes.
class TAtomicFile {
 public:
  TAtomicFile() = default;
  ~TAtomicFile();  // a file not committed is removed
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Both openings give the new file exactMode when given; otherwise the permissions of the file
  // it replaces, or 0666 less the umask for a new name.
  //
  // A file the user named: a link leads to the file it names, which is the one replaced (a link
  // that leads nowhere is replaced itself); an existing file its user may not replace is refused
  // (ReplaceRefusal); a name that holds no regular file (a device, a pipe) is written in place,
  // a pipe nobody reads refused at once (ENXIO). False with the reason in Error().
  bool Open(const std::filesystem::path& target, std::optional<mode_t> exactMode = {});
  // The name inside an open folder, never followed: whatever stands at that name, a link too, is
  // what the new file replaces.
  bool OpenAt(int folder, const std::string& name, std::optional<mode_t> exactMode = {});

  // Every byte, or false with the reason; after a failure every later write fails too.
  bool Write(std::string_view bytes);
  // Flushes the new file to disk and puts it in the name's place; false with the reason, and
  // then nothing is left of the new file.
  bool Commit();
  // Gives the new file up: it is removed, the old one stays.
  void Discard();

  // The system's reason of the first failure ("File too large", "No space left on device").
  const std::string& Error() const { return error_; }
  int ErrorCode() const { return errno_; }
  // The new file while it is there (empty when writing in place or when none is open).
  std::filesystem::path NewFile() const;

 private:
  bool Fail(int error);
  bool CreateBeside(std::optional<mode_t> exactMode);

  int folder_ = -1;      // the folder of the name (our own descriptor)
  std::string folderPath_;
  std::string name_;     // the name the new file takes
  std::string newName_;  // the new file's name in the folder while it is there
  int fd_ = -1;
  bool inPlace_ = false;
  int errno_ = 0;
  std::string error_;
};

}  // namespace platform
