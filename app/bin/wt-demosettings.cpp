// Points the program's settings in a configuration folder at a server and makes the program
// connect when it starts, with the period of its parameter panel when one is given; the demo run
// keeps such a folder of its own, so the user's settings are never touched. Every other setting
// stays as stored. A settings file that cannot be read is left as it is, with a word on the
// terminal: the program's own start then keeps a damaged one aside and tells the user.
//   wt-demosettings --config DIR --server HOST[:PORT] [--from YYYY-MM-DD --to YYYY-MM-DD]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/uparams.h"
#include "platform/DateTime.h"
#include "platform/SettingsStore.h"
#include "platform/ToolArguments.h"

namespace {

int Usage(const char* message) {
  if (message && *message) std::fprintf(stderr, "wt-demosettings: %s\n", message);
  std::fprintf(stderr,
               "usage: wt-demosettings --config DIR --server HOST[:PORT] "
               "[--from YYYY-MM-DD --to YYYY-MM-DD]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string config, server;
  std::optional<platform::TDateTime> from, to;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr), 0;
    if (i + 1 >= argc) return Usage(("missing value after " + std::string(arg)).c_str());
    const std::string value = argv[++i];
    if (arg == "--config")
      config = value;
    else if (arg == "--server")
      server = value;
    else if (arg == "--from" || arg == "--to") {
      platform::TDateTime day = 0;
      if (!platform::ParseDateArgument(value, day))
        return Usage((std::string(arg) + " takes a date YYYY-MM-DD").c_str());
      (arg == "--from" ? from : to) = day;
    } else
      return Usage(("unknown option " + std::string(arg)).c_str());
  }
  if (config.empty() || server.empty()) return Usage("--config and --server are required");
  if (from.has_value() != to.has_value()) return Usage("--from and --to go together");

  try {
    const std::filesystem::path root = std::filesystem::absolute(config);
    platform::SettingsStore store(platform::SettingsStore::PathForKey(root, model::kSettingsKey));
    if (store.Load() == platform::SettingsStore::LoadResult::Unreadable) {
      // Writing over it would make the settings look whole and lose the user's own without a
      // word; the program's start says what became of them.
      if (!store.DamagedCopy().empty()) {
        // The program keeps a damaged file aside as soon as it starts, not when it saves.
        std::fprintf(stderr,
                     "wt-demosettings: the settings file %s is damaged; it is left as it is: the "
                     "program keeps it as %s when it starts, says so and starts with the default "
                     "settings, so it does not connect to %s by itself this time\n",
                     store.File().c_str(), store.DamagedCopy().c_str(), server.c_str());
        return 0;
      }
      std::fprintf(stderr,
                   "wt-demosettings: %s\n"
                   "wt-demosettings: the settings file is left as it is, for the program to "
                   "deal with as it starts; it does not connect to %s by itself this time\n",
                   store.LastError().c_str(), server.c_str());
      return 0;
    }
    model::TReadRegEditParam reader(root);
    reader.SetRootKey(model::TRootKey::CurrentUser);
    reader.OpenKeyReadOnly(model::kSettingsKey);
    model::TProgramParamsUrv params;
    params.LoadFromRegistry(reader);
    params.SetServerName(server);
    params.SetAutoConnect(true);

    params.SaveToRegistry(store);
    // The panel's period: the first report the user runs shows data.
    if (from) {
      store.WriteDateTime(model::kDateFromValue, *from);
      store.WriteDateTime(model::kDateOnValue, *to);
    }
    // The version history is for users of an earlier version, not for a demo's first start.
    if (!store.ValueExists(model::kNotFirstRunValue)) store.WriteBool(model::kNotFirstRunValue, true);
    if (!store.Save()) {
      std::fprintf(stderr, "wt-demosettings: %s\n", store.LastError().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wt-demosettings: %s\n", e.what());
    return 1;
  }
  return 0;
}
