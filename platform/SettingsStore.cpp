#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
  error_.clear();
  unreadableOnDisk_ = false;

  std::error_code ec;
  const bool present = fs::exists(file_, ec);
  if (!present && !ec) {
    exists_ = false;
    return LoadResult::Missing;
  }
  exists_ = true;
  if (!fs::is_regular_file(file_, ec)) {
    error_ = "The settings file " + file_.string() + " is not a regular file";
    return LoadResult::Unreadable;
  }
  // Settings are a few kilobytes; anything this large is not ours and is not read into memory.
  if (fs::file_size(file_, ec) > kMaxFileSize || ec) {
    error_ = "The settings file " + file_.string() +
             " is too large; it is read as empty and will be kept as " + file_.string() + ".bad";
    unreadableOnDisk_ = !ec;
    return LoadResult::Unreadable;
  }
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buffer;
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    error_ = "Cannot read the settings file " + file_.string();
    return LoadResult::Unreadable;
  }

  Json doc = Json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
      !doc["values"].is_object()) {
    error_ = "The settings file " + file_.string() +
             " is damaged; it is read as empty and will be kept as " + file_.string() + ".bad";
    unreadableOnDisk_ = true;
    return LoadResult::Unreadable;
  }
  for (const auto& [name, entry] : doc["values"].items()) {
    std::string why;
    if (auto value = ParseEntry(entry, why)) {
      values_.emplace(name, std::move(*value));
    } else {
      // Kept as it stands and written back unchanged; it reads as missing.
      foreign_.emplace(name, entry.dump());
      if (!error_.empty()) error_ += "\n";
      error_ += "Settings value \"" + name + "\" ignored: " + why;
    }
  }
  return LoadResult::Loaded;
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

void SettingsStore::WriteNumber(std::string_view name, int32_t value) {
  SettingValue v;
  v.Kind = SettingKind::Number;
  v.Number = value;
  foreign_.erase(std::string(name));
  values_.insert_or_assign(std::string(name), std::move(v));
}

void SettingsStore::WriteText(std::string_view name, std::string value) {
  SettingValue v;
  v.Kind = SettingKind::Text;
  v.Text = std::move(value);
  foreign_.erase(std::string(name));
  values_.insert_or_assign(std::string(name), std::move(v));
}

void SettingsStore::WriteBinary(std::string_view name, std::vector<uint8_t> value) {
  SettingValue v;
  v.Kind = SettingKind::Binary;
  v.Binary = std::move(value);
  foreign_.erase(std::string(name));
  values_.insert_or_assign(std::string(name), std::move(v));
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
}

std::string SettingsStore::Serialize() const {
  Json values = Json::object();
  for (const auto& [name, v] : values_) {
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
    values[name] = std::move(entry);
  }
  for (const auto& [name, text] : foreign_) {
    values[name] = Json::parse(text, nullptr, false);
  }
  Json doc = Json::object();
  doc["values"] = std::move(values);
  // Texts that are not valid UTF-8 are written with replacement characters rather than refused.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool SettingsStore::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool SettingsStore::Save() {
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return Fail("Cannot create the settings folder " + folder.string() + ": " + ec.message());
    ::chmod(folder.c_str(), 0700);
  }

  if (unreadableOnDisk_) {
    // Keep the damaged file for the user instead of writing over it.
    fs::path bad = file_;
    bad += ".bad";
    fs::rename(file_, bad, ec);
    if (ec && fs::exists(file_))
      return Fail("Cannot keep the damaged settings file as " + bad.string() + ": " + ec.message());
    unreadableOnDisk_ = false;
  }

  const std::string text = Serialize();
  std::string tempName = (folder / (file_.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tempName.data());  // creates the file with mode 0600
  if (fd < 0) return Fail("Cannot create a temporary settings file in " + folder.string() + ": " +
                          ErrnoText(errno));
  const fs::path temp(tempName);
  auto abandon = [&](std::string message) {
    if (fd >= 0) ::close(fd);
    fs::remove(temp, ec);
    return Fail(std::move(message));
  };

  ::fchmod(fd, 0600);
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("Cannot write the settings file " + temp.string() + ": " + ErrnoText(errno));
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0)
    return abandon("Cannot flush the settings file " + temp.string() + ": " + ErrnoText(errno));
  if (::close(fd) != 0) {
    fd = -1;
    return abandon("Cannot close the settings file " + temp.string() + ": " + ErrnoText(errno));
  }
  fd = -1;

  if (beforeRename_ && !beforeRename_(temp)) return abandon("Saving the settings was interrupted");

  if (::rename(temp.c_str(), file_.c_str()) != 0)
    return abandon("Cannot replace the settings file " + file_.string() + ": " + ErrnoText(errno));

  // Make the rename itself durable.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  exists_ = true;
  error_.clear();
  return true;
}

}  // namespace platform
