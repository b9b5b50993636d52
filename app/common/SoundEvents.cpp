/*
 * Plays named program events through libcanberra and picks each event's sound from a settings file
 * of its category. Add builds the list, and each event keeps a pointer back to its owner;
 * RegisterEvents writes an empty entry for every event the file lacks. TSoundEvent::Play calls the
 * owner's PlayEvent, which rereads the file on each call and plays the named file or else the
 * event's theme sound. After the first failure PlayEvent turns all sounds off until SetPlayer
 * installs a player again.
 */
#include "app/common/SoundEvents.h"

#include <canberra.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

#include "qttext/QtText.h"
#include "platform/TextFormat.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::FromQt;
using qttext::ToQt;

namespace {

class TCanberraPlayer : public ISoundPlayer {
 public:
  ~TCanberraPlayer() override {
    if (context_) ca_context_destroy(context_);
  }
  bool PlayFile(const std::string& path) override { return Play(CA_PROP_MEDIA_FILENAME, path); }
  bool PlayThemeSound(const std::string& name) override { return Play(CA_PROP_EVENT_ID, name); }

 private:
  bool Play(const char* property, const std::string& value) {
    if (!context_) {
      if (ca_context_create(&context_) != CA_SUCCESS) {
        // Cleared so the destructor never destroys it and the next Play tries to create a context
        // again.
        context_ = nullptr;
        return false;
      }
      ca_context_change_props(context_, CA_PROP_APPLICATION_NAME,
                              std::string(res::kAppTitle).c_str(), nullptr);
    }
    // One sound at a time: the next one cuts the previous one off. Without a device the library
    // finds no driver to open and says so with an error (and the sound system on the terminal).
    ca_context_cancel(context_, kSoundId);
    // Every sound uses the one id, so the cancel above stops exactly the previous sound of this
    // context.
    return ca_context_play(context_, kSoundId, property, value.c_str(), nullptr) == CA_SUCCESS;
  }

  static constexpr uint32_t kSoundId = 1;
  ca_context* context_ = nullptr;
};

std::string FindSoundFile(const std::string& name) {
  if (name.empty()) return {};
  const QString qname = ToQt(name);
  if (!qname.contains(QLatin1Char('/'))) {
    // A bare name is a file of the sound theme, the system's own folder of sounds.
    const QString found = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation, QStringLiteral("sounds/freedesktop/stereo/") + qname);
    // A theme file that is not found gives an empty string, so the event falls back to its theme
    // sound.
    return found.isEmpty() ? std::string() : FromQt(found);
  }
  // A name with a slash is taken as a path and is used only if it names an existing regular file.
  return QFileInfo(qname).isFile() ? name : std::string();
}

}  // namespace

std::unique_ptr<ISoundPlayer> MakeSystemSoundPlayer() {
  return std::make_unique<TCanberraPlayer>();
}

void TSoundEvent::Play() const {
  if (owner_) owner_->PlayEvent(*this);
}

TSoundEvents::TSoundEvents(std::filesystem::path configRoot, std::unique_ptr<ISoundPlayer> player)
    : configRoot_(std::move(configRoot)),
      player_(player ? std::move(player) : MakeSystemSoundPlayer()) {}

void TSoundEvents::SetPlayer(std::unique_ptr<ISoundPlayer> player) {
  player_ = player ? std::move(player) : MakeSystemSoundPlayer();
  // A new player clears the off switch, so sounds are tried again.
  soundsOff_ = false;
}

TSoundEvent& TSoundEvents::Add(std::string event, std::string themeSound) {
  // Events are held by pointer, so the reference Add returns stays valid when later Adds grow the
  // vector.
  auto item = std::make_unique<TSoundEvent>();
  item->Event = std::move(event);
  item->ThemeSound = std::move(themeSound);
  item->owner_ = this;
  events_.push_back(std::move(item));
  return *events_.back();
}

const TSoundEvent& TSoundEvents::Items(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("TSoundEvents.Items");
  return *events_[static_cast<size_t>(index)];
}

std::filesystem::path TSoundEvents::CategoryFile() const {
  return platform::SettingsStore::PathForKey(configRoot_,
                                             std::string(res::kSoundSchemeKey) + CategoryName);
}

void TSoundEvents::RegisterEvents() const {
  if (CategoryName.empty()) return;
  platform::SettingsStore store(CategoryFile());
  const auto loaded = store.Load();
  // An unreadable file is left alone rather than overwritten; a missing one is saved even when
  // there are no events.
  if (loaded == platform::SettingsStore::LoadResult::Unreadable) return;
  bool changed = loaded == platform::SettingsStore::LoadResult::Missing;
  for (const auto& event : events_) {
    if (!store.ValueExists(event->Event)) {
      store.WriteText(event->Event, "");  // no sound named yet: the theme sound plays
      changed = true;
    }
  }
  if (changed) store.Save();
}

void TSoundEvents::PlayEvent(const TSoundEvent& event) const {
  if (soundsOff_) return;
  std::string file;
  if (!CategoryName.empty()) {
    platform::SettingsStore store(CategoryFile());
    if (store.Load() == platform::SettingsStore::LoadResult::Loaded) {
      file = FindSoundFile(store.ReadText(event.Event).value_or(""));
    }
  }
  // A file that names no sound that can be found, or no loaded file at all, plays the theme sound.
  const bool played =
      !file.empty() ? player_->PlayFile(file) : player_->PlayThemeSound(event.ThemeSound);
  if (played) return;
  // The message goes out once, because every later call returns at the first check until SetPlayer
  // is called.
  soundsOff_ = true;
  if (OnSoundsOff) OnSoundsOff(platform::Format(res::kSoundsOff, {event.Event}));
}

void ConfigureProgramSoundEvents(TSoundEvents& events) {
  // Both string tables must hold one entry per sound index up to psLinkLost, so event i pairs with
  // theme sound i.
  static_assert(res::kSoundEvents.size() == psLinkLost + 1 &&
                res::kSoundThemeNames.size() == psLinkLost + 1);
  events.CategoryName = std::string(res::kSoundCategory);
  for (size_t i = 0; i < res::kSoundEvents.size(); ++i) {
    events.Add(std::string(res::kSoundEvents[i]), std::string(res::kSoundThemeNames[i]));
  }
}

}  // namespace app
