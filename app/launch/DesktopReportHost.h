#pragma once
// What a report run asks of the desktop, done with Qt: message boxes over the window in front,
// the main window's busy cursor, the pending events (so the progress dialog repaints and its stop
// button works), and new report windows in the main window's MDI area.
#include "reports/ReportHost.h"

class QMdiArea;
class QWidget;

namespace app {

class TDesktopReportHost : public reports::IReportHost {
 public:
  // The cursor is the main window's; report windows open in its MDI area.
  TDesktopReportHost(QWidget* mainWindow, QMdiArea* area);
  ~TDesktopReportHost() override;

  reports::TMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption,
                                        reports::TMessageBoxKind kind) override;
  void SetCursor(reports::TCursor cursor) override;
  void ProcessMessages() override;
  reports::IDataInterface* CreateReportForm() override;

 private:
  QWidget* mainWindow_;
  QMdiArea* area_;
  bool busy_ = false;
};

}  // namespace app
