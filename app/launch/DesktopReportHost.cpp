/*
 * Puts the report run's requests onto the Qt desktop. Message boxes go to the modal window in
 * front, or else to the main window. Cursor changes are recorded in busy_, so that the destructor
 * can undo a busy cursor left on.
 */
#include "app/launch/DesktopReportHost.h"

#include <QApplication>
#include <QMdiArea>

#include "app/common/MessageBox.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"

namespace app {

TDesktopReportHost::TDesktopReportHost(QWidget* mainWindow, QMdiArea* area)
    : mainWindow_(mainWindow), area_(area) {}

TDesktopReportHost::~TDesktopReportHost() {
  // A host that dies during a run, for example when the run throws, still gives the main window
  // back its normal cursor.
  if (busy_) SetCursor(reports::TCursor::crDefault);
}

reports::TMessageBoxAnswer TDesktopReportHost::MessageBox(const std::string& text,
                                                          const std::string& caption,
                                                          reports::TMessageBoxKind kind) {
  // Over the progress dialog while it is up.
  QWidget* parent = QApplication::activeModalWidget();
  // With no modal widget up, the box stands over the main window.
  if (!parent) parent = mainWindow_;
  if (kind == reports::TMessageBoxKind::YesNoWarning) {
    const TBoxResult answer =
        app::MessageBox(parent, {text, caption, TBoxIcon::Warning, TBoxButtons::YesNo, true});
    // Any answer other than Yes, including a closed box, counts as No.
    return answer == TBoxResult::Yes ? reports::TMessageBoxAnswer::Yes
                                     : reports::TMessageBoxAnswer::No;
  }
  app::MessageBox(parent, {text, caption, TBoxIcon::Error, TBoxButtons::Ok});
  return reports::TMessageBoxAnswer::Ok;
}

void TDesktopReportHost::SetCursor(reports::TCursor cursor) {
  const bool busy = cursor == reports::TCursor::crHourGlass;
  // Only the hourglass counts as busy; every other cursor means normal. Repeated requests for the
  // same state, or a host without a window, change nothing.
  if (!mainWindow_ || busy == busy_) return;
  busy_ = busy;
  if (busy)
    mainWindow_->setCursor(Qt::WaitCursor);
  else
    mainWindow_->unsetCursor();
}

void TDesktopReportHost::ProcessMessages() { QCoreApplication::processEvents(); }

reports::IDataInterface* TDesktopReportHost::CreateReportForm() {
  auto* form = new TAbsractReportForm;
  if (area_) area_->addSubWindow(form);
  form->show();  // visible from the start of the run, while it fills
  return form;
}

}  // namespace app
