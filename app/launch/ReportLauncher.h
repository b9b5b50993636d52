#pragma once
// The report launch: the run button makes a report of the kind the parameter panel chose and runs
// it under the progress dialog, with the panel's choice as one value; the report's events come
// back here. A stopped or failed run says so in its window's caption and in the protocol; the
// outcome, with the window the run made, goes to the frame by signals.
#include <QObject>
#include <string>

#include "app/common/ProtocolSink.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace client {
class TQDBCommand;
}
namespace model {
class TProgramParamsUrv;
}
namespace reports {
class TReport;
class TReportKinds;
}  // namespace reports

namespace app {

class TParamsPanel;
struct TReportChoice;

class TReportLauncher : public QObject {
  Q_OBJECT
 public:
  // The dialogs and boxes stand over the owner and report windows open in the area; the panel
  // gives the choice, the report's messages go to the protocol; the parameters and the command
  // are the program's; the run button makes reports of the kinds given.
  TReportLauncher(QWidget* owner, QMdiArea* area, const TParamsPanel& panel,
                  IProtocolInterface& protocol, model::TProgramParamsUrv& params,
                  client::TQDBCommand& command, const reports::TReportKinds& kinds);

  void RunButtonClick();

 signals:
  // A run ended with its window (or none): whole, stopped by the user, or failing (the failure
  // comes first, after its line in the protocol, then how the run ended).
  void Ready(QMdiSubWindow* window);
  void Terminated(QMdiSubWindow* window);
  void Failed(const std::string& text, QMdiSubWindow* window);

 private:
  // The report's four events to the handlers; failure takes the text of an error.
  void WireEvents(reports::TReport& report, std::string& failure);
  // The report's events: its window (or null) when it is ready or stopped, why it failed.
  void ReportReady(QMdiSubWindow* window);
  void ReportTerminated(QMdiSubWindow* window);
  // Why the run failed (the report's ErrorText) and its window so far, or null.
  void ReportError(const std::string& text, QMdiSubWindow* window);
  // The panel's period, department, people and numbers into the report.
  void FillFromChoice(reports::TReport& report, const TReportChoice& choice);

  QWidget* owner_;
  QMdiArea* area_;
  const TParamsPanel& panel_;
  IProtocolInterface& protocol_;
  model::TProgramParamsUrv& params_;
  client::TQDBCommand& command_;
  const reports::TReportKinds& kinds_;
};

}  // namespace app
