#include "platform/OwnFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Descriptor.h"
#include "resources/AppStrings.h"

namespace platform {

namespace {

int OpenFolderNoLink(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The mount a folder belongs to: its device, and the mount's own number where the system tells it
// (a bind mount of a folder of the same file system differs only there).
struct TMountId {
  dev_t Device = 0;
  uint64_t Mount = 0;
  bool operator==(const TMountId&) const = default;
};

bool MountOf(int fd, TMountId& id) {
  struct statx st {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) == 0) {
    id.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
    id.Mount = (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
    return true;
  }
  struct stat plain {};
  if (::fstat(fd, &plain) != 0) return false;
  id.Device = plain.st_dev;
  return true;
}

int Refuse(std::string& why, std::string_view reason) {
  why = reason;
  return -1;
}

int SystemFailure(std::string& why) { return Refuse(why, std::strerror(errno)); }

// The folder `name` inside `parent` when it is the program's own (see OpenOwnFolder), else -1.
// Opened without following a link, so what is checked is what is used.
int OpenOwnChild(int parent, const char* name, std::string& why) {
  int fd = OpenFolderNoLink(parent, name);
  if (fd < 0 && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR)) {
    struct stat st {};
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      // A link goes, never what it points to; anything else in the folder's place stays.
      if (!S_ISLNK(st.st_mode)) return Refuse(why, res::kOwnFolderNotAFolder);
      if (::unlinkat(parent, name, 0) != 0) return SystemFailure(why);
    } else if (errno != ENOENT) {
      return SystemFailure(why);
    }
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return SystemFailure(why);
    fd = OpenFolderNoLink(parent, name);
  }
  if (fd < 0) return SystemFailure(why);
  TDescriptor folder(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SystemFailure(why);
  if (!S_ISDIR(st.st_mode)) return Refuse(why, res::kOwnFolderNotAFolder);
  if (st.st_uid != ::geteuid()) return Refuse(why, res::kOwnFolderOtherOwner);
  // A folder mounted there belongs to whoever mounted it, not to this program: its mode is not
  // set and it is not cleared.
  TMountId mine, above;
  if (!MountOf(fd, mine) || !MountOf(parent, above)) return SystemFailure(why);
  if (!(mine == above)) return Refuse(why, res::kOwnFolderMounted);
  // Any other mode, wider or narrower, becomes the program's own.
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) return SystemFailure(why);
  return folder.Release();
}

}  // namespace

int OpenOwnFolder(const std::filesystem::path& base, std::span<const char* const> names,
                  std::string& why) {
  why.clear();
  if (base.empty()) return Refuse(why, std::strerror(ENOENT));
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  // The base folder itself is the user's choice, a link to elsewhere included.
  TDescriptor parent(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd < 0) return SystemFailure(why);
  for (const char* name : names) {
    const int child = OpenOwnChild(parent.fd, name, why);
    if (child < 0) return -1;
    ::close(parent.fd);
    parent.fd = child;
  }
  return parent.Release();
}

}  // namespace platform
