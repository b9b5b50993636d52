/*
 * Builds the main window's actions, each from one resource text that gives its caption and serves
 * as both status tip and tooltip, with an image-list icon when an index is given. The shortcuts
 * are set here, and AddMenus then lays the actions into the five menus of the bar. Every menu gets
 * a filter that shows the status tip of a disabled item under the mouse, which the menu itself
 * leaves silent. The QActions belong to the owner passed at construction, so the menus and the
 * employee context menu only show them. The triggered signals are connected by the caller.
 */
#include "app/mainwindow/MainActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QMenu>
#include <QMenuBar>

#include "app/common/Images.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

// The default of -1 means no icon. Any index of 0 or more is handed to ImageListIcon as it stands.
QAction* NewAction(QObject* owner, const res::ActionText& text, int image = -1) {
  auto* action = new QAction(ToQt(text.Caption), owner);
  action->setStatusTip(ToQt(text.Hint));
  action->setToolTip(ToQt(text.Hint));
  if (image >= 0) action->setIcon(ImageListIcon(image));
  return action;
}

// Shows the status tip of a disabled item the mouse points at, as the menu does for the items it
// can highlight: the tip may say why the item is off.
class TDisabledItemTips : public QObject {
 public:
  // Parented to the menu, the filter is deleted with it. tipsTo_ receives the status-tip events;
  // AddMenus passes the menu bar.
  TDisabledItemTips(QMenu* menu, QWidget* tipsTo) : QObject(menu), menu_(menu), tipsTo_(tipsTo) {
    menu->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      // The position is in the menu's own coordinates. No action, a separator or an enabled item
      // falls to Clear below.
      QAction* action = menu_->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (action && !action->isEnabled() && !action->isSeparator()) {
        action->showStatusText(tipsTo_);
        shown_ = true;
      } else {
        Clear();
      }
    } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
      Clear();
    }
    // Returning false lets the menu handle every event as usual; the filter only watches.
    return false;
  }

 private:
  // shown_ limits the empty tip to once after this filter put one up, so moving over enabled items
  // sends nothing on each mouse move.
  void Clear() {
    if (!shown_) return;
    shown_ = false;
    // An empty status tip asks the receiver to clear the text it shows.
    QStatusTipEvent tip{QString()};
    QCoreApplication::sendEvent(tipsTo_, &tip);
  }

  QMenu* menu_;
  QWidget* tipsTo_;
  bool shown_ = false;
};

}  // namespace

// ActionDefaultBounds alone is made without NewAction: it has a caption but no hint and no icon.
TMainActions::TMainActions(QObject* owner)
    : ActionOptionDlg(NewAction(owner, res::kActionOptionDlg, img::kOptions)),
      ActionQuitProg(NewAction(owner, res::kActionQuitProg, img::kQuit)),
      ActionConnectToServer(NewAction(owner, res::kActionConnectToServer, img::kConnect)),
      ActionDisconnectFromServer(
          NewAction(owner, res::kActionDisconnectFromServer, img::kDisconnect)),
      ActionExportToExcel(NewAction(owner, res::kActionExportToExcel, img::kExcel)),
      ActionExportToText(NewAction(owner, res::kActionExportToText, img::kText)),
      ActionExportToHTML(NewAction(owner, res::kActionExportToHTML, img::kHtml)),
      ActionWindowArrange(NewAction(owner, res::kActionWindowArrange)),
      ActionWindowCascade(NewAction(owner, res::kActionWindowCascade, img::kCascade)),
      ActionWindowClose(NewAction(owner, res::kActionWindowClose)),
      ActionWindowMinimizeAll(NewAction(owner, res::kActionWindowMinimizeAll)),
      ActionWindowTileHorizontal(
          NewAction(owner, res::kActionWindowTileHorizontal, img::kTileHorizontal)),
      ActionWindowTileVertical(
          NewAction(owner, res::kActionWindowTileVertical, img::kTileVertical)),
      ActionNextWindow(NewAction(owner, res::kActionNextWindow)),
      ActionWindowList(NewAction(owner, res::kActionWindowList)),
      ActionHideShowParams(NewAction(owner, res::kActionHideShowParams, img::kPanelShow)),
      ActionHelpIndex(NewAction(owner, res::kActionHelpIndex, img::kHelp)),
      ActionAbout(NewAction(owner, res::kActionAbout)),
      ActionEmployeeInfo(NewAction(owner, res::kActionEmployeeInfo, img::kEmployee)),
      ActionLegitimateReasons(NewAction(owner, res::kActionLegitimateReasons, img::kReasons)),
      ActionDefaultBounds(new QAction(ToQt(res::kDefaultWindowBounds), owner)) {
  // Alt+F4 closes the program and Ctrl+F4 the active child; F11 toggles the parameter panel.
  ActionQuitProg->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4)});
  ActionWindowClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  ActionNextWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
  ActionWindowList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  ActionHideShowParams->setShortcut(QKeySequence(Qt::Key_F11));
  ActionHelpIndex->setShortcut(QKeySequence(Qt::Key_F1));

  // The window actions start disabled and follow the MDI area.
  for (QAction* a : {ActionWindowArrange, ActionWindowCascade, ActionWindowClose,
                     ActionWindowMinimizeAll, ActionWindowTileHorizontal, ActionWindowTileVertical})
    a->setEnabled(false);
}

// Each menu puts its hint on its title action and shows its items' tooltips, so the Excel action's
// tooltip, rewritten by UpdateActions when no spreadsheet application is installed, appears on
// hover.
TMainMenus TMainActions::AddMenus(QMenuBar* bar) const {
  bar->setWindowTitle(ToQt(res::kMainMenuBar));
  const auto menu = [bar](const res::MenuText& text) {
    QMenu* m = bar->addMenu(ToQt(text.Caption));
    m->menuAction()->setStatusTip(ToQt(text.Hint));
    m->setToolTipsVisible(true);
    new TDisabledItemTips(m, bar);
    return m;
  };
  QMenu* file = menu(res::kMenuFile);
  file->addAction(ActionOptionDlg);
  file->addSeparator();
  file->addAction(ActionQuitProg);

  QMenu* server = menu(res::kMenuServer);
  server->addAction(ActionConnectToServer);
  server->addAction(ActionDisconnectFromServer);

  QMenu* exportMenu = menu(res::kMenuExport);
  exportMenu->addAction(ActionExportToExcel);
  exportMenu->addAction(ActionExportToText);
  exportMenu->addAction(ActionExportToHTML);

  QMenu* window = menu(res::kMenuWindow);
  window->addAction(ActionWindowArrange);
  window->addAction(ActionWindowCascade);
  window->addAction(ActionWindowClose);
  window->addAction(ActionWindowMinimizeAll);
  window->addAction(ActionWindowTileHorizontal);
  window->addAction(ActionWindowTileVertical);
  window->addSeparator();
  window->addAction(ActionNextWindow);
  window->addAction(ActionWindowList);
  window->addSeparator();
  window->addAction(ActionHideShowParams);
  window->addAction(ActionDefaultBounds);

  QMenu* help = menu(res::kMenuHelp);
  help->addAction(ActionHelpIndex);
  help->addSeparator();
  help->addAction(ActionAbout);
  // The first list holds the menus in bar order; the Window menu also comes back alone, because
  // the frame appends the child list to it on each aboutToShow.
  return {{file, server, exportMenu, window, help}, window};
}

// The context menu shows the same two actions, so their enabled state and handlers are shared with
// wherever else they appear.
QMenu* TMainActions::NewEmployeeContext(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  menu->addAction(ActionEmployeeInfo);
  menu->addAction(ActionLegitimateReasons);
  return menu;
}

}  // namespace app
