#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/SettingsStore.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wt-settings-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    file_ = dir_ / "Durvane" / "Учёт рабочего времени.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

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

  fs::path dir_;
  fs::path file_;
};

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
  EXPECT_EQ(again.ReadNumber("Программа:АвтоСоединение"), 1);
}

TEST_F(SettingsStoreTest, SaveKeepsAnExistingFileModeAt0600) {
  WriteFile(R"({"values": {}})");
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
  EXPECT_EQ(store.ReadBinary("b"), (std::vector<uint8_t>{1, 2}));
  // The value exists all the same: "exists" does not depend on the kind asked for.
  EXPECT_TRUE(store.ValueExists("t"));

  EXPECT_EQ(ReadSettingInteger(store, "t", 42), 42);
  EXPECT_EQ(ReadSettingBool(store, "t", true), true);
  EXPECT_EQ(ReadSettingString(store, "n", "def"), "def");
  // Two bytes are not a date.
  EXPECT_EQ(ReadSettingDateTime(store, "b", 3.5), 3.5);
  EXPECT_EQ(ReadSettingDateTime(store, "n", 3.5), 3.5);
}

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
  EXPECT_EQ(store.ReadBinary("one"), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
}

TEST_F(SettingsStoreTest, DatesThatNoCalendarHoldsReadAsTheDefault) {
  SettingsStore store(file_);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300, -1e7, 2958466.0};
  for (size_t i = 0; i < std::size(bad); ++i) store.WriteDateTime("d" + std::to_string(i), bad[i]);
  for (size_t i = 0; i < std::size(bad); ++i)
    EXPECT_EQ(ReadSettingDateTime(store, "d" + std::to_string(i), 12.5), 12.5) << i;
}

TEST_F(SettingsStoreTest, ADamagedFileReadsEmptyAndIsKeptAside) {
  const std::string damaged = "{\"values\": {\"Сервер:Имя\": {\"kind\": \"text\", \"val";
  WriteFile(damaged);
  SettingsStore store(file_);
  EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
  EXPECT_TRUE(store.KeyExists());
  EXPECT_FALSE(store.ValueExists("Сервер:Имя"));
  EXPECT_NE(store.LastError().find("damaged"), std::string::npos);

  store.WriteText("Сервер:Имя", "new");
  ASSERT_TRUE(store.Save()) << store.LastError();
  fs::path bad = file_;
  bad += ".bad";
  EXPECT_EQ(ReadAll(bad), damaged);
  SettingsStore again(file_);
  EXPECT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadText("Сервер:Имя"), "new");
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileIsNeverMovedOrReplaced) {
  fs::create_directories(file_);
  SettingsStore store(file_);
  EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
  EXPECT_NE(store.LastError().find("not a regular file"), std::string::npos);
  store.WriteNumber("x", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_directory(file_));
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST_F(SettingsStoreTest, AHugeFileIsNotReadButKeptAside) {
  WriteFile("{\"values\": {}, \"pad\": \"" + std::string(5 * 1024 * 1024, 'x') + "\"}");
  SettingsStore store(file_);
  EXPECT_EQ(store.Load(), SettingsStore::LoadResult::Unreadable);
  EXPECT_NE(store.LastError().find("too large"), std::string::npos);
  ASSERT_TRUE(store.Save());
  fs::path bad = file_;
  bad += ".bad";
  EXPECT_GT(fs::file_size(bad), 5u * 1024 * 1024);
  EXPECT_LT(fs::file_size(file_), 100u);
}

TEST_F(SettingsStoreTest, EntriesNotUnderstoodReadAsMissingAndSurviveASave) {
  WriteFile(R"({"values": {
    "odd": {"kind": "qword", "value": 1},
    "hex": {"kind": "binary", "value": "zz"},
    "bare": 17,
    "ok": {"kind": "text", "value": "да"}
  }})");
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
  EXPECT_NE(text.find("\"qword\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"bare\": 17"), std::string::npos) << text;
}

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
    EXPECT_EQ(temp.parent_path(), file_.parent_path());
    return false;
  });
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.LastError().empty());
  EXPECT_EQ(ReadAll(file_), before);
  EXPECT_FALSE(seenTemp.empty());
  EXPECT_FALSE(fs::exists(seenTemp));

  SettingsStore again(file_);
  ASSERT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadText("Сервер:Имя"), "old");
}

TEST_F(SettingsStoreTest, ASaveThatCannotWriteReportsAndKeepsTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  SettingsStore store(file_);
  store.Load();
  store.WriteNumber("x", 1);
  ASSERT_TRUE(store.Save());
  const std::string before = ReadAll(file_);
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  store.WriteNumber("x", 2);
  const bool saved = store.Save();
  fs::permissions(file_.parent_path(), fs::perms::owner_all);
  EXPECT_FALSE(saved);
  EXPECT_NE(store.LastError().find("temporary"), std::string::npos) << store.LastError();
  EXPECT_EQ(ReadAll(file_), before);
}

TEST_F(SettingsStoreTest, InvalidUtf8TextIsWrittenNotRefused) {
  SettingsStore store(file_);
  store.Load();
  store.WriteText("t", std::string("a\xff" "b"));
  ASSERT_TRUE(store.Save()) << store.LastError();
  SettingsStore again(file_);
  ASSERT_EQ(again.Load(), SettingsStore::LoadResult::Loaded);
  EXPECT_EQ(again.ReadText("t"), "a\xEF\xBF\xBD" "b");
}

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
  const std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(SettingsStore::DefaultConfigRoot(), fs::path("/tmp/xdg-here"));
  // A relative value is not a usable folder and falls back to the home folder.
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(SettingsStore::DefaultConfigRoot(), fs::path(home) / ".config");
  }
  if (oldXdg)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
