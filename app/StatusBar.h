#pragma once
// The main window's status bar: panel 0 for hints and status texts with the progress bar laid
// over it, then four panels (1 empty, 2 the operator's rights, 3 the company, 4 the server), each
// as wide as its text.
#include <QStatusBar>
#include <string>

#include "app/QtProgress.h"

class QLabel;
class QProgressBar;

namespace app {

class TMainStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kPanels = 5;

  explicit TMainStatusBar(QWidget* parent = nullptr);

  void ShowStatusText(const std::string& text);                 // panel 0, repainted at once
  void SetStatusPanelText(int panel, const std::string& text);  // panels 1-4
  QString StatusPanelText(int panel) const;
  // The progress bar over panel 0 as the domain's progress bar.
  TQtProgressBar& StatusProgress() { return statusProgress_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Panels 1-4 as wide as their texts, panel 0 the rest; the progress bar over panel 0.
  void StatusBarResize();

  QLabel* panels_[kPanels] = {};
  QProgressBar* statusProgressBar_ = nullptr;
  TQtProgressBar statusProgress_{nullptr};
};

}  // namespace app
