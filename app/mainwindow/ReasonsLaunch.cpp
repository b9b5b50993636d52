// The main window's reasons action: one window per employee, filled from the server under the
// receive-data dialog and handed over like a finished report window; it reads its rows anew
// whenever the program has connected again.
#include <QMdiArea>
#include <QPointer>
#include <exception>
#include <string>

#include "app/common/AppGlobals.h"
#include "app/common/MessageBox.h"
#include "app/common/SoundEvents.h"
#include "app/connect/ConnectSequence.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/reasons/FormLegitimateReasonsUnit.h"
#include "app/reasons/FormReciveDataUnit.h"
#include "client/UQTable.h"
#include "model/ErrorText.h"
#include "model/uparams.h"
#include "resources/ReasonsStrings.h"

namespace app {

void TFormZentrixMain::ActionLegitimateReasonsExecute() {
  QPointer<TFormLegitimateReasons> opened;
  try {
    const int index = panel_->SelectedEmployeeIndex();
    if (index < 0) return;
    const model::TEmployee& employee = Domain().Employees.Items(index);

    // An employee has one window: found by ID, since two employees may share a short name.
    for (QMdiSubWindow* child : children_->List()) {
      auto* form = dynamic_cast<TFormLegitimateReasons*>(child);
      if (!form || form->FEmployeeID != employee.ID) continue;
      if (form->isMinimized()) form->showNormal();
      mdiArea_->setActiveSubWindow(form);
      form->raise();
      return;
    }

    opened = new TFormLegitimateReasons(nullptr, &employee, params_->GetSecurityInfo().get());
    opened->QDBCommand = &connect_->QDBCommand();
    mdiArea_->addSubWindow(opened);
    opened->show();
    mdiArea_->setActiveSubWindow(opened);

    const std::unique_ptr<client::TQTable> query = opened->ReasonsQuery();
    TDialogReciveReazons dialog(this);
    dialog.DataSet = query.get();
    dialog.exec();
    if (dialog.Error()) std::rethrow_exception(dialog.Error());
    if (!opened) return;  // closed meanwhile
    opened->LoadReasons(*query);
    TFormLegitimateReasons* form = opened.data();
    opened = nullptr;
    TakeInWindow(form, psReportReady, true);
    // A change whose answer was lost with the link may still have been stored.
    connect(connect_.get(), &TConnectSequence::Connected, form,
            &TFormLegitimateReasons::ReloadReasons);
  } catch (...) {
    // A window without its rows would look like an employee without reasons: it goes.
    if (opened) opened->close();
    ShowUnexpectedErrorBox(this, std::string(res::kOperationOpenReasons),
                           std::string(res::kMainWindowName), model::CurrentExceptionText());
  }
}

}  // namespace app
