// The main window's settings: read once as it is made (its bounds, the panel's thresholds and
// period, the program parameters, the interface font) and written once as it goes, unless a
// restricted operator is logged in.
#include <QFile>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTextStream>

#include "app/FormMainUnit.h"
#include "app/MainActions.h"
#include "app/ParamsPanel.h"
#include "app/WindowBounds.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

bool IsSpreadsheetApplicationInstalled() {
  static const QString kType =
      QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=");
  // The desktop's MIME associations: the cache of the installed applications and the user's
  // own choices.
  QStringList files;
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
    files << dir + QStringLiteral("/mimeinfo.cache") << dir + QStringLiteral("/mimeapps.list");
  for (const QString& dir :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    files << dir + QStringLiteral("/mimeapps.list");
  for (const QString& name : files) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      if (line.startsWith(kType) && line.size() > kType.size()) return true;
    }
  }
  return false;
}

void TFormZentrixMain::ReadSettings() {
  try {
    model::TReadRegEditParam reader;
    reader.SetRootKey(model::TRootKey::CurrentUser);
    const bool opened = reader.OpenKeyReadOnly(model::kSettingsKey);
    if (!opened && !reader.LastError().empty()) {
      // A damaged or unreadable file: the user's server, window places and options are gone
      // for this run, and the first showing says why.
      const std::string file =
          platform::SettingsStore::PathForKey(platform::SettingsStore::DefaultConfigRoot(),
                                              model::kSettingsKey)
              .string();
      settingsWarning_ =
          reader.DamagedCopy().empty()
              ? platform::Format(res::kSettingsUnreadable, {file})
              : platform::Format(res::kSettingsDamaged, {file, reader.DamagedCopy().string()});
    }
    // Without stored bounds (the first start, or settings written by another tool) the window
    // stands in the middle of the primary screen.
    const QRect centred = CentredBounds(*this);
    RestoreBounds(*this, QRect(reader.ReadInteger(model::kWindowLeftValue, centred.x()),
                               reader.ReadInteger(model::kWindowTopValue, centred.y()),
                               reader.ReadInteger(model::kWindowWidthValue, centred.width()),
                               reader.ReadInteger(model::kWindowHeightValue, centred.height())));
    if (opened) panel_->ReadValues(reader);
    // Every parameter takes its default when the key or the value is missing.
    params_->LoadFromRegistry(reader);
    if (opened) {
      QFont f = font();
      f.setFamily(ToQt(model::GetInterfaceFontName(reader)));
      setFont(f);
    }

    panel_->ShowSmokeTimeControls(params_->GetSoftAbsencesMethod());
    panel_->FitExpandedPanelWidth();

    params_->SetExcelInstalled(IsSpreadsheetApplicationInstalled());
    if (params_->GetAutoConnect()) {
      UpdateActions();
      actions_->ActionConnectToServer->trigger();
    }
  } catch (const std::exception& e) {
    // The window still opens with what was read; the settings are written back at the end.
    AddProtocolMessage(mkError, e.what());
  }
  ApplyShowPeopleStatus(params_->GetShowPeopleStatus());
}

void TFormZentrixMain::FormDestroy() {
  const auto& operatorInfo = params_->GetSecurityInfo();
  if (operatorInfo && operatorInfo->Restricted) return;

  platform::SettingsStore store(platform::SettingsStore::PathForKey(
      platform::SettingsStore::DefaultConfigRoot(), model::kSettingsKey));
  store.Load();  // values this window does not own (the interface font, ...) stay
  ActiveChildForm = nullptr;

  // Left and top of the frame (see RestoreBounds), width and height of the inside.
  const bool normal = !isMaximized() && !isMinimized();
  const QRect g = normal ? geometry() : normalGeometry();
  const QPoint frame = g.topLeft() - (geometry().topLeft() - pos());
  store.WriteNumber(model::kWindowLeftValue, frame.x());
  store.WriteNumber(model::kWindowTopValue, frame.y());
  store.WriteNumber(model::kWindowHeightValue, g.height());
  store.WriteNumber(model::kWindowWidthValue, g.width());
  panel_->WriteValues(store);
  params_->SaveToRegistry(store);
  store.Save();  // a store that cannot be written keeps nothing, silently
}

}  // namespace app
