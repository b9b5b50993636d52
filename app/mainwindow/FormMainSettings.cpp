// The main window's settings: read once as it is made (its bounds, the panel's thresholds and
// period, the program parameters, the interface font) and written as it goes, unless a
// restricted operator is logged in; the program parameters also when the options dialog is
// accepted. Settings that cannot be written are never lost without a word.
#include <filesystem>
#include <string>

#include "app/common/MessageBox.h"
#include "app/connect/ConnectSequence.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/SpreadsheetApplication.h"
#include "app/mainwindow/WindowBounds.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/ProtocolRouter.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "platform/TextFormat.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

std::filesystem::path SettingsFile() {
  return platform::SettingsStore::PathForKey(platform::SettingsStore::DefaultConfigRoot(),
                                             model::kSettingsKey);
}

// What the first showing says of a settings file that could not be read. A damaged one is kept
// aside at once, so that the box names its copy only once the copy exists; one that cannot be
// read at all stays as it is.
std::string UnreadSettingsWarning(const model::TReadRegEditParam& reader) {
  const std::string file = SettingsFile().string();
  if (reader.DamagedCopy().empty()) return platform::Format(res::kSettingsUnreadable, {file});
  platform::SettingsStore store(SettingsFile());
  store.Load();
  if (store.KeepDamagedFile())
    return platform::Format(res::kSettingsDamaged, {file, store.DamagedCopy().string()});
  return platform::Format(res::kSettingsDamagedNotKept, {file, store.LastError()});
}

}  // namespace

void TFormZentrixMain::ReadSettings() {
  try {
    model::TReadRegEditParam reader;
    reader.SetRootKey(model::TRootKey::CurrentUser);
    const bool opened = reader.OpenKeyReadOnly(model::kSettingsKey);
    // A damaged or unreadable file: the user's server, window places and options are gone for
    // this run, and the first showing says why.
    if (!opened && !reader.LastError().empty()) settingsWarning_ = UnreadSettingsWarning(reader);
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
    if (params_->GetAutoConnect()) connect_->ConnectExecute();
  } catch (...) {
    // The window still opens with what was read; the settings are written back at the end.
    protocol_->AddMessage(mkError, model::CurrentExceptionText());
  }
  panel_->ApplyShowPeopleStatus(params_->GetShowPeopleStatus());
}

void TFormZentrixMain::FormDestroy() { WriteSettings(true); }

bool TFormZentrixMain::WriteSettings(bool wholeWindow) {
  const auto& operatorInfo = params_->GetSecurityInfo();
  if (operatorInfo && operatorInfo->Restricted) return true;

  platform::SettingsStore store(SettingsFile());
  store.Load();  // values this window does not own (the interface font, ...) stay
  if (wholeWindow) {
    // Left and top of the frame (see RestoreBounds), width and height of the inside.
    const bool normal = !isMaximized() && !isMinimized();
    const QRect g = normal ? geometry() : normalGeometry();
    const QPoint frame = g.topLeft() - (geometry().topLeft() - pos());
    store.WriteNumber(model::kWindowLeftValue, frame.x());
    store.WriteNumber(model::kWindowTopValue, frame.y());
    store.WriteNumber(model::kWindowHeightValue, g.height());
    store.WriteNumber(model::kWindowWidthValue, g.width());
    panel_->WriteValues(store);
  }
  params_->SaveToRegistry(store);
  if (store.Save()) return true;
  // At the end the window is on its way out: the box stands on its own.
  ShowErrorBox(wholeWindow ? nullptr : this,
               platform::Format(res::kSettingsSaveFailed, {store.LastError()}));
  return false;
}

}  // namespace app
