/*
 * Runs one open of a data set behind a modal busy dialog. Showing the dialog starts a single-shot
 * timer, and its handler opens the data set, keeps any exception for the caller and accepts the
 * dialog. Esc and window close are refused until that handler has run.
 */
#include "app/reasons/FormReciveDataUnit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "client/UQTable.h"
#include "platform/DataSet.h"
#include "resources/ReasonsStrings.h"

namespace app {

using qttext::ToQt;

TDialogReciveReazons::TDialogReciveReazons(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(ToQt(res::kReceiveDataCaption));
  setModal(true);
  setFixedSize(145, 50);
  qttext::FitToTitle(*this);  // the busy bar follows the width

  // A busy indicator stands in for the transfer animation.
  Animate = new QProgressBar(this);
  Animate->setRange(0, 0);
  Animate->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 14, 10, 14);
  layout->addWidget(Animate);

  Timer = new QTimer(this);
  Timer->setSingleShot(true);
  Timer->setInterval(kOpenDelayMs);
  connect(Timer, &QTimer::timeout, this, &TDialogReciveReazons::TimerTimer);
}

void TDialogReciveReazons::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QWidget* owner = parentWidget()) {
    // Centred on its owner.
    const QRect area = owner->window()->frameGeometry();
    move(area.center() - rect().center());
  }
  // The timer starts only on the first showing: a show after the open, or a repeated show while
  // the timer waits, starts nothing.
  if (!done_ && !Timer->isActive()) Timer->start();
}

void TDialogReciveReazons::TimerTimer() {
  // One attempt only, whatever comes of it.
  Timer->stop();
  if (done_) return;
  // Set before the open, so the single attempt holds even when the open raises.
  done_ = true;
  if (DataSet) {
    try {
      if (auto* query = dynamic_cast<client::TQTable*>(DataSet))
        query->ExecSQL();
      else
        DataSet->Open();
    } catch (...) {
      // Any exception is kept, not only std::exception. The dialog still closes as Accepted, so
      // the caller must check Error().
      error_ = std::current_exception();
    }
  }
  done(QDialog::Accepted);
}

void TDialogReciveReazons::closeEvent(QCloseEvent* event) {
  // Until the open has run, a close request is refused; after it, the event stays accepted.
  if (!done_) event->ignore();
}

}  // namespace app
