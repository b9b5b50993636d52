// Sound events: registering records the category's events in the settings store once; playing an
// event plays the file the user named for it, or else its theme sound; without a sound device
// nothing hangs, the protocol says so once and no further sound is tried.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/SoundEvents.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowProbes.h"

namespace app {
namespace {

struct Played {
  std::vector<std::string> files;
  std::vector<std::string> themeSounds;
};

class RecordingPlayer : public ISoundPlayer {
 public:
  explicit RecordingPlayer(Played& played) : played_(played) {}
  bool PlayFile(const std::string& path) override {
    played_.files.push_back(path);
    return true;
  }
  bool PlayThemeSound(const std::string& name) override {
    played_.themeSounds.push_back(name);
    return true;
  }

 private:
  Played& played_;
};

// A machine without a sound device: every sound fails; the player counts the tries.
class NoDevicePlayer : public ISoundPlayer {
 public:
  explicit NoDevicePlayer(int& tries) : tries_(tries) {}
  bool PlayFile(const std::string&) override { return ++tries_ < 0; }
  bool PlayThemeSound(const std::string&) override { return ++tries_ < 0; }

 private:
  int& tries_;
};

class SoundEventsTest : public CleanSettingsTest {
 protected:
  std::unique_ptr<TSoundEvents> Make() {
    auto events = std::make_unique<TSoundEvents>(platform::SettingsStore::DefaultConfigRoot(),
                                                 std::make_unique<RecordingPlayer>(played));
    ConfigureProgramSoundEvents(*events);
    return events;
  }
  void Assign(const std::string& event, const std::string& file) {
    platform::SettingsStore store(Make()->CategoryFile());
    store.Load();
    store.WriteText(event, file);
    ASSERT_TRUE(store.Save());
  }
  Played played;
};

TEST_F(SoundEventsTest, RegisteringRecordsTheFourEventsOnceAndKeepsTheUsersChoices) {
  auto events = Make();
  EXPECT_EQ(events->CategoryName, "Учет рабочего времени (Durvane)");
  ASSERT_EQ(events->Count(), 4);
  EXPECT_EQ(events->Items(3).Event, "Разрыв связи с сервером");

  events->RegisterEvents();
  platform::SettingsStore store(events->CategoryFile());
  ASSERT_EQ(store.Load(), platform::SettingsStore::LoadResult::Loaded);
  for (const char* e : {"Отчет сгенерирован успешно", "Отчет сгенерирован с ошибками",
                        "Генерация прервана пользователем", "Разрыв связи с сервером"})
    EXPECT_EQ(store.ReadText(e), "") << e;

  // A second start changes nothing, and a sound the user named stays.
  Assign("Отчет сгенерирован успешно", "/home/user/fanfare.wav");
  const std::string before = FileText(events->CategoryFile());
  Make()->RegisterEvents();
  EXPECT_TRUE(FileText(events->CategoryFile()) == before);

  // Without a category nothing is recorded.
  std::filesystem::remove(events->CategoryFile());
  auto nameless = Make();
  nameless->CategoryName.clear();
  nameless->RegisterEvents();
  EXPECT_FALSE(std::filesystem::exists(events->CategoryFile()));
}

TEST_F(SoundEventsTest, PlayingTakesTheNamedFileOrElseTheThemeSound) {
  auto events = Make();
  events->RegisterEvents();
  const std::filesystem::path own = platform::SettingsStore::DefaultConfigRoot() / "signal.oga";
  std::ofstream(own) << "OggS";
  // A bare name is a file of the sound theme.
  const std::filesystem::path theme =
      std::filesystem::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "sounds" /
      "freedesktop" / "stereo";
  std::filesystem::create_directories(theme);
  std::ofstream(theme / "chime.oga") << "OggS";

  Assign("Отчет сгенерирован успешно", own.string());
  Assign("Отчет сгенерирован с ошибками", "chime.oga");
  Assign("Генерация прервана пользователем", "/nowhere/gone.wav");
  for (int i = 0; i < 4; ++i) events->Items(i).Play();

  EXPECT_EQ(played.files, (std::vector<std::string>{own.string(), (theme / "chime.oga").string()}));
  // A missing file and an event without a sound fall back to the theme's sound for it.
  EXPECT_EQ(played.themeSounds,
            (std::vector<std::string>{"dialog-warning", "network-connectivity-lost"}));

  // Without the settings file every event still sounds.
  std::filesystem::remove(events->CategoryFile());
  played = {};
  events->Items(0).Play();
  EXPECT_EQ(played.themeSounds, (std::vector<std::string>{"complete"}));
}

TEST_F(SoundEventsTest, AfterASoundFailsTheSessionIsQuietAndTheProtocolSaysSoOnce) {
  TFormZentrixMain w;
  w.show();  // the protocol shows its lines from the window's first showing
  w.ProgramParams().SetSoundableAlerts(true);
  int tries = 0;
  w.SoundEvents().SetPlayer(std::make_unique<NoDevicePlayer>(tries));
  // A whole session's events: reports made, failed, stopped, the link lost.
  for (int round = 0; round < 3; ++round)
    for (int event = 0; event < 4; ++event) w.SoundEvents().Items(event).Play();
  EXPECT_EQ(tries, 1) << "one try, then no sound is asked for";
  const TFormProtocol* protocol = w.Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  ASSERT_EQ(protocol->LineCount(), 1);
  EXPECT_EQ(LineText(protocol, 0),
            "Не удалось воспроизвести звук события \"Отчет сгенерирован успешно\": до конца работы "
            "программы звуки отключены");
  EXPECT_EQ(LineKind(protocol, 0), mkWarning);
}

TEST_F(SoundEventsTest, TheSystemPlayerReturnsAtOnceWithoutASoundDevice) {
  // CI machines have no sound device: playing must neither hang nor complain.
  TSoundEvents events;
  ConfigureProgramSoundEvents(events);
  BoxRecorder boxes;
  events.Items(0).Play();
  events.Items(3).Play();
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace app
