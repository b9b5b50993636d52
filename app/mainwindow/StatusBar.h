#pragma once
// The main window's status bar: the status panel for hints and status texts with the progress bar
// laid over it, then four panels (one kept empty, the operator's rights, the company, the
// server), each as wide as its text.
#include <QStatusBar>
#include <string>

#include "app/common/QtProgress.h"

class QLabel;
class QProgressBar;

namespace app {

class TMainStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  // The five panels, left to right.
  enum TPanel : int {
    spStatus = 0,   // hints and status texts, with the progress bar over it
    spEmpty = 1,    // kept empty
    spRights = 2,   // the operator's rights
    spCompany = 3,  // the operator's company
    spServer = 4,   // the server and its version
  };
  static constexpr int kPanels = 5;
  // The panels a connection fills, emptied when it is lost.
  static constexpr TPanel kConnectionPanels[] = {spEmpty, spRights, spCompany, spServer};

  explicit TMainStatusBar(QWidget* parent = nullptr);

  void ShowStatusText(const std::string& text);  // the status panel, repainted at once
  // One of the panels after the status panel, as wide as its text.
  void SetStatusPanelText(TPanel panel, const std::string& text);
  // The object name of a panel's label.
  static QString PanelName(TPanel panel);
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
