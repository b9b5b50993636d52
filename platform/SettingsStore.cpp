#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/Descriptor.h"

namespace platform {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kKindNumber = "number";
constexpr const char* kKindText = "text";
constexpr const char* kKindBinary = "binary";

// The date-times a settings value may hold: 1 January 0001 .. 31 December 9999.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

constexpr std::uintmax_t kMaxFileSize = 4 * 1024 * 1024;

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]);
    int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

// One entry of the file, or nullopt with the reason when it is not one we understand.
std::optional<SettingValue> ParseEntry(const Json& entry, std::string& why) {
  if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value") ||
      !entry["kind"].is_string()) {
    why = "expected an object with \"kind\" and \"value\"";
    return std::nullopt;
  }
  const std::string kind = entry["kind"].get<std::string>();
  const Json& value = entry["value"];
  SettingValue result;
  if (kind == kKindNumber) {
    // A registry number is 32 bits; one written as unsigned (up to 0xFFFFFFFF) means the same bits.
    if (value.is_number_integer()) {
      if (value.is_number_unsigned()) {
        auto u = value.get<uint64_t>();
        if (u <= 0xFFFFFFFFull) {
          result.Kind = SettingKind::Number;
          result.Number = static_cast<int32_t>(static_cast<uint32_t>(u));
          return result;
        }
      } else {
        auto s = value.get<int64_t>();
        if (s >= INT32_MIN && s <= INT32_MAX) {
          result.Kind = SettingKind::Number;
          result.Number = static_cast<int32_t>(s);
          return result;
        }
      }
    }
    why = "a number must be a 32-bit integer";
    return std::nullopt;
  }
  if (kind == kKindText) {
    if (!value.is_string()) {
      why = "a text must be a string";
      return std::nullopt;
    }
    result.Kind = SettingKind::Text;
    result.Text = value.get<std::string>();
    return result;
  }
  if (kind == kKindBinary) {
    std::optional<std::vector<uint8_t>> bytes;
    if (value.is_string()) bytes = FromHex(value.get<std::string>());
    if (!bytes) {
      why = "a binary must be a string of hex digit pairs";
      return std::nullopt;
    }
    result.Kind = SettingKind::Binary;
    result.Binary = std::move(*bytes);
    return result;
  }
  why = "unknown kind \"" + kind + "\"";
  return std::nullopt;
}

std::string ErrnoText(int err) { return std::strerror(err); }

Json EmptyDocument() {
  Json doc = Json::object();
  doc["values"] = Json::object();
  return doc;
}

Json EntryJson(const SettingValue& v) {
  Json entry = Json::object();
  switch (v.Kind) {
    case SettingKind::Number:
      entry["kind"] = kKindNumber;
      entry["value"] = v.Number;
      break;
    case SettingKind::Text:
      entry["kind"] = kKindText;
      entry["value"] = v.Text;
      break;
    case SettingKind::Binary:
      entry["kind"] = kKindBinary;
      entry["value"] = ToHex(v.Binary);
      break;
  }
  return entry;
}

// Fills the store's maps from the "values" object of a file; returns why entries were not
// understood (they read as missing and stay in the file as they are).
std::string AdoptValues(const Json& values, std::map<std::string, SettingValue, std::less<>>& out,
                        std::set<std::string, std::less<>>& foreign) {
  std::string notes;
  for (const auto& [name, entry] : values.items()) {
    std::string why;
    if (auto value = ParseEntry(entry, why)) {
      out.emplace(name, std::move(*value));
    } else {
      foreign.insert(name);
      if (!notes.empty()) notes += "\n";
      notes += "Settings value \"" + name + "\" ignored: " + why;
    }
  }
  return notes;
}

enum class DiskState { Missing, Loaded, Damaged, Unreadable };

struct DiskFile {
  DiskState State = DiskState::Missing;
  Json Doc;           // Loaded: the whole document, "values" an object
  std::string Error;  // Damaged or Unreadable: why
};

// The settings file as it is on disk now. Damaged: it is there but not ours to read (too large,
// not a settings document). Unreadable: it cannot be read at all.
DiskFile ReadDiskFile(const fs::path& file) {
  DiskFile result;
  auto fail = [&](DiskState state, const std::string& why) {
    result.State = state;
    result.Error = "The settings file " + file.string() + " " + why;
    return std::move(result);
  };
  auto unreadable = [&](const std::string& why) { return fail(DiskState::Unreadable, why); };
  auto damaged = [&](const std::string& why) { return fail(DiskState::Damaged, why); };

  // Non-blocking, so that a pipe in the file's place cannot hang the program.
  TDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (in.fd < 0) {
    if (errno == ENOENT) return result;
    return unreadable("cannot be read (" + ErrnoText(errno) + ")");
  }
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return unreadable("cannot be read (" + ErrnoText(errno) + ")");
  if (!S_ISREG(st.st_mode)) return unreadable("is not a regular file");
  // Settings are a few kilobytes; anything this large is not ours and is not read into memory.
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) return damaged("is too large");
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unreadable("cannot be read (" + ErrnoText(errno) + ")");
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxFileSize) return damaged("is too large");
  }

  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
      !doc["values"].is_object())
    return damaged("is damaged");
  result.State = DiskState::Loaded;
  result.Doc = std::move(doc);
  return result;
}

// A damaged file is kept as "<file>.bad", then "<file>.bad.2", "<file>.bad.3" ...
constexpr unsigned kMaxCopies = 10000;

fs::path CopyName(const fs::path& file, unsigned n) {
  fs::path copy = file;
  copy += n == 1 ? std::string(".bad") : ".bad." + std::to_string(n);
  return copy;
}

bool NameTaken(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

fs::path FirstFreeCopyName(const fs::path& file) {
  unsigned n = 1;
  while (n < kMaxCopies && NameTaken(CopyName(file, n))) ++n;
  return CopyName(file, n);
}

// Keeps the damaged file under the first free copy name, never over an earlier copy; `copy` is
// the name taken. A hard link leaves the file in place (`linked`) until the new one is renamed
// over it.
bool KeepDamagedCopy(const fs::path& file, fs::path& copy, bool& linked, std::string& why) {
  for (unsigned n = 1; n <= kMaxCopies; ++n) {
    copy = CopyName(file, n);
    linked = true;
    if (::link(file.c_str(), copy.c_str()) == 0) return true;
    int err = errno;
    if (err == EEXIST) continue;
    if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
      // No hard link here (a file system without them, or a file of another owner): move it.
      // The settings lock keeps other copies of the program from taking the name meanwhile.
      if (NameTaken(copy)) continue;
      linked = false;
      if (::rename(file.c_str(), copy.c_str()) == 0) return true;
      err = errno;
    }
    why = "Cannot keep the damaged settings file as " + copy.string() + ": " + ErrnoText(err);
    return false;
  }
  why = "Cannot keep the damaged settings file " + file.string() + ": too many copies already";
  return false;
}

}  // namespace

int32_t ReadSettingInteger(const ISettingsReader& reader, std::string_view name, int32_t def) {
  return reader.ReadNumber(name).value_or(def);
}

bool ReadSettingBool(const ISettingsReader& reader, std::string_view name, bool def) {
  auto n = reader.ReadNumber(name);
  return n ? *n != 0 : def;
}

std::string ReadSettingString(const ISettingsReader& reader, std::string_view name,
                              std::string def) {
  auto t = reader.ReadText(name);
  return t ? std::move(*t) : std::move(def);
}

TDateTime ReadSettingDateTime(const ISettingsReader& reader, std::string_view name,
                              TDateTime def) {
  auto bytes = reader.ReadBinary(name);
  if (!bytes || bytes->size() != 8) return def;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | (*bytes)[i];
  const double value = std::bit_cast<double>(bits);
  // A date outside the calendar would break every date routine that later gets it.
  if (!std::isfinite(value) || value < kMinDateTime || value >= kMaxDateTime) return def;
  return value;
}

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {}

fs::path SettingsStore::DefaultConfigRoot() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg);
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config";
  return fs::path(".config");
}

fs::path SettingsStore::PathForKey(const fs::path& root, std::string_view keyPath) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= keyPath.size()) {
    size_t end = keyPath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = keyPath.size();
    std::string part(keyPath.substr(start, end - start));
    if (!part.empty() && part != "." && part != "..") parts.push_back(std::move(part));
    start = end + 1;
  }
  if (!parts.empty() && parts.front() == "Software") parts.erase(parts.begin());
  fs::path result = root;
  if (parts.empty()) return result / "settings.json";
  for (size_t i = 0; i + 1 < parts.size(); ++i) result /= parts[i];
  return result / (parts.back() + ".json");
}

SettingsStore::LoadResult SettingsStore::Load() {
  values_.clear();
  foreign_.clear();
  changes_.clear();
  error_.clear();
  damagedCopy_.clear();

  DiskFile disk = ReadDiskFile(file_);
  exists_ = disk.State != DiskState::Missing;
  switch (disk.State) {
    case DiskState::Missing:
      return LoadResult::Missing;
    case DiskState::Unreadable:
      error_ = disk.Error +
               "; it is left as it is, and the settings cannot be saved until it can be read";
      return LoadResult::Unreadable;
    case DiskState::Damaged:
      damagedCopy_ = FirstFreeCopyName(file_);
      error_ = disk.Error + "; it is read as empty and will be kept as " + damagedCopy_.string() +
               " when the settings are saved";
      return LoadResult::Unreadable;
    case DiskState::Loaded:
      error_ = AdoptValues(disk.Doc["values"], values_, foreign_);
      return LoadResult::Loaded;
  }
  return LoadResult::Unreadable;
}

const SettingValue* SettingsStore::Find(std::string_view name, SettingKind kind) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.Kind != kind) return nullptr;
  return &it->second;
}

bool SettingsStore::ValueExists(std::string_view name) const {
  return values_.find(name) != values_.end() || foreign_.find(name) != foreign_.end();
}

std::optional<int32_t> SettingsStore::ReadNumber(std::string_view name) const {
  if (auto v = Find(name, SettingKind::Number)) return v->Number;
  return std::nullopt;
}

std::optional<std::string> SettingsStore::ReadText(std::string_view name) const {
  if (auto v = Find(name, SettingKind::Text)) return v->Text;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> SettingsStore::ReadBinary(std::string_view name) const {
  if (auto v = Find(name, SettingKind::Binary)) return v->Binary;
  return std::nullopt;
}

void SettingsStore::Set(std::string_view name, SettingValue value) {
  if (auto it = foreign_.find(name); it != foreign_.end()) foreign_.erase(it);
  changes_.insert_or_assign(std::string(name), value);
  values_.insert_or_assign(std::string(name), std::move(value));
}

void SettingsStore::WriteNumber(std::string_view name, int32_t value) {
  SettingValue v;
  v.Kind = SettingKind::Number;
  v.Number = value;
  Set(name, std::move(v));
}

void SettingsStore::WriteText(std::string_view name, std::string value) {
  SettingValue v;
  v.Kind = SettingKind::Text;
  v.Text = std::move(value);
  Set(name, std::move(v));
}

void SettingsStore::WriteBinary(std::string_view name, std::vector<uint8_t> value) {
  SettingValue v;
  v.Kind = SettingKind::Binary;
  v.Binary = std::move(value);
  Set(name, std::move(v));
}

void SettingsStore::WriteDateTime(std::string_view name, TDateTime value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  std::vector<uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  WriteBinary(name, std::move(bytes));
}

void SettingsStore::DeleteValue(std::string_view name) {
  if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
  if (auto it = foreign_.find(name); it != foreign_.end()) foreign_.erase(it);
  changes_.insert_or_assign(std::string(name), std::nullopt);
}

bool SettingsStore::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

int SettingsStore::Lock() {
  // Another copy of the program saving at the same time waits here, so neither writes over
  // values the other has just saved.
  fs::path lockPath = file_;
  lockPath += ".lock";
  TDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
  // A lock file left by another user may still be locked through a read-only descriptor; when
  // there is none, the folder's own refusal is the reason.
  if (lock.fd < 0 && errno == EACCES) {
    lock.fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (lock.fd < 0 && errno == ENOENT) errno = EACCES;
  }
  if (lock.fd < 0) {
    Fail("Cannot open the lock file " + lockPath.string() + ": " + ErrnoText(errno));
    return -1;
  }
  while (::flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      Fail("Cannot lock the settings file " + lockPath.string() + ": " + ErrnoText(errno));
      return -1;
    }
  }
  const int fd = lock.fd;
  lock.fd = -1;
  return fd;
}

bool SettingsStore::KeepDamagedFile() {
  const TDescriptor lock(Lock());
  if (lock.fd < 0) return false;
  // Another copy of the program may have saved a new file since this store loaded.
  if (ReadDiskFile(file_).State != DiskState::Damaged)
    return Fail("The settings file " + file_.string() + " is no longer the damaged file read");
  fs::path copy;
  bool linked = false;
  std::string why;
  if (!KeepDamagedCopy(file_, copy, linked, why)) return Fail(why);
  if (linked && ::unlink(file_.c_str()) != 0 && errno != ENOENT)
    return Fail("Cannot take the damaged settings file " + file_.string() +
                " out of the way: " + ErrnoText(errno));
  damagedCopy_ = copy;
  exists_ = false;
  error_.clear();
  return true;
}

bool SettingsStore::Save() {
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return Fail("Cannot create the settings folder " + folder.string() + ": " + ec.message());
    ::chmod(folder.c_str(), 0700);
  }

  const TDescriptor lock(Lock());
  if (lock.fd < 0) return false;

  // The changes go over what the file holds now, which may be newer than what this store loaded.
  DiskFile disk = ReadDiskFile(file_);
  switch (disk.State) {
    case DiskState::Unreadable:
      // Replacing it would lose whatever the user has in it.
      return Fail("The settings were not saved. " + disk.Error + "; it is not replaced.");
    case DiskState::Damaged: {
      std::string why;
      fs::path copy;
      bool linked = false;
      if (!KeepDamagedCopy(file_, copy, linked, why)) return Fail(why);
      disk.Doc = EmptyDocument();
      break;
    }
    case DiskState::Missing:
      disk.Doc = EmptyDocument();
      break;
    case DiskState::Loaded:
      break;
  }
  Json& values = disk.Doc["values"];
  for (const auto& [name, change] : changes_) {
    if (change)
      values[name] = EntryJson(*change);
    else
      values.erase(name);
  }
  // Texts that are not valid UTF-8 are written with replacement characters rather than refused.
  const std::string text = disk.Doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

  // The settings file's name itself is replaced, whatever stands there.
  const TDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.fd < 0)
    return Fail("Cannot open the settings folder " + folder.string() + ": " + ErrnoText(errno));
  TAtomicFile out;
  if (!out.OpenAt(folderFd.fd, file_.filename().string(), 0600))
    return Fail("Cannot create a temporary settings file in " + folder.string() + ": " +
                out.Error());
  if (!out.Write(text))
    return Fail("Cannot write the settings file " + file_.string() + ": " + out.Error());
  if (beforeRename_ && !beforeRename_(folder / out.NewFile().filename()))
    return Fail("Saving the settings was interrupted");
  if (!out.Commit())
    return Fail("Cannot replace the settings file " + file_.string() + ": " + out.Error());
  // The store now holds what the file holds, other copies' values included.
  values_.clear();
  foreign_.clear();
  AdoptValues(values, values_, foreign_);
  changes_.clear();
  exists_ = true;
  error_.clear();
  return true;
}

}  // namespace platform
