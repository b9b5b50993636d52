#pragma once
// The program's sound events. Registering records each event under the program's category in the
// settings store, where the user may name a sound file for it; playing an event plays that file,
// or else the fitting sound of the freedesktop sound theme. Sounds play asynchronously, a new one
// cutting off the previous one. A sound that cannot be played (no sound device, as a rule) is said
// once, and no sound is tried again for the rest of the session: each try without a device costs
// the sound library a page of complaints on the terminal.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace app {

// Plays sounds; the program uses the desktop's event-sound library, tests record the requests.
// Each returns false when the sound could not be started.
class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  virtual bool PlayFile(const std::string& path) = 0;
  // A sound of the freedesktop sound theme by its name ("complete", "dialog-error", ...).
  virtual bool PlayThemeSound(const std::string& name) = 0;
};

// The default player (libcanberra).
std::unique_ptr<ISoundPlayer> MakeSystemSoundPlayer();

class TSoundEvents;

class TSoundEvent {
 public:
  std::string Event;       // the event's name, also its label in the settings
  std::string ThemeSound;  // the theme sound played when the user named no file

  // Plays the event's sound (see TSoundEvents::PlayEvent).
  void Play() const;

 private:
  friend class TSoundEvents;
  const TSoundEvents* owner_ = nullptr;
};

class TSoundEvents {
 public:
  // Keys are found under configRoot; sounds go to player (the system's player when null).
  explicit TSoundEvents(
      std::filesystem::path configRoot = platform::SettingsStore::DefaultConfigRoot(),
      std::unique_ptr<ISoundPlayer> player = nullptr);

  std::string CategoryName;

  TSoundEvent& Add(std::string event, std::string themeSound);
  int Count() const { return static_cast<int>(events_.size()); }
  // The event at that position; std::out_of_range outside the list.
  const TSoundEvent& Items(int index) const;

  // Records the category and each event in it, leaving events the user already has (and the
  // sounds named for them) as they are. Nothing happens without a category name, and an
  // unreadable settings file is left alone.
  void RegisterEvents() const;

  // The file named for the event when it exists (a name without a folder is looked up among the
  // sound theme's files), else the event's theme sound. Nothing once a sound has failed.
  void PlayEvent(const TSoundEvent& event) const;
  // Told once, with the text for the protocol, when a sound fails and the rest are given up.
  std::function<void(const std::string& text)> OnSoundsOff;

  // The settings file of the category.
  std::filesystem::path CategoryFile() const;

  // Sounds go to this player from now on (the system's player when null), which is tried anew.
  void SetPlayer(std::unique_ptr<ISoundPlayer> player);

 private:
  std::filesystem::path configRoot_;
  std::unique_ptr<ISoundPlayer> player_;
  mutable bool soundsOff_ = false;
  std::vector<std::unique_ptr<TSoundEvent>> events_;
};

// The program's sound events, at these positions of its list.
enum TProgramSound : int {
  psReportReady = 0,
  psReportError = 1,
  psReportStopped = 2,  // by the user
  psLinkLost = 3,       // the link to the server dropped by itself
};

// The program's events, in the order of TProgramSound, with their category.
void ConfigureProgramSoundEvents(TSoundEvents& events);

}  // namespace app
