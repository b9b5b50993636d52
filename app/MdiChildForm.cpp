/*
 * Makes each child window close for good, gives it an F6 key that asks the main window for the
 * parameter panel, and lets the window refuse to close.
 */
#include "app/MdiChildForm.h"

#include <QCloseEvent>
#include <QShortcut>

#include "app/AppGlobals.h"
#include "app/FormMainUnit.h"

namespace app {

TMdiChildForm::TMdiChildForm(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
  // F6 fires only while the focus is inside this child, so the children's shortcuts do not clash.
  f6->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f6, &QShortcut::activated, this, [] {
    if (auto* panel = dynamic_cast<IParamsPanelInterface*>(MainForm())) panel->ShowParamsPanel();
  });
}

void TMdiChildForm::closeEvent(QCloseEvent* event) {
  // A refusal ignores the event: the window stays open and the main window is not told.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (TFormZentrixMain* main = MainForm()) main->ChildWindowClosed(this);
  QMdiSubWindow::closeEvent(event);
}

}  // namespace app
