/*
 * Qt adapters for the domain's progress bar and status label. Each call does nothing once its
 * widget is gone (the QPointer reads null), and changes are repainted at once.
 */
#include "app/QtProgress.h"

#include <QLabel>
#include <QProgressBar>

#include "app/QtText.h"

namespace app {

int TQtProgressBar::Min() const { return bar_ ? bar_->minimum() : 0; }

void TQtProgressBar::SetMax(int max) {
  if (bar_) bar_->setMaximum(max);
}

void TQtProgressBar::SetPosition(int position) {
  if (!bar_) return;
  bar_->setValue(position);
  bar_->repaint();
}

void TQtProgressBar::StepIt() {
  if (!bar_) return;
  // Example with minimum 0 and maximum 10: a reset bar (value -1, below the minimum) steps to 1,
  // and a value of 10 steps to 11, which is past the maximum, so the bar shows 0.
  const int next = bar_->value() < bar_->minimum() ? bar_->minimum() + 1 : bar_->value() + 1;
  SetPosition(next > bar_->maximum() ? bar_->minimum() : next);
}

void TQtProgressBar::SetVisible(bool visible) {
  if (bar_) bar_->setVisible(visible);
}

void TQtStatusLabel::SetText(const std::string& text) {
  if (!label_) return;
  label_->setText(ToQt(text));
  label_->repaint();
}

}  // namespace app
