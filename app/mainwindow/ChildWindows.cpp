/*
 * Keeps a list of the MDI area's sub-windows in the order they were added, and arranges those
 * windows. An event filter on the area's viewport wires up each child form that enters it and
 * notices when the viewport shrinks. Add and Remove, together with each window's destroyed signal,
 * keep windows_ current, and they emit Changed only when the list really changes. ActivateNext,
 * ShowList and the window-list dialog follow windows_. The menu entries and the arranging
 * functions follow the area's own subWindowList.
 */
#include "app/mainwindow/ChildWindows.h"

#include <QAction>
#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QResizeEvent>
#include <algorithm>

#include "app/common/MdiChildForm.h"
#include "app/dialogs/DialogWindowsListUnit.h"

namespace app {

TChildWindows::TChildWindows(QMdiArea* area) : area_(area) {
  area_->viewport()->installEventFilter(this);
}

bool TChildWindows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<const QResizeEvent*>(event);
    // The first resize has an invalid old size, so there is nothing to compare against.
    if (resize->oldSize().isValid()) KeepInside(resize->oldSize(), resize->size());
  }
  // The area takes each sub-window as a child of its viewport.
  if (watched == area_->viewport() && event->type() == QEvent::ChildAdded)
    Wire(static_cast<QChildEvent*>(event)->child());
  return QObject::eventFilter(watched, event);
}

void TChildWindows::Wire(QObject* child) {
  auto* form = qobject_cast<TMdiChildForm*>(child);
  if (!form) return;
  // UniqueConnection stops a form that becomes a viewport child more than once from passing its
  // signals on twice.
  connect(form, &TMdiChildForm::Closing, this, &TChildWindows::ChildClosed, Qt::UniqueConnection);
  connect(form, &TMdiChildForm::ParamsPanelAsked, this, &TChildWindows::ParamsPanelAsked,
          Qt::UniqueConnection);
}

void TChildWindows::ChildClosed(QMdiSubWindow* window) {
  Remove(window);
  emit ChildClosing(window);
}

void TChildWindows::KeepInside(const QSize& was, const QSize& now) {
  // Nothing moves unless the area got narrower or shorter.
  if (now.width() >= was.width() && now.height() >= was.height()) return;
  const QRect before(QPoint(0, 0), was), after(QPoint(0, 0), now);
  for (QMdiSubWindow* w : area_->subWindowList()) {
    if (w->isHidden() || w->isMaximized() || w->isMinimized()) continue;
    QRect frame = w->geometry();
    // Windows that were already partly outside stay where the user left them, and windows that
    // still fit are left alone.
    if (!before.contains(frame) || after.contains(frame)) continue;
    // The window shrinks to the area, but never below its own minimum. With an area of 600 wide, a
    // 700-wide window with a minimum of 200 becomes 600; with a minimum of 650 it becomes 650.
    frame.setWidth(std::min(frame.width(), std::max(w->minimumWidth(), now.width())));
    frame.setHeight(std::min(frame.height(), std::max(w->minimumHeight(), now.height())));
    // The window is pushed left until its right edge fits, but never past zero. At left 300 and
    // width 600 in a 600-wide area, the new left is 0.
    frame.moveLeft(std::max(0, std::min(frame.left(), now.width() - frame.width())));
    frame.moveTop(std::max(0, std::min(frame.top(), now.height() - frame.height())));
    w->setGeometry(frame);
  }
}

void TChildWindows::Add(QMdiSubWindow* window) {
  // A null window, or one already in the list, is ignored.
  if (!window || windows_.contains(window)) return;
  if (window->mdiArea() != area_) area_->addSubWindow(window);
  // The child's own menu must not take the frame's window shortcuts (Ctrl+W, Ctrl+F4).
  if (QMenu* menu = window->systemMenu())
    for (QAction* a : menu->actions()) a->setShortcuts({});
  windows_.append(window);
  // A window destroyed without its Closing signal still leaves the list.
  connect(window, &QObject::destroyed, this, [this, window] {
    windows_.removeAll(window);
    emit Changed();
  });
  emit Changed();
}

void TChildWindows::Remove(QMdiSubWindow* window) {
  // A window that has closed must not emit Changed a second time when it is later destroyed.
  disconnect(window, &QObject::destroyed, this, nullptr);
  if (windows_.removeAll(window) > 0) emit Changed();
}

void TChildWindows::ActivateNext() {
  if (windows_.isEmpty()) return;
  // If the current window is not in the list, indexOf gives -1 and the first window is chosen.
  const int i = windows_.indexOf(area_->currentSubWindow());
  QMdiSubWindow* next = windows_.at(i + 1 < windows_.size() ? i + 1 : 0);
  area_->setActiveSubWindow(next);
  next->raise();
}

void TChildWindows::Activate(QMdiSubWindow* window) {
  if (window->isMinimized()) window->showNormal();
  area_->setActiveSubWindow(window);
}

void TChildWindows::ShowList(QWidget* owner) {
  TDialogWindowList dialog(owner);
  for (QMdiSubWindow* w : windows_) dialog.AddWindow(w->windowIcon(), w->windowTitle());
  dialog.ChildWindows = &windows_;
  if (dialog.exec() == QDialog::Accepted) {
    const int index = dialog.SelectedIndex();
    // The dialog's rows were added in windows_ order, so the selected index maps straight onto the
    // list.
    if (index >= 0 && index < windows_.size()) Activate(windows_.at(index));
  }
}

void TChildWindows::ListInMenu(QMenu* menu) {
  // The entries from the previous call are taken out first, so repeated calls never pile up
  // entries.
  for (QAction* a : menuEntries_) {
    menu->removeAction(a);
    a->deleteLater();
  }
  menuEntries_.clear();
  const auto windows = area_->subWindowList();
  if (windows.isEmpty()) return;
  menuEntries_.append(menu->addSeparator());
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    // Numbers start at 1, and the leading & makes each number the entry's keyboard mnemonic.
    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
    a->setCheckable(true);
    a->setChecked(w == area_->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, w] { Activate(w); });
    menuEntries_.append(a);
  }
}

void TChildWindows::ArrangeIcons() {
  int x = 0;
  const int bottom = area_->viewport()->height();
  for (QMdiSubWindow* w : area_->subWindowList()) {
    if (!w->isMinimized()) continue;
    // Icons sit on the bottom edge side by side. Nothing wraps, so icons past the right edge end
    // up outside the view.
    w->move(x, bottom - w->height());
    x += w->width();
  }
}

void TChildWindows::TileWindows(bool horizontal) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : area_->subWindowList())
    if (!w->isMinimized()) windows.append(w);
  if (windows.isEmpty()) return;
  const QRect area = area_->viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows.at(i);
    if (w->isMaximized()) w->showNormal();
    if (horizontal) {
      const int h = area.height() / n;
      // The last window takes what the division leaves over. With a height of 100 and 3 windows,
      // each gets 33 and the last gets 34.
      w->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
    } else {
      const int wd = area.width() / n;
      w->setGeometry(i * wd, 0, i == n - 1 ? area.width() - i * wd : wd, area.height());
    }
  }
}

void TChildWindows::MinimizeAll() {
  // This covers every sub-window in the area, not just the ones in windows_.
  for (QMdiSubWindow* w : area_->subWindowList()) w->showMinimized();
}

}  // namespace app
