// The main window's options action: the options dialog over the program parameters, then the
// parameter panel brought in line with what the user chose. Nothing is written to the settings
// here; they are saved when the program ends.
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

#include "app/DialogOptionsUnit.h"
#include "app/FormMainUnit.h"
#include "app/MessageBox.h"
#include "app/UpDown.h"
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

// Whether the edit's text is a whole number above the position. A text of digits is a number
// however long it is; any other text is no number and counts as within range, so it stays.
bool AbovePosition(const QString& edit, int position) {
  QString text = edit.trimmed();
  if (text.startsWith(QLatin1Char('+'))) text.remove(0, 1);
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;  // a minus sign or any other character
  while (text.size() > 1 && text.front() == QLatin1Char('0')) text.remove(0, 1);
  constexpr int kLongerThanAnyPosition = 10;
  return text.size() >= kLongerThanAnyPosition || text.toLongLong() > position;
}

// A threshold left above its up-down's range goes back to the up-down's last valid position.
void PullBackThreshold(QLineEdit* edit, const TUpDown* upDown) {
  const int position = upDown->Position();
  if (AbovePosition(edit->text(), position)) edit->setText(QString::number(position));
}

}  // namespace

void TFormZentrixMain::OptionsExecute() {
  // The dialog lives for this action only, and the parameters never point at its controls
  // after it.
  model::TOptionsDialogControls controls;
  std::unique_ptr<TDialogOptions> dialog;
  try {
    dialog = std::make_unique<TDialogOptions>(this);
  } catch (const std::exception& e) {
    ShowUnexpectedErrorBox(this, std::string(res::kOperationOptions),
                           std::string(res::kMainWindowName), e.what());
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

    PullBackThreshold(OverTime, OverTimeUpDown);
    PullBackThreshold(Tardiness, TardinessUpDown);

    if (controls.FullFIO != params_->GetFullFIO()) {
      // Names only: the order, the check marks and the selection stay.
      PeoplesList->setUpdatesEnabled(false);
      const model::TEmployeeList& employees = Domain().Employees;
      for (int i = 0; i < PeoplesList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PeoplesList->topLevelItem(i);
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < employees.Count())
          ShowPeopleName(item, employees.Items(index), controls.FullFIO);
      }
      FitPeopleColumns();
      PeoplesList->setUpdatesEnabled(true);
    }

    params_->LoadFromDialog();
    ShowSmokeTimeControls(params_->GetSoftAbsencesMethod());
    if (!params_->GetFutureReport()) {
      const QDate today = Today();
      for (QDateEdit* picker : {DateFrom, DateOn})
        if (picker->date() > today) picker->setDate(today);
    }
    ApplyShowPeopleStatus(params_->GetShowPeopleStatus());
  } catch (const std::exception& e) {
    ShowExceptionBox(e.what());
  }
}

}  // namespace app
