#pragma once
// The main window's actions with their captions, hints, pictures and shortcuts, and the menus
// that hold them. The window connects them to its operations and keeps their enabled state.
#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace app {

// The menu bar's menus as made: all of them in their order, and the window menu, which lists the
// open windows at its end.
struct TMainMenus {
  QList<QMenu*> All;
  QMenu* Window = nullptr;
};

struct TMainActions {
  explicit TMainActions(QObject* owner);

  // "Файл", "Сервер", "Экспорт", "Окно" and "Справка" on the bar; an item that is off shows its
  // status tip too when pointed at.
  TMainMenus AddMenus(QMenuBar* bar) const;
  // The people list's menu: the employee's card and reasons.
  QMenu* NewEmployeeContext(QWidget* parent) const;

  QAction* ActionOptionDlg;
  QAction* ActionQuitProg;
  QAction* ActionConnectToServer;
  QAction* ActionDisconnectFromServer;
  QAction* ActionExportToExcel;
  QAction* ActionExportToText;
  QAction* ActionExportToHTML;
  QAction* ActionWindowArrange;
  QAction* ActionWindowCascade;
  QAction* ActionWindowClose;
  QAction* ActionWindowMinimizeAll;
  QAction* ActionWindowTileHorizontal;
  QAction* ActionWindowTileVertical;
  QAction* ActionNextWindow;
  QAction* ActionWindowList;
  QAction* ActionHideShowParams;
  QAction* ActionHelpIndex;
  QAction* ActionAbout;
  QAction* ActionEmployeeInfo;
  QAction* ActionLegitimateReasons;
  QAction* ActionDefaultBounds;  // "Размер и положение окна по умолчанию"
};

}  // namespace app
