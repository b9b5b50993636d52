#include "app/launch/DialogTerminate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <string>

#include "app/common/MessageBox.h"
#include "model/ErrorText.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "reports/Report.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

TDialogGenerateReport::TDialogGenerateReport(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      progress_(nullptr),
      status_(nullptr) {
  setWindowTitle(ToQt(res::kGenerateReportCaption));
  setModal(true);
  // 235 pixels as designed, or wider when the title bar needs more.
  const int width = std::max(kDesignedWidth, qttext::TitleBarWidth(*this));
  setFixedSize(width, 104);

  Label1 = new QLabel(ToQt(res::kGenerateReportRunning), this);
  Label1->move(10, 5);
  ProcessInfo = new QLabel(this);
  ProcessInfo->setGeometry(10, 25, width - 19, 17);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(10, 45, width - 20, 17);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ButtonTerminate = new QPushButton(ToQt(res::kTerminateButton), this);
  ButtonTerminate->setGeometry((width - 85) / 2, 70, 85, 25);
  ButtonTerminate->setDefault(true);  // Enter presses it; Esc comes through reject()
  connect(ButtonTerminate, &QPushButton::clicked, this,
          &TDialogGenerateReport::ButtonTerminateClick);

  progress_ = TQtProgressBar(ProgressBar1);
  status_ = TQtStatusLabel(ProcessInfo);

  // Running from the dialog's own loop lets it be painted before the run takes the thread: the
  // first painting starts the run at once, the timer only when no painting comes.
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(kStartDelayMs);
  connect(Timer1, &QTimer::timeout, this, &TDialogGenerateReport::Timer1Timer);
  Timer1->start();
}

void TDialogGenerateReport::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  // Queued, so that this painting reaches the screen before the run takes the thread.
  if (Timer1->isActive()) Timer1->start(0);
}

void TDialogGenerateReport::Timer1Timer() {
  Timer1->stop();
  if (Report) {
    running_ = true;
    try {
      Report->Execute();
    } catch (...) {
      // Shown here, so that the dialog does not stay up over a run that has ended.
      ShowExceptionBox(model::CurrentExceptionText());
    }
    running_ = false;
    progress_.Flush();
    status_.Flush();
  }
  done(QDialog::Accepted);
}

void TDialogGenerateReport::ButtonTerminateClick() {
  if (Report) Report->Terminate();
  // A running report returns first; the timer handler then closes the dialog.
  if (!running_) {
    done(QDialog::Rejected);
    return;
  }
  // The run stops at its next step, which may wait seconds for the server's answer first: the
  // dialog shows the stop under way now, painted before the run takes the thread again.
  ButtonTerminate->setEnabled(false);
  Label1->setText(ToQt(res::kGenerateReportStopping));
  Label1->adjustSize();
  repaint();
}

void TDialogGenerateReport::reject() { ButtonTerminateClick(); }

void TDialogGenerateReport::closeEvent(QCloseEvent* event) {
  // There is no close box; a close asked by the desktop stops the run like the button.
  event->ignore();
  ButtonTerminateClick();
}

}  // namespace app
