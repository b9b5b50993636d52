// The main window's options action: the options dialog over the program parameters, then the
// parameter panel brought in line with what the user chose, and the parameters written to the
// settings at once, so that a program that ends badly loses none of them.
#include <QEvent>
#include <memory>

#include "app/common/MessageBox.h"
#include "app/dialogs/DialogOptionsUnit.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/paramspanel/ParamsPanel.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "resources/AppStrings.h"
#include "resources/OptionsStrings.h"

namespace app {

namespace {

// Keeps the status bar's automatic hints off while it lives, so that nothing overwrites the
// status text while the dialog is open.
class TStatusHintsOff : public QObject {
 public:
  explicit TStatusHintsOff(QWidget* window) : window_(window) { window_->installEventFilter(this); }
  ~TStatusHintsOff() override { window_->removeEventFilter(this); }
  TStatusHintsOff(const TStatusHintsOff&) = delete;
  TStatusHintsOff& operator=(const TStatusHintsOff&) = delete;

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::StatusTip; }

 private:
  QWidget* window_;
};

}  // namespace

void TFormZentrixMain::OptionsExecute() {
  // The dialog lives for this action only, and the parameters never point at its controls
  // after it.
  model::TOptionsDialogControls controls;
  std::unique_ptr<TDialogOptions> dialog;
  try {
    dialog = std::make_unique<TDialogOptions>(this);
  } catch (...) {
    ShowUnexpectedErrorBox(this, std::string(res::kOperationOptions),
                           std::string(res::kMainWindowName), model::CurrentExceptionText());
    return;
  }
  struct TDetach {
    model::TProgramParamsUrv& params;
    ~TDetach() { params.OptionsDialog = nullptr; }
  } detach{*params_};
  params_->OptionsDialog = &controls;

  try {
    params_->SaveToDialog();
    // While connected the server and user controls cannot be changed.
    params_->SetDialogConnected(params_->GetConnected());
    dialog->SetControls(controls);

    const TStatusHintsOff hintsOff(this);
    if (dialog->exec() != QDialog::Accepted) return;  // Cancel changes nothing
    controls = dialog->Controls();
    params_->LoadConnectionFromDialog();

    panel_->PullBackThresholds();
    // Names only: the order, the check marks and the selection stay.
    if (controls.FullFIO != params_->GetFullFIO()) panel_->ShowPeopleNames(controls.FullFIO);

    params_->LoadFromDialog();
    panel_->ShowSmokeTimeControls(params_->GetSoftAbsencesMethod());
    panel_->PullBackFutureDates();
    panel_->ApplyShowPeopleStatus(params_->GetShowPeopleStatus());
    WriteSettings(false);
  } catch (...) {
    ShowExceptionBox(model::CurrentExceptionText());
  }
}

}  // namespace app
