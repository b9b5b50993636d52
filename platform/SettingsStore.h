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
// A missing file is a missing key. A file that cannot be parsed (or is too large to be ours) reads
// as a key without values, the reason kept in LastError(); the next Save() keeps it beside the new
// one as "<file>.bad", or "<file>.bad.2", ".bad.3" ... when that name is taken, so no damaged copy
// is ever lost. A file that exists but cannot be read (permissions, not a regular file) is never
// replaced: Save() fails and says why. Entries the store does not understand, inside "values" or
// beside it, are kept as they are.
//
// Several copies of the program may share the file. Save() writes only the values this store set
// or deleted since it loaded or last saved, over what the file holds at that moment, holding an
// exclusive lock on "<file>.lock" while it reads, merges and renames. As with registry values, the
// last writer of a value wins and no other value is lost.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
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

  // Reads the file, replacing what the store held; changes not saved yet are dropped. Missing: no
  // file (the key does not exist). Unreadable: the file exists but could not be read or parsed;
  // the store is then empty but KeyExists() is true, and LastError() says why.
  LoadResult Load();
  const std::string& LastError() const { return error_; }
  // After a Load() that found the file damaged: the name the next Save() keeps it under (the
  // first free one at the time of loading); empty otherwise.
  const std::filesystem::path& DamagedCopy() const { return damagedCopy_; }

  bool KeyExists() const override { return exists_; }
  bool ValueExists(std::string_view name) const override;
  std::optional<int32_t> ReadNumber(std::string_view name) const override;
  std::optional<std::string> ReadText(std::string_view name) const override;
  std::optional<std::vector<uint8_t>> ReadBinary(std::string_view name) const override;

  // Writes change the store in memory and are remembered as this store's changes; Save() puts
  // them on disk.
  void WriteNumber(std::string_view name, int32_t value);
  void WriteText(std::string_view name, std::string value);
  void WriteBinary(std::string_view name, std::vector<uint8_t> value);
  void WriteBool(std::string_view name, bool value) { WriteNumber(name, value ? 1 : 0); }
  void WriteDateTime(std::string_view name, TDateTime value);
  void DeleteValue(std::string_view name);

  // After a Load() that found the file damaged: keeps it at once under the name DamagedCopy()
  // gives (or the next free one, which DamagedCopy() then gives) and takes it out of the settings
  // file's place, under the lock, so that the user can be told where the copy is; the next Save()
  // writes a new file. False with LastError() when the copy cannot be made (the file then stays
  // as it is) or the file is no longer the damaged one.
  bool KeepDamagedFile();

  // Creates the folder (mode 0700) when missing, then, under the lock, reads the file as it is
  // now, applies this store's changes to it and writes the result atomically: a temporary file in
  // the same folder, flushed to disk, then renamed over the old one. The file has mode 0600 since
  // it holds the server password. Afterwards the store holds what the file holds. False with
  // LastError() on failure; the file is then untouched and the changes stay to be saved.
  bool Save();

  // Test hook: called with the temporary file once it is written in full, just before it is
  // flushed and renamed. Returning false abandons the save there, as a crash at that point would.
  void SetBeforeRenameHookForTests(std::function<bool(const std::filesystem::path&)> hook) {
    beforeRename_ = std::move(hook);
  }

 private:
  const SettingValue* Find(std::string_view name, SettingKind kind) const;
  void Set(std::string_view name, SettingValue value);
  bool Fail(std::string message);
  // The settings lock, held while the descriptor is open; -1 with LastError() when it cannot be
  // had.
  int Lock();

  std::filesystem::path file_;
  bool exists_ = false;
  std::string error_;
  std::filesystem::path damagedCopy_;
  std::map<std::string, SettingValue, std::less<>> values_;
  std::set<std::string, std::less<>> foreign_;  // entries on disk that are not understood
  // This store's changes since it loaded or saved: a value written, or nullopt for a deletion.
  std::map<std::string, std::optional<SettingValue>, std::less<>> changes_;
  std::function<bool(const std::filesystem::path&)> beforeRename_;
};

}  // namespace platform
