#pragma once
// The domain's progress bar and status label on Qt widgets. A report steps its bar and names its
// step once per employee and day, on the GUI thread; the widgets take the latest state and paint
// at once, but no more often than an eye can follow.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <string>

#include "app/common/PaintPace.h"
#include "model/DataInterface.h"

namespace app {

// Keeps the position it is given; the bar shows it when its fill has moved by a pixel and the
// pace allows, and whenever it is shown, hidden or flushed.
class TQtProgressBar : public model::IProgressBar {
 public:
  explicit TQtProgressBar(QProgressBar* bar);
  int Min() const override;
  void SetMax(int max) override;
  void SetPosition(int position) override;
  void StepIt() override;  // one step; past the maximum it starts again at the minimum
  void SetVisible(bool visible) override;
  // Paints the latest position now: the end of an operation.
  void Flush();

  int Position() const { return position_; }
  TPaintPace& Pace() { return pace_; }

 private:
  // The bar's filled width in pixels at a position.
  int64_t FillPixels(int position) const;
  void Paint();

  QPointer<QProgressBar> bar_;
  int position_ = 0;
  int paintedPosition_ = 0;
  TPaintPace pace_;
};

// Keeps the latest step's text; the label shows it when the pace allows and when flushed.
class TQtStatusLabel : public model::IStatusLabel {
 public:
  explicit TQtStatusLabel(QLabel* label) : label_(label) {}
  void SetText(const std::string& text) override;
  // Paints the latest text now: the end of an operation.
  void Flush();

  const std::string& Text() const { return text_; }
  TPaintPace& Pace() { return pace_; }

 private:
  void Paint();

  QPointer<QLabel> label_;
  std::string text_;
  bool pending_ = false;
  TPaintPace pace_;
};

}  // namespace app
