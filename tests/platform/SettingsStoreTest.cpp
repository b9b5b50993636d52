/*
 * Checks SettingsStore, which keeps named values in a JSON file under "values", each entry with a
 * kind (number, text or binary) and a value. Load reads the file, and Write and Delete calls
 * change the store. Save, with a .lock file beside the settings file, writes a private temporary
 * file in the same folder, applies only the store's own changes to what the file holds then, and
 * renames the result over the file. A damaged file is kept under the first free name of .bad,
 * .bad.2, .bad.3. Tests needing a second user run the store in a child process without root, which
 * returns empty text on success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/ChildProcess.h"
#include "common/FileSizeLimit.h"
#include "platform/SettingsStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

using testcommon::ChildProcess;
using testcommon::Privileges;
using testcommon::Report;
using testcommon::RunInChild;

// Gives each test its own folder in the temporary directory, named by process id and test name.
// The settings file sits one folder below it, so a first Save must also create that folder.
class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wt-settings-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything an earlier run with the same process id and test name left behind.
    fs::remove_all(dir_);
    file_ = dir_ / "Durvane" / "Учёт рабочего времени.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Reads in binary mode so comparisons see exactly the bytes the store wrote.
  static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }
  // Lets a child without root privileges reach the settings folder and create files in it.
  void OpenFoldersToAnyone() {
    fs::create_directories(file_.parent_path());
    // fs::perms::all is 0777, set on both the test folder and the settings folder.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(file_.parent_path(), fs::perms::all);
  }
  // Appends to the whole file name, so ".bad" gives "Учёт рабочего времени.json.bad"; the
  // extension is kept, not replaced.
  fs::path Beside(const char* suffix) const {
    fs::path p = file_;
    p += suffix;
    return p;
  }
  // The names in the settings folder.
  std::set<std::string> FolderEntries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(file_.parent_path()))
      names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir_;
  fs::path file_;
};

// Without a file, Load reports Missing and KeyExists is false; Save then creates both the folder
// and the file.
TEST_F(SettingsStoreTest, MissingFileIsAMissingKeyAndSaveCreatesIt) {
  SettingsStore store(file_);
  EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Missing);
  EXPECT_FALSE(store.KeyExists());
  EXPECT_FALSE(store.ValueExists("Сервер:Имя"));

  store.WriteText("Сервер:Имя", "сервер-1");
  store.WriteNumber("Расширенные:УровеньСообщений", -7);
  store.WriteBool("Программа:АвтоСоединение", true);
  ASSERT_TRUE(store.Save()) << store.LastError();

  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // Only the owner may read or write the new file: mode 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The names stay readable Cyrillic in the file, not \u escapes.
  const std::string text = ReadAll(file_);
  EXPECT_NE(text.find("\"Сервер:Имя\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"сервер-1\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\\u"), std::string::npos) << text;

  SettingsStore again(file_);
  EXPECT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_TRUE(again.KeyExists());
  EXPECT_EQ(again.ReadText("Сервер:Имя"), "сервер-1");
  EXPECT_EQ(again.ReadNumber("Расширенные:УровеньСообщений"), -7);
  // A boolean is stored as the number 1, so ReadNumber sees it.
  EXPECT_EQ(again.ReadNumber("Программа:АвтоСоединение"), 1);
}

TEST_F(SettingsStoreTest, SaveKeepsAnExistingFileModeAt0600) {
  WriteFile(R"({"values": {}})");
  // The file starts readable by group and others (0644); after a save it must be 0600 again.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  SettingsStore store(file_);
  ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Loaded);
  store.WriteText("Сервер:Пароль", "secret");
  ASSERT_TRUE(store.Save());
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each entry carries its kind. A read of another kind gives nullopt without setting LastError, and
// the ReadSetting helpers then return their default.
TEST_F(SettingsStoreTest, AValueOfAnotherKindReadsAsMissing) {
  WriteFile(R"({"values": {
    "n": {"kind": "number", "value": 5},
    "t": {"kind": "text", "value": "5"},
    "b": {"kind": "binary", "value": "0102"}
  }})");
  SettingsStore store(file_);
  ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_TRUE(store.LastError().empty()) << store.LastError();
  EXPECT_EQ(store.ReadNumber("n"), 5);
  EXPECT_EQ(store.ReadText("n"), std::nullopt);
  EXPECT_EQ(store.ReadBinary("n"), std::nullopt);
  EXPECT_EQ(store.ReadNumber("t"), std::nullopt);
  EXPECT_EQ(store.ReadText("t"), "5");
  EXPECT_EQ(store.ReadNumber("b"), std::nullopt);
  // Binary values are hex text, two digits per byte: "0102" is {1, 2}.
  EXPECT_EQ(store.ReadBinary("b"), (std::vector<uint8_t>{1, 2}));
  // The value exists all the same: "exists" does not depend on the kind asked for.
  EXPECT_TRUE(store.ValueExists("t"));

  EXPECT_EQ(ReadSettingInteger(store, "t", 42), 42);
  EXPECT_EQ(ReadSettingBool(store, "t", true), true);
  EXPECT_EQ(ReadSettingString(store, "n", "def"), "def");
  // Two bytes are not a date.
  EXPECT_EQ(ReadSettingDateTime(store, "b", 3.5), 3.5);
  // A number is not a date either: dates are 8-byte binary values, as the next test shows.
  EXPECT_EQ(ReadSettingDateTime(store, "n", 3.5), 3.5);
}

// Numbers are 32 bits: the file may hold -2147483648 up to 4294967295, and values above the signed
// range wrap, so 4294967295 reads as -1. Anything outside that range, or with a fraction, reads as
// missing, and LastError names the key.
TEST_F(SettingsStoreTest, NumbersAreThirtyTwoBitsWrittenSignedOrUnsigned) {
  WriteFile(R"({"values": {
    "max": {"kind": "number", "value": 4294967295},
    "min": {"kind": "number", "value": -2147483648},
    "big": {"kind": "number", "value": 4294967296},
    "small": {"kind": "number", "value": -2147483649},
    "frac": {"kind": "number", "value": 1.5}
  }})");
  SettingsStore store(file_);
  ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(store.ReadNumber("max"), -1);
  EXPECT_EQ(store.ReadNumber("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.ReadNumber("big"), std::nullopt);
  EXPECT_EQ(store.ReadNumber("small"), std::nullopt);
  EXPECT_EQ(store.ReadNumber("frac"), std::nullopt);
  EXPECT_NE(store.LastError().find("\"big\""), std::string::npos) << store.LastError();
}

TEST_F(SettingsStoreTest, DatesReadBackBitForBit) {
  // A value with a tiny fraction, a negative one, both zeros and the last day 31 December 9999
  // must all come back with the same 64 bits, -0.0 included.
  const TDateTime values[] = {EncodeDateTime(2026, 12, 12, 13, 47, 59, 999) + 1e-9,
                              -1.25, 0.0, -0.0, 2958465.999};
  SettingsStore store(file_);
  store.Load();
  for (size_t i = 0; i < std::size(values); ++i)
    store.WriteDateTime("d" + std::to_string(i), values[i]);
  ASSERT_TRUE(store.Save());

  SettingsStore again(file_);
  ASSERT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  for (size_t i = 0; i < std::size(values); ++i) {
    const TDateTime read = ReadSettingDateTime(again, "d" + std::to_string(i), 777);
    EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(values[i])) << i;
  }
  // Little-endian IEEE double: 1.0 is 00 00 00 00 00 00 f0 3f.
  store.WriteDateTime("one", 1.0);
  // Read straight from the store: no Save has run since this write.
  EXPECT_EQ(store.ReadBinary("one"), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
}

TEST_F(SettingsStoreTest, DatesThatNoCalendarHoldsReadAsTheDefault) {
  // The store is neither loaded nor saved, so the values live only in memory. -1e7 lies before 1
  // January 0001 (-693593) and 2958466 is the day after 31 December 9999. Each of these reads
  // gives the default 12.5, as do NaN and infinity.
  SettingsStore store(file_);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300, -1e7, 2958466.0};
  for (size_t i = 0; i < std::size(bad); ++i) store.WriteDateTime("d" + std::to_string(i), bad[i]);
  for (size_t i = 0; i < std::size(bad); ++i)
    EXPECT_EQ(ReadSettingDateTime(store, "d" + std::to_string(i), 12.5), 12.5) << i;
}

// Three stores meet three damaged files in turn, so the copies take the next free names .bad,
// .bad.2 and .bad.3. If the file is damaged at Load, Load reports Unreadable with the copy's name
// in LastError. The third file is valid JSON without a "values" object and is damaged only after a
// good Load, so only Save finds it, and Save keeps it the same way.
TEST_F(SettingsStoreTest, EveryDamagedFileIsKeptAsACopyOfItsOwn) {
  const struct Case {
    std::string damaged;
    bool afterLoad;  // damaged by someone else while the store held it
    const char* copy;
  } cases[] = {
      {"{\"values\": {\"Сервер:Имя\": {\"kind\": \"text\", \"val", false, ".bad"},
       {"[1, 2]", false, ".bad.2"},
      {"{\"Сервер:Имя\": \"сервер-3\"}", true, ".bad.3"},
  };
  for (const Case& c : cases) {
    SettingsStore store(file_);
    if (c.afterLoad) {
      ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Loaded);
      WriteFile(c.damaged);
      EXPECT_TRUE(store.DamagedCopy().empty());
    } else {
      WriteFile(c.damaged);
      EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
      // The key exists because the file is there, yet no value can be read from it.
      EXPECT_TRUE(store.KeyExists());
      EXPECT_FALSE(store.ValueExists("Сервер:Имя"));
      EXPECT_TRUE(Contains(store.LastError(), "damaged")) << store.LastError();
      // The message names the copy the next save will make.
      EXPECT_TRUE(Contains(store.LastError(), Beside(c.copy).string())) << store.LastError();
      EXPECT_EQ(store.DamagedCopy(), Beside(c.copy));
    }
    store.WriteText("Сервер:Имя", c.copy);
    ASSERT_TRUE(store.Save()) << store.LastError();
  }
  // Each copy holds its damaged text byte for byte, and the settings file holds the third store's
  // write.
  for (const Case& c : cases) EXPECT_EQ(ReadAll(Beside(c.copy)), c.damaged) << c.copy;
  SettingsStore again(file_);
  EXPECT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadText("Сервер:Имя"), ".bad.3");
}

// Kept at once, a damaged file leaves the settings file's place, so the next save writes a new
// file without a second copy; a file another copy of the program has replaced meanwhile is not
// the damaged one and stays.
TEST_F(SettingsStoreTest, ADamagedFileKeptAtOnceIsKeptOnceAndOutOfTheWay) {
  // An older copy already holds .bad, so KeepDamagedFile moves the file to .bad.2. With the file
  // gone, KeyExists is false, and the next Save writes a new file without making a .bad.3.
  WriteFile("[1, 2]");
  std::ofstream(Beside(".bad")) << "earlier";
  SettingsStore store(file_);
  ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
  ASSERT_TRUE(store.KeepDamagedFile()) << store.LastError();
  EXPECT_EQ(store.DamagedCopy(), Beside(".bad.2"));
  EXPECT_EQ(ReadAll(Beside(".bad.2")), "[1, 2]");
  EXPECT_EQ(ReadAll(Beside(".bad")), "earlier");
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(store.KeyExists());
  store.WriteNumber("x", 1);
  ASSERT_TRUE(store.Save()) << store.LastError();
  EXPECT_FALSE(fs::exists(Beside(".bad.3")));

  // Here a valid file replaces the damaged one between Load and KeepDamagedFile; it is left in
  // place and no copy is made.
  WriteFile("{");
  SettingsStore late(file_);
  ASSERT_EQ(late.Load(), SettingsStore::LoadResult::Unreadable);
  WriteFile(R"({"values": {}})");
  EXPECT_FALSE(late.KeepDamagedFile());
  EXPECT_TRUE(Contains(late.LastError(), "no longer the damaged file")) << late.LastError();
  EXPECT_EQ(ReadAll(file_), R"({"values": {}})");
  EXPECT_FALSE(fs::exists(Beside(".bad.3")));
}

// As root the file belongs to another user than the writer, who may then not link it (protected
// hard links) and moves it aside instead.
TEST_F(SettingsStoreTest, ADamagedFileOfAnotherOwnerIsKeptToo) {
  // A truncated document, left readable by others (0644), so the child without root can read it
  // but not write it.
  const std::string damaged = "{\"values\": ";
  WriteFile(damaged);
  OpenFoldersToAnyone();
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  const std::string report = RunInChild(
      [&] {
        SettingsStore store(file_);
        if (store.Load() != SettingsStore::LoadResult::Unreadable) return std::string("loaded");
        store.WriteNumber("x", 1);
        return store.Save() ? std::string() : store.LastError();
      },
      Privileges::DropRoot);
  // An empty report means the child saw Unreadable and its Save succeeded.
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadAll(Beside(".bad")), damaged);
  SettingsStore again(file_);
  EXPECT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadNumber("x"), 1);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
  WriteFile(R"({"values": {"Сервер:Имя": {"kind": "text", "value": "сервер-1"}}})");
  const std::string before = ReadAll(file_);
  // The folder is open to the writer; only the file itself cannot be read.
  OpenFoldersToAnyone();
  // Mode 000: the child without root can see the file but cannot read it.
  fs::permissions(file_, fs::perms::none);
  const std::string report = RunInChild(
      [&] {
        Report r;
        SettingsStore store(file_);
        r.Expect(store.Load() == SettingsStore::LoadResult::Unreadable,
                 "Load: " + store.LastError());
        r.Expect(store.KeyExists(), "the key exists");
        // The error text carries the system's reason in parentheses.
        r.Expect(Contains(store.LastError(), "cannot be read (Permission denied)"),
                 store.LastError());
        store.WriteText("Сервер:Имя", "другой");
        // Save must fail and leave the unread file where it is.
        r.Expect(!store.Save(), "the save must fail");
        r.Expect(Contains(store.LastError(), "not saved") &&
                     Contains(store.LastError(), "Permission denied"),
                 store.LastError());
        return r.Text;
      },
      Privileges::DropRoot);
  EXPECT_EQ(report, "");
  // Gives the owner read and write access back, so the file can be compared and later removed.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadAll(file_), before);
  // Only the file and its lock remain: no temporary file and no damaged copy.
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{file_.filename().string(),
                                                     Beside(".lock").filename().string()}));
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileIsNeverMovedOrReplaced) {
  // create_directories makes a folder at the settings file's own path.
  fs::create_directories(file_);
  SettingsStore store(file_);
  EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
  EXPECT_NE(store.LastError().find("not a regular file"), std::string::npos);
  EXPECT_TRUE(store.DamagedCopy().empty()) << "nothing is moved aside";
  store.WriteNumber("x", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{file_.filename().string(),
                                                     Beside(".lock").filename().string()}))
      << "no temporary file or copy is left behind";
}

TEST_F(SettingsStoreTest, AHugeFileIsNotReadButKeptAside) {
  // More than 5 MiB of padding: Load refuses to read it, and Save moves it to .bad and writes a
  // small new file.
  WriteFile("{\"values\": {}, \"pad\": \"" + std::string(5 * 1024 * 1024, 'x') + "\"}");
  SettingsStore store(file_);
  EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
  EXPECT_NE(store.LastError().find("too large"), std::string::npos);
  ASSERT_TRUE(store.Save());
  fs::path bad = file_;
  bad += ".bad";
  EXPECT_GT(fs::file_size(bad), 5u * 1024 * 1024);
  // The new file holds only the empty settings, well under 100 bytes.
  EXPECT_LT(fs::file_size(file_), 100u);
}

// Load still reports Loaded when some entries are unusable. An unknown kind, hex that does not
// decode and a bare value with no kind each read as missing and leave a message in LastError.
TEST_F(SettingsStoreTest, EntriesNotUnderstoodReadAsMissingAndSurviveASave) {
  WriteFile(R"({"version": 2, "values": {
    "odd": {"kind": "qword", "value": 1},
    "hex": {"kind": "binary", "value": "zz"},
    "bare": 17,
    "ok": {"kind": "text", "value": "да"}
  }, "заметки": {"кто": "админ", "list": [1, "два", null]}})");
  SettingsStore store(file_);
  ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(store.ReadNumber("odd"), std::nullopt);
  EXPECT_EQ(store.ReadBinary("hex"), std::nullopt);
  EXPECT_EQ(store.ReadNumber("bare"), std::nullopt);
  EXPECT_EQ(store.ReadText("ok"), "да");
  EXPECT_FALSE(store.LastError().empty());

  store.WriteNumber("hex", 3);  // a write replaces the entry that was not understood
  ASSERT_TRUE(store.Save());
  SettingsStore again(file_);
  ASSERT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadNumber("hex"), 3);
  const std::string text = ReadAll(file_);
  // Save writes back what it did not understand as it was: the qword entry, the bare 17, and keys
  // beside "values" such as version and заметки.
  EXPECT_NE(text.find("\"qword\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"bare\": 17"), std::string::npos) << text;
  // So do entries beside "values".
  const auto doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["version"], 2);
  EXPECT_EQ(doc["заметки"], nlohmann::json::parse(R"({"кто": "админ", "list": [1, "два", null]})"));
}

// Save writes the new content to a temporary file and hands its path to the hook before renaming
// it over the settings file; a hook returning false stops the save there.
TEST_F(SettingsStoreTest, AnInterruptedSaveLeavesThePreviousFileIntact) {
  SettingsStore store(file_);
  store.Load();
  store.WriteText("Сервер:Имя", "old");
  ASSERT_TRUE(store.Save());
  const std::string before = ReadAll(file_);

  store.WriteText("Сервер:Имя", "new");
  fs::path seenTemp;
  store.SetBeforeRenameHookForTests([&](const fs::path& temp) {
    seenTemp = temp;
    // The new content is complete and private before it may replace the old file.
    EXPECT_NE(ReadAll(temp).find("\"new\""), std::string::npos);
    struct stat st {};
    EXPECT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The same folder keeps the rename within one file system, so it replaces the old file in one
    // step.
    EXPECT_EQ(temp.parent_path(), file_.parent_path());
    return false;
  });
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.LastError().empty());
  EXPECT_EQ(ReadAll(file_), before);
  EXPECT_FALSE(seenTemp.empty());
  // A failed save removes its temporary file.
  EXPECT_FALSE(fs::exists(seenTemp));

  SettingsStore again(file_);
  ASSERT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadText("Сервер:Имя"), "old");
}

// Runs without root, since root could still write into a read-only folder.
TEST_F(SettingsStoreTest, ASaveThatCannotWriteReportsAndKeepsTheFileAndTheChange) {
  fs::create_directories(dir_);
  // Opens the test folder to all, so the unprivileged child can create the settings folder in it.
  fs::permissions(dir_, fs::perms::all);
  const std::string report = RunInChild(
      [&] {
        Report r;
        SettingsStore store(file_);
        store.Load();
        store.WriteNumber("x", 1);
        if (!store.Save()) return "first save: " + store.LastError();
        const std::string before = ReadAll(file_);
        // Read and search only. The lock file from the first save already exists, so the save
        // fails at the temporary file.
        fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        store.WriteNumber("x", 2);
        const bool saved = store.Save();
        const std::string error = store.LastError();
        fs::permissions(file_.parent_path(), fs::perms::owner_all);
        r.Expect(!saved, "the save into a read-only folder must fail");
        r.Expect(Contains(error, "temporary"), error);
        r.Expect(ReadAll(file_) == before, "the file changed");
        // The change waits for a save that can write.
        r.Expect(store.Save(), "the later save: " + store.LastError());
        SettingsStore again(file_);
        again.Load();
        r.Expect(again.ReadNumber("x") == 2, "the change was lost");
        // Before any lock file exists, the folder's refusal is the reason given.
        fs::path lock = file_;
        lock += ".lock";
        fs::remove(lock);
        fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        store.WriteNumber("x", 3);
        const bool lockSaved = store.Save();
        const std::string lockError = store.LastError();
        fs::permissions(file_.parent_path(), fs::perms::owner_all);
        r.Expect(!lockSaved && Contains(lockError, "Permission denied"), lockError);
        return r.Text;
      },
      Privileges::DropRoot);
  EXPECT_EQ(report, "");
}

// A full disk (here a file-size limit smaller than the new file): the save says why, the file
// keeps every byte it had and the change waits for a later save.
TEST_F(SettingsStoreTest, ASaveOnAFullDiskKeepsTheFileAndTheChange) {
  SettingsStore store(file_);
  store.Load();
  store.WriteText("Сервер:Имя", "old");
  ASSERT_TRUE(store.Save());
  const std::string before = ReadAll(file_);
  store.WriteText("Сервер:Имя", std::string(4096, 'x'));
  {
    // Within this scope the 4096-byte text cannot be written; outside it the limit no longer
    // applies.
    const testcommon::FileSizeLimit limit(1024);
    EXPECT_FALSE(store.Save());
  }
  EXPECT_TRUE(Contains(store.LastError(), std::strerror(EFBIG))) << store.LastError();
  EXPECT_EQ(ReadAll(file_), before);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(file_.parent_path())) ++entries;
  EXPECT_EQ(entries, 2u) << "the file and its lock, nothing half-written beside them";
  // The change is still pending, so the same store saves it once the limit is gone.
  ASSERT_TRUE(store.Save()) << store.LastError();
  SettingsStore again(file_);
  again.Load();
  EXPECT_EQ(again.ReadText("Сервер:Имя"), std::string(4096, 'x'));
}

// Save rereads the file, applies only this store's own writes and deletes, writes the result and
// then holds it. With a, b and c at 1, first sets a to 2 and deletes c, giving a=2, b=1. Second,
// still holding a=1 and c=1, changes only b, giving a=2, b=3. First then sets b to 4, giving a=2,
// b=4.
TEST_F(SettingsStoreTest, ASaveWritesOnlyItsOwnChangesOverWhatTheFileHoldsNow) {
  {
    SettingsStore seed(file_);
    // Save works without a prior Load.
    for (const char* name : {"a", "b", "c"}) seed.WriteNumber(name, 1);
    ASSERT_TRUE(seed.Save());
  }
  SettingsStore first(file_), second(file_);
  ASSERT_EQ(first.Load(), SettingsStore::LoadResult::Loaded);
  ASSERT_EQ(second.Load(), SettingsStore::LoadResult::Loaded);
  first.WriteNumber("a", 2);
  first.DeleteValue("c");
  ASSERT_TRUE(first.Save()) << first.LastError();
  // The second store still holds the old a and c, but writes back only b.
  second.WriteNumber("b", 3);
  ASSERT_TRUE(second.Save()) << second.LastError();
  // After its save a store holds what the file holds.
  EXPECT_EQ(second.ReadNumber("a"), 2);
  EXPECT_FALSE(second.ValueExists("c"));
  // The last writer of a value wins.
  first.WriteNumber("b", 4);
  ASSERT_TRUE(first.Save()) << first.LastError();

  SettingsStore file(file_);
  ASSERT_EQ(file.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(file.ReadNumber("a"), 2);
  EXPECT_EQ(file.ReadNumber("b"), 4);
  EXPECT_FALSE(file.ValueExists("c"));
}

// Three child processes each write their own value 300 times while a fourth keeps loading the
// file. No writer may fail, and every value must end at 300, so no save lost another's update.
TEST_F(SettingsStoreTest, ProcessesSavingTheirOwnValuesLoseNoUpdate) {
  constexpr int kUpdates = 300;
  const std::string names[] = {"Окно:Слева", "Окно:Сверху", "Окно:Ширина"};
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (const std::string& name : names) {
    writers.push_back(std::make_unique<ChildProcess>(
        [&, name] {
          SettingsStore store(file_);
          store.Load();
          for (int i = 1; i <= kUpdates; ++i) {
            store.WriteNumber(name, i);
            if (!store.Save()) return name + " " + std::to_string(i) + ": " + store.LastError();
          }
          return std::string();
        },
        Privileges::Same));
  }
  // A reader meanwhile always finds a whole file, in which no value ever goes back.
  ChildProcess reader(
      [&] {
        // Values start at 0, which is also what a value not yet written reads as.
        std::map<std::string, int32_t> last;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
          SettingsStore store(file_);
          // Unreadable here would mean the reader caught a partly written file.
          if (store.Load() == SettingsStore::LoadResult::Unreadable) return store.LastError();
          bool done = true;
          for (const std::string& name : names) {
            const int32_t v = store.ReadNumber(name).value_or(0);
            if (v < last[name])
              return name + " went back from " + std::to_string(last[name]) + " to " +
                     std::to_string(v);
            last[name] = v;
            done = done && v == kUpdates;
          }
          if (done) return std::string();
        }
        return std::string("the writers did not finish in time");
      },
      Privileges::Same);
  for (auto& writer : writers) EXPECT_EQ(writer->Wait(), "");
  EXPECT_EQ(reader.Wait(), "");

  SettingsStore store(file_);
  ASSERT_EQ(store.Load(), SettingsStore::LoadResult::Loaded);
  for (const std::string& name : names) EXPECT_EQ(store.ReadNumber(name), kUpdates) << name;
}

// An invalid UTF-8 byte is saved, not rejected: 0xFF comes back as U+FFFD, the bytes EF BF BD.
TEST_F(SettingsStoreTest, InvalidUtf8TextIsWrittenNotRefused) {
  SettingsStore store(file_);
  store.Load();
  store.WriteText("t", std::string("a\xff" "b"));
  ASSERT_TRUE(store.Save()) << store.LastError();
  SettingsStore again(file_);
  ASSERT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadText("t"), "a\xEF\xBF\xBD" "b");
}

// Keys with backslashes map under the root. A leading Software and empty parts are dropped, and ..
// parts leave no trace, so the path stays under the root. The last part gets .json, and an empty
// key becomes settings.json.
TEST(SettingsStorePaths, KeyPathsMapIntoTheConfigRoot) {
  const fs::path root = "/home/u/.config";
  struct Case {
    const char* key;
    const char* path;
  } cases[] = {
      {"\\Software\\Durvane\\Учёт рабочего времени",
       "/home/u/.config/Durvane/Учёт рабочего времени.json"},
      {"Software\\Durvane\\X", "/home/u/.config/Durvane/X.json"},
      {"\\Durvane\\\\X\\", "/home/u/.config/Durvane/X.json"},
      {"\\Software\\..\\..\\etc\\passwd", "/home/u/.config/etc/passwd.json"},
      {"", "/home/u/.config/settings.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsStore::PathForKey(root, c.key), fs::path(c.path));
}

TEST(SettingsStorePaths, ConfigRootFollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(SettingsStore::DefaultConfigRoot(), fs::path("/tmp/xdg-here"));
  // A relative value is not a usable folder and falls back to the home folder.
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  // The fallback is checked only when HOME is set and not empty.
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(SettingsStore::DefaultConfigRoot(), fs::path(home) / ".config");
  }
  // Restores the variable, or removes it if it was unset, so later tests see the old environment.
  if (oldXdg)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
