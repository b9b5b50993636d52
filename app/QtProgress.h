#pragma once
// The domain's progress bar and status label on Qt widgets.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "model/DataInterface.h"

namespace app {

// Advancing the bar repaints it at once, since long operations run on the GUI thread.
class TQtProgressBar : public model::IProgressBar {
 public:
  explicit TQtProgressBar(QProgressBar* bar) : bar_(bar) {}
  int Min() const override;
  void SetMax(int max) override;
  void SetPosition(int position) override;
  void StepIt() override;  // one step; past the maximum it starts again at the minimum
  void SetVisible(bool visible) override;
  QProgressBar* Bar() const { return bar_; }

 private:
  QPointer<QProgressBar> bar_;
};

class TQtStatusLabel : public model::IStatusLabel {
 public:
  explicit TQtStatusLabel(QLabel* label) : label_(label) {}
  void SetText(const std::string& text) override;

 private:
  QPointer<QLabel> label_;
};

}  // namespace app
