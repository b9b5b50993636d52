/*
 * Makes the child window delete itself when closed and turns F6, pressed in it or its children,
 * into a signal; closing asks FormCloseQuery first.
 */
#include "app/common/MdiChildForm.h"

#include <QCloseEvent>
#include <QShortcut>

namespace app {

TMdiChildForm::TMdiChildForm(QWidget* parent) : QMdiSubWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
  f6->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f6, &QShortcut::activated, this, &TMdiChildForm::ParamsPanelAsked);
}

void TMdiChildForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  emit Closing(this);
  QMdiSubWindow::closeEvent(event);
}

}  // namespace app
