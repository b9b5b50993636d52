#pragma once
// The program's settings store: what the registry key was on Windows, kept as one human-readable
// UTF-8 JSON file. A registry key path "\Software\<vendor>\<program>" maps to
// <config root>/<vendor>/<program>.json, where the config root is $XDG_CONFIG_HOME, or ~/.config.
//
// File layout (one entry per registry value, names exactly as the program uses them):
//   {
//     "values": {
//       "Сервер:Имя": { "kind": "text", "value": "127.0.0.1" },
//       "Расширенные:УровеньСообщений": { "kind": "number", "value": 2 },
//       "Расчет:ДатаС": { "kind": "binary", "value": "0000000000a4e640" }
//     }
//   }
// "number" is a 32-bit registry number, "text" a string, "binary" bytes written as hex digits.
//
// A missing file is a missing key. A file that cannot be parsed reads as a key without values and
// the reason is kept in LastError(); the next Save() first moves that file aside (".bad") so the
// user's data is never overwritten silently. Entries that cannot be understood are kept verbatim
// and written back unchanged, so nothing is lost either.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace platform {

enum class SettingKind { Number, Text, Binary };

struct SettingValue {
  SettingKind Kind = SettingKind::Number;
  int32_t Number = 0;
  std::string Text;
  std::vector<uint8_t> Binary;
  friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

// Read access to one key. A value stored with another kind than the one asked for reads as
// missing, like a value that does not exist.
class ISettingsReader {
 public:
  virtual ~ISettingsReader() = default;
  virtual bool KeyExists() const = 0;
  virtual bool ValueExists(std::string_view name) const = 0;
  virtual std::optional<int32_t> ReadNumber(std::string_view name) const = 0;
  virtual std::optional<std::string> ReadText(std::string_view name) const = 0;
  virtual std::optional<std::vector<uint8_t>> ReadBinary(std::string_view name) const = 0;
};

// The registry conventions of the program on top of a reader: Booleans and integers are numbers,
// dates 8-byte binaries holding the little-endian date-time double. Each returns the default when
// the value is missing or of another kind; a date that is not 8 bytes or not a usable date-time
// (not finite, or outside the years 1..9999) also reads as the default.
int32_t ReadSettingInteger(const ISettingsReader& reader, std::string_view name, int32_t def);
bool ReadSettingBool(const ISettingsReader& reader, std::string_view name, bool def);
std::string ReadSettingString(const ISettingsReader& reader, std::string_view name,
                              std::string def);
TDateTime ReadSettingDateTime(const ISettingsReader& reader, std::string_view name,
                              TDateTime def);

class SettingsStore : public ISettingsReader {
 public:
  enum class LoadResult { Loaded, Missing, Unreadable };

  explicit SettingsStore(std::filesystem::path file);

  // $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config.
  static std::filesystem::path DefaultConfigRoot();
  // "\Software\Durvane\Name" -> root/Durvane/Name.json (a leading "Software" is dropped; empty
  // components and "." or ".." are ignored so a key can never point outside the root).
  static std::filesystem::path PathForKey(const std::filesystem::path& root,
                                          std::string_view keyPath);

  const std::filesystem::path& File() const { return file_; }

  // Reads the file, replacing what the store held. Missing: no file (the key does not exist).
  // Unreadable: the file exists but could not be read or parsed; the store is then empty but
  // KeyExists() is true, and LastError() says why.
  LoadResult Load();
  const std::string& LastError() const { return error_; }

  bool KeyExists() const override { return exists_; }
  bool ValueExists(std::string_view name) const override;
  std::optional<int32_t> ReadNumber(std::string_view name) const override;
  std::optional<std::string> ReadText(std::string_view name) const override;
  std::optional<std::vector<uint8_t>> ReadBinary(std::string_view name) const override;

  // Writes change the store in memory; Save() puts them on disk.
  void WriteNumber(std::string_view name, int32_t value);
  void WriteText(std::string_view name, std::string value);
  void WriteBinary(std::string_view name, std::vector<uint8_t> value);
  void WriteBool(std::string_view name, bool value) { WriteNumber(name, value ? 1 : 0); }
  void WriteDateTime(std::string_view name, TDateTime value);
  void DeleteValue(std::string_view name);

  // Creates the folder (mode 0700) and the file when missing and writes every value atomically:
  // a temporary file in the same folder, flushed to disk, then renamed over the old one. The file
  // has mode 0600 since it holds the server password. False with LastError() on failure; the old
  // file is then untouched.
  bool Save();

  // Test hook: called with the temporary file after it is written and flushed, just before the
  // rename. Returning false abandons the save there, as a crash at that point would.
  void SetBeforeRenameHookForTests(std::function<bool(const std::filesystem::path&)> hook) {
    beforeRename_ = std::move(hook);
  }

 private:
  const SettingValue* Find(std::string_view name, SettingKind kind) const;
  std::string Serialize() const;
  bool Fail(std::string message);

  std::filesystem::path file_;
  bool exists_ = false;
  bool unreadableOnDisk_ = false;  // the file on disk could not be parsed: move it aside first
  std::string error_;
  std::map<std::string, SettingValue, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> foreign_;  // entries kept as their JSON text
  std::function<bool(const std::filesystem::path&)> beforeRename_;
};

}  // namespace platform
