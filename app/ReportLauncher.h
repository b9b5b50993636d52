#pragma once
// The report launch: the run button makes a report of the chosen kind from the parameter panel
// and runs it under the progress dialog; the handlers take in its window and outcome (the window
// joins the main window's children, a sound plays, the panel may collapse, the window may be
// maximised).
#include <string>

#include "app/AppGlobals.h"

class QMdiSubWindow;

namespace reports {
class TReport;
}

namespace app {

class TFormZentrixMain;

class TReportLauncher {
 public:
  // The report's messages and the run's outcome go to the protocol.
  TReportLauncher(TFormZentrixMain& main, IProtocolInterface& protocol)
      : main_(main), protocol_(protocol) {}

  void RunButtonClick();
  void ReportReady(QMdiSubWindow* window);
  void ReportTerminated(QMdiSubWindow* window);
  // Why the run failed (the report's ErrorText) and its window so far, or null.
  void ReportError(const std::string& text, QMdiSubWindow* window);

 private:
  // The report's four events to the handlers; failure takes the text of an error.
  void WireEvents(reports::TReport& report, std::string& failure);
  // The panel's period, department, people and numbers into the report.
  void FillFromPanel(reports::TReport& report);
  // After a run that made a window: the panel collapses when so configured.
  void AutoHidePanel();

  TFormZentrixMain& main_;
  IProtocolInterface& protocol_;
};

}  // namespace app
