#pragma once
// The small modal dialog a report runs under: it shows the run's current step and progress, starts
// the run as soon as it has been painted once (or half a second after it is up, should no painting
// come), and stops the run on "Прервать", Esc or Enter, showing at once that the stop is under
// way.
#include <QDialog>

#include "app/common/QtProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace reports {
class TReport;
}

namespace app {

class TDialogGenerateReport : public QDialog {
  Q_OBJECT
 public:
  // The latest start of the run when the dialog is not painted.
  static constexpr int kStartDelayMs = 500;
  static constexpr int kDesignedWidth = 235;

  explicit TDialogGenerateReport(QWidget* owner);

  // The report to run; not owned.
  reports::TReport* Report = nullptr;

  // The dialog's bar and label as the domain's progress bar and status label.
  TQtProgressBar& Progress() { return progress_; }
  TQtStatusLabel& Status() { return status_; }

  // Runs the report once, then closes the dialog.
  void Timer1Timer();
  // Asks the running report to stop and shows at once that it stops (the button off, the label
  // saying so); the dialog closes when the run has returned.
  void ButtonTerminateClick();
  bool Running() const { return running_; }

  QLabel* Label1;
  QLabel* ProcessInfo;
  QProgressBar* ProgressBar1;
  QPushButton* ButtonTerminate;
  QTimer* Timer1;

 protected:
  void reject() override;  // Esc
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TQtProgressBar progress_;
  TQtStatusLabel status_;
  bool running_ = false;
  bool painted_ = false;
};

}  // namespace app
