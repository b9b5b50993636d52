/*
 * Wraps a progress bar and a status label that store their latest state at once but paint it only
 * when the pace allows; Flush paints whatever is still pending. Each remembers what it last
 * painted, so painting is skipped when nothing visible changed.
 */
#include "app/common/QtProgress.h"

#include <QLabel>
#include <QProgressBar>

#include "qttext/QtText.h"

namespace app {

using qttext::ToQt;

TQtProgressBar::TQtProgressBar(QProgressBar* bar) : bar_(bar) {
  if (bar_) position_ = paintedPosition_ = bar_->value();
}

int TQtProgressBar::Min() const { return bar_ ? bar_->minimum() : 0; }

void TQtProgressBar::SetMax(int max) {
  if (!bar_) return;
  bar_->setMaximum(max);
  // As the bar does: a position outside the new range leaves it empty.
  if (position_ > bar_->maximum() || position_ < bar_->minimum()) position_ = bar_->minimum() - 1;
  paintedPosition_ = bar_->value();
}

void TQtProgressBar::SetPosition(int position) {
  if (!bar_) return;
  position_ = position;
  // On a 200-pixel bar spanning 0..1000, positions 0 to 4 all fill 0 pixels, so stepping through
  // them paints nothing.
  if (pace_.Due() && FillPixels(position_) != FillPixels(paintedPosition_)) Paint();
}

void TQtProgressBar::StepIt() {
  if (!bar_) return;
  // A position below the minimum, such as the empty state set by SetMax, steps to minimum + 1.
  const int next = position_ < bar_->minimum() ? bar_->minimum() + 1 : position_ + 1;
  SetPosition(next > bar_->maximum() ? bar_->minimum() : next);
}

void TQtProgressBar::SetVisible(bool visible) {
  if (!bar_) return;
  Flush();
  bar_->setVisible(visible);
}

void TQtProgressBar::Flush() {
  if (bar_ && position_ != paintedPosition_) Paint();
}

int64_t TQtProgressBar::FillPixels(int position) const {
  const int64_t span = int64_t{bar_->maximum()} - bar_->minimum();
  // An empty or inverted range compares raw positions instead, so any change counts as a move.
  if (span <= 0) return position;
  const int64_t done = std::clamp<int64_t>(int64_t{position} - bar_->minimum(), 0, span);
  return done * bar_->width() / span;
}

void TQtProgressBar::Paint() {
  if (position_ < bar_->minimum() || position_ > bar_->maximum())
    bar_->reset();
  else
    bar_->setValue(position_);
  paintedPosition_ = position_;
  bar_->repaint();
  pace_.Painted();
}

void TQtStatusLabel::SetText(const std::string& text) {
  if (!label_) return;
  text_ = text;
  pending_ = true;
  if (pace_.Due()) Paint();
}

void TQtStatusLabel::Flush() {
  if (label_ && pending_) Paint();
}

void TQtStatusLabel::Paint() {
  label_->setText(ToQt(text_));
  label_->repaint();
  pending_ = false;
  pace_.Painted();
}

}  // namespace app
