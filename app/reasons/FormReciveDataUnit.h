#pragma once
// The small "receiving data" dialog: it shows a busy indicator while a data set opens. The
// dataset is opened from the dialog's own loop half a second after it is shown, so that the
// dialog is painted before the query takes the thread; the dialog then closes by itself.
#include <QDialog>
#include <exception>

class QProgressBar;
class QTimer;

namespace platform {
class TDataSet;
}

namespace app {

class TDialogReciveReazons : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kOpenDelayMs = 500;

  explicit TDialogReciveReazons(QWidget* owner);

  // The data set to open; not owned.
  platform::TDataSet* DataSet = nullptr;

  // Opens the data set once (a remote table through ExecSQL, so that a statement that never ran
  // or whose answer never came is an error, not an empty table), then closes the dialog. An
  // error is kept for the caller instead of being shown here.
  void TimerTimer();
  // The error of the open, or null.
  std::exception_ptr Error() const { return error_; }

  QProgressBar* Animate;
  QTimer* Timer;

 protected:
  void showEvent(QShowEvent* event) override;
  // Neither Esc nor the desktop closes it: only the finished open does.
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

 private:
  std::exception_ptr error_;
  bool done_ = false;
};

}  // namespace app
